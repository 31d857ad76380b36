#include "WindowParts.h"

#include "editor/TemplateGallery.h"
#include "editor/TemplateGalleryPresenter.h"
#include "window/RenamerView.h"

RenamerViewParts applicationWindowParts()
{
    RenamerViewParts parts = RenamerViewParts::standard();
    parts.templateGallery = [](RenamerView &view) -> QDialog * { return showTemplateGallery(&view, view.model()); };
    return parts;
}
