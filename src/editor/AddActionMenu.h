#pragma once

#include "model/RenameActionType.h"

#include <functional>

class QAction;
class QMenu;
class QWidget;
class RenamePreviewViewModel;

// The "Add Action" menu: one item per kind of action, in the order of the Add Action
// menus, each titled with its kind's title. The inspector's toolbar item, its empty
// state and the menu bar's Renamer menu all build it here.
namespace AddActionMenu {

// Adds the twelve items to `menu`; choosing one calls `choose` with its kind.
void populate(QMenu *menu, std::function<void(RenameActionType)> choose);
// Items that add an action of their kind to the selected renamer of `model`.
void populate(QMenu *menu, RenamePreviewViewModel &model);

// Keeps `action` enabled exactly while a renamer is selected, also one whose id names no
// renamer (choosing then adds nothing).
void followSelection(QAction *action, RenamePreviewViewModel &model);

// The toolbar item: "Add Action" with the plus symbol and its menu, enabled while a
// renamer is selected, shown in a toolbar as a MenuButton. `owner` owns the item and its menu.
QAction *makeToolbarAction(RenamePreviewViewModel &model, QWidget *owner);

} // namespace AddActionMenu
