#pragma once

#include <QString>

class QMenu;
class QWidget;
class RenamerView;

// The sidebar's menus, built fresh each time one opens, from the controller's state of
// that moment. Every item acts on the controller or on the view's presentation state.
//
// Names the user typed become menu texts with every "&" doubled, so that "R&D" reads
// "R&D" and makes no mnemonic.
namespace SidebarMenus {

// A text for a menu item or button from a name: every "&" doubled.
QString menuText(const QString &name);

// The add menu of the bottom bar: New Renamer, New Folder, New Renamer from Template…
// (the view's SidebarActions).
QMenu *addMenu(RenamerView &view, QWidget *parent);

// A renamer's menu: Rename, Duplicate, Export…, Move to Folder, Delete.
QMenu *renamerMenu(RenamerView &view, const QString &renamerID, QWidget *parent);

// A folder's menu: Rename Folder, Export Folder… (only while it holds renamers), Delete
// Folder (at once: its renamers take its place at the top level).
QMenu *folderMenu(RenamerView &view, const QString &folderID, QWidget *parent);

// Fills `menu` with the locations of a renamer as one exclusive choice: "Top Level", then
// every sidebar folder, the current one checked; choosing another moves the renamer to its
// end. After a separator, "New Folder…" moves it into a new folder named in place. The
// menu bar's "Move to Folder" uses the same choices.
void fillMoveToFolderMenu(QMenu *menu, RenamerView &view, const QString &renamerID);

} // namespace SidebarMenus
