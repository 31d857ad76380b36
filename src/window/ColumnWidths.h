#pragma once

#include <QList>

// The widths of the main window's three columns (renamer sidebar, the selected renamer's
// actions, the files) and how they share the window's width. Only the files column grows
// with the window; the others keep their widths within their bounds.
namespace ColumnWidths {

struct Bounds
{
    int minimum;
    int ideal;
    int maximum; // INT_MAX: no maximum
};

Bounds sidebar();
Bounds content();
Bounds detail();

// The window's smallest content size.
constexpr int minimumWindowWidth = 1000;
constexpr int minimumWindowHeight = 480;

// Widths for the three columns that keep every bound and fill `available` exactly when
// the minimums allow: each wish is clamped to its column's bounds; room left over goes to
// the files column; a shortfall is taken from the actions column first, then from the
// files column, then from the sidebar, never below a minimum. A wish list without three
// entries counts as the ideal widths.
QList<int> fit(QList<int> wishes, int available);

// fit() of the ideal widths.
QList<int> initial(int available);

} // namespace ColumnWidths
