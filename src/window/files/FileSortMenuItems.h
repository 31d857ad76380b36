#pragma once

class QMenu;
class RenamePreviewViewModel;

// The sort choices of the file list, as menu items: "Sort By" with "Manual" and every
// sort field, then "Order" with "Ascending" and "Descending" (disabled under "Manual").
// Each group is exclusive; choosing writes the controller's sort, and the checks follow
// the controller's sortChanged, so every menu built here shows the same state (the
// toolbar's Sort menu and the menu bar's "Sort Files By").
namespace FileSortMenuItems {

// Appends the items to `menu`. They live as long as the menu and follow `model` while
// both live.
void fill(QMenu *menu, RenamePreviewViewModel &model);

} // namespace FileSortMenuItems
