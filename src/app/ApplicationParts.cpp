/*
 * Builds the set of actions and callbacks the menu bar uses for one scene's window. Everything
 * that needs the renamer view is filled in only when the window has one; otherwise those entries
 * keep their defaults. The callbacks may outlive the view, so they hold guarded pointers and do
 * nothing once it is gone. Each asks the view for its model when it is called.
 */
#include "ApplicationParts.h"

#include "ApplicationIdentity.h"
#include "WindowScene.h"
#include "editor/AddActionMenu.h"
#include "session/RenamePreviewViewModel.h"
#include "window/files/FileSortMenuItems.h"
#include "window/MainWindow.h"
#include "window/panels/RenamerFilePanels.h"
#include "window/RenamerView.h"
#include "window/SidebarActions.h"

#include <QMenu>
#include <QPointer>

MenuBarParts applicationMenuBarParts(WindowScene &scene)
{
    MenuBarParts parts;
    QPointer<MainWindow> window(scene.window());
    RenamerView *view = window ? window->view() : nullptr;
    if (view) {
        QPointer<RenamerView> target(view);
        // The sidebar's own actions, so that Ctrl+N and Ctrl+Shift+N have one action each.
        if (SidebarActions *sidebar = view->sidebarActions()) {
            parts.newRenamerAction = sidebar->newRenamer();
            parts.newFolderAction = sidebar->newFolder();
        }
        parts.fillAddActionMenu = [target](QMenu *menu) {
            if (target)
                AddActionMenu::populate(menu, target->model());
        };
        // The same sort choices as the files pane's Sort button.
        parts.fillSortMenu = [target](QMenu *menu) {
            if (target)
                FileSortMenuItems::fill(menu, target->model());
        };
        // Checked once, here: without a panel in the view the entry stays unset.
        if (view->parts().presentAddFilesPanel)
            parts.presentAddFilesPanel = [target] {
                if (target)
                    target->presentAddFilesPanel();
            };
        parts.importRenamers = [target] {
            if (target)
                presentImportPanel(target->window(), target->model());
        };
        parts.exportRenamers = [target](const std::optional<QStringList> &renamerIDs, bool includeFolders,
                                        const QString &fileName) {
            if (!target)
                return;
            // No list and an empty list stay distinct: the first passes on no set, the second an
            // empty set.
            std::optional<QSet<QString>> ids;
            if (renamerIDs)
                ids = QSet<QString>(renamerIDs->cbegin(), renamerIDs->cend());
            presentExportPanel(target->window(), target->model(), ids, includeFolders, fileName);
        };
    }
    // Set outside the view's block, so About works without a view; a window that is gone gives a
    // null parent.
    parts.showAbout = [window] { showAboutBox(window); };
    return parts;
}
