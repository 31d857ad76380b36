#pragma once

#include "engine/RenameRow.h"

#include <QList>

// What one rowsChanged did to the visible rows, so that a table model over 100,000 rows
// can update in place instead of resetting (a reset closes an open editor and loses the
// scroll position).
//
// - sameIDs: the visible rows are the same files in the same order. Only the rows in
//   [first, end) may differ from before (names, states, flags); every row outside that
//   range is exactly as it was. An empty range means the visible rows did not change at
//   all (the signal was about counts, facets or rows hidden by the filter). A model then
//   announces dataChanged for that range, which costs it O(end - first).
// - listChanged: rows were added, removed or reordered (a new list, a sort, a filter);
//   the model resets. first is 0 and end the new number of rows.
//
// The controller compares the visible rows with those of the previous rowsChanged, so
// consecutive notices add up exactly: applying each in turn keeps a model in step. When
// an earlier listener changes the controller from its slot, a later one finds the rows
// already newer than the notice it is handling (clamp the range to the rows there are);
// the notice of that change follows at once and brings it back in step.
struct VisibleRowsChange
{
    enum class Kind { sameIDs, listChanged };

    Kind kind = Kind::sameIDs;
    qsizetype first = 0;
    qsizetype end = 0;

    bool isEmpty() const { return kind == Kind::sameIDs && first >= end; }
    bool operator==(const VisibleRowsChange &) const = default;

    // The change from `before` to `after`. Rows are compared field by field and exactly
    // (a text in another normalisation form counts as changed, since it shows otherwise).
    // O(rows) for the comparison; O(1) when both lists share their data.
    static VisibleRowsChange between(const QList<RenameRow> &before, const QList<RenameRow> &after);
};
