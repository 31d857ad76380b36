#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QMenu;

// What the menu bar takes from the parts of the window built elsewhere. The application
// fills it when it wires the window (see ApplicationParts); an item whose part is missing
// is disabled, except where the menu bar has a small stand-in of its own (noted below).
struct MenuBarParts
{
    // The sidebar's Ctrl+N and Ctrl+Shift+N actions, shown in the File menu as they are:
    // one action per key in the window, or neither key would work. The menu bar only
    // enables them (while the main window is focused); they act on their own. Null: the
    // menu bar makes its own two actions, which call SidebarCommands.
    QAction *newRenamerAction = nullptr;
    QAction *newFolderAction = nullptr;

    // Fills the "Add Action" submenu (emptied first) each time it opens. Empty: one item
    // per action kind, in the editor's order, adding through the controller.
    std::function<void(QMenu *menu)> fillAddActionMenu;
    // Fills the "Sort Files By" submenu (emptied first) each time it opens. Empty: the
    // "Sort By" and "Order" choices over the controller's sort.
    std::function<void(QMenu *menu)> fillSortMenu;

    // The window's panels: Add Files, Import Renamers and Export Renamers (the renamers
    // with these identifiers, all of them when none; with their folders or not; the
    // suggested file name).
    std::function<void()> presentAddFilesPanel;
    std::function<void()> importRenamers;
    std::function<void(const std::optional<QStringList> &renamerIDs, bool includeFolders, const QString &fileName)>
        exportRenamers;

    // The secondary windows of the Help menu. Empty: the application's shared launchers.
    std::function<void()> showHelp;
    std::function<void()> showFeedback;
    std::function<void()> showWhatsNew;
    std::function<void()> showAbout;
};
