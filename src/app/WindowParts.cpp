#include "WindowParts.h"

#include "ai/sheet/AIAssistPresenter.h"
#include "editor/RenamerInspectorView.h"
#include "editor/TemplateGallery.h"
#include "editor/TemplateGalleryPresenter.h"
#include "platform/PreferencesStore.h"
#include "window/DeletionConfirmer.h"
#include "window/RenamerView.h"

namespace {

// The action card's question before deleting an action, through the window's shared
// confirmation. Without a store nothing can be remembered, so it always asks.
bool confirmActionDeletion(const QString &message, const QString &informativeText, const QString &key,
                           const std::shared_ptr<PreferencesStore> &store)
{
    if (store)
        return DeletionConfirmer::confirm(message, informativeText, key, *store);
    PreferencesStore unsaved;
    return DeletionConfirmer::confirm(message, informativeText, key, unsaved);
}

} // namespace

RenamerViewParts applicationWindowParts()
{
    RenamerViewParts parts = RenamerViewParts::standard();
    parts.inspector = RenamerInspectorView::column(confirmActionDeletion);
    parts.templateGallery = [](RenamerView &view) -> QDialog * { return showTemplateGallery(&view, view.model()); };
    parts.aiAssist = AIAssistPresenter::makeSheet;
    return parts;
}
