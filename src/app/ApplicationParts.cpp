#include "ApplicationParts.h"

#include "ApplicationVersion.h"
#include "WindowScene.h"
#include "editor/TemplateGallery.h"
#include "editor/TemplateGalleryPresenter.h"
#include "platform/AppIdentity.h"
#include "window/MainWindow.h"
#include "window/RenamerView.h"

#include <QMessageBox>
#include <QPointer>

RenamerViewParts applicationViewParts()
{
    RenamerViewParts parts = RenamerViewParts::standard();
    parts.templateGallery = [](RenamerView &view) -> QDialog * { return showTemplateGallery(view.window(), view.model()); };
    return parts;
}

MenuBarParts applicationMenuBarParts(WindowScene &scene)
{
    MenuBarParts parts;
    QPointer<MainWindow> window(scene.window());
    RenamerView *view = window ? window->view() : nullptr;
    if (view && view->parts().presentAddFilesPanel) {
        QPointer<RenamerView> target(view);
        parts.presentAddFilesPanel = [target] {
            if (target)
                target->presentAddFilesPanel();
        };
    }
    parts.showAbout = [window] {
        QMessageBox::about(window, QStringLiteral("About ") + AppIdentity::displayName(),
                           QStringLiteral("<b>%1</b><br>Version %2<br><br>Renames many files and folders at once.")
                               .arg(AppIdentity::displayName(), buildVersion()));
    };
    return parts;
}
