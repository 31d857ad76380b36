#pragma once

#include "engine/RenameRow.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

// The file list's selection: a plain set of row ids, which may hold rows the filter hides,
// and the anchor row that a Shift-click range starts from.
struct RowSelection
{
    QSet<QUuid> rows;
    std::optional<QUuid> anchor;

    bool operator==(const RowSelection &) const = default;

    // The selection after a click on `clicked`. Ctrl stands for the toggling modifier;
    // Alt and Meta play no part.
    //
    // With Shift, and an anchor and the clicked row both among the visible rows, the range
    // between them (both ends included, in visible order) replaces the selection, or with
    // Ctrl is added to it; the anchor stays. Otherwise Ctrl toggles the clicked row and a
    // plain click selects it alone, and the clicked row becomes the anchor.
    RowSelection afterClick(const QList<RenameRow> &visibleRows, const QUuid &clicked,
                            Qt::KeyboardModifiers modifiers) const;
};
