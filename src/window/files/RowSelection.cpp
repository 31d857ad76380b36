/*
 * Works out the next selection on a copy, so the current one stays as it was. A range is tried
 * first; if it can't be formed, the click falls through to a toggle or a plain selection.
 */
#include "window/files/RowSelection.h"

#include <algorithm>

RowSelection RowSelection::afterClick(const QList<RenameRow> &visibleRows, const QUuid &clicked,
                                      Qt::KeyboardModifiers modifiers) const
{
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool toggle = modifiers.testFlag(Qt::ControlModifier);
    RowSelection next = *this;

    if (shift && anchor) {
        qsizetype anchorAt = -1;
        qsizetype clickedAt = -1;
        for (qsizetype i = 0; i < visibleRows.size() && (anchorAt < 0 || clickedAt < 0); ++i) {
            const QUuid &id = visibleRows.at(i).id;
            if (id == *anchor)
                anchorAt = i;
            if (id == clicked)
                clickedAt = i;
        }
        if (anchorAt >= 0 && clickedAt >= 0) {
            if (!toggle)
                next.rows.clear();
            // Puts the ends in order, so that a click above the anchor works too: anchor 5 and
            // click 2 give rows 2 to 5.
            const auto [low, high] = std::minmax(anchorAt, clickedAt);
            for (qsizetype i = low; i <= high; ++i)
                next.rows.insert(visibleRows.at(i).id);
            return next;
        }
    }

    if (toggle) {
        if (!next.rows.remove(clicked))
            next.rows.insert(clicked);
    } else {
        next.rows = {clicked};
    }
    next.anchor = clicked;
    return next;
}
