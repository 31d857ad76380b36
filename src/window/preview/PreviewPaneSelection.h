#pragma once

#include <QList>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

// Which file the preview pane shows when the selection changes: the one file selected;
// the file just added to a selection; else the shown file while it stays selected; else the
// first selected row in list order (`visibleOrder` gives the visible rows' ids in order and
// is asked only then).
std::optional<QUuid> shownSelection(const std::optional<QUuid> &current, const QSet<QUuid> &previous,
                                    const QSet<QUuid> &selection, const std::function<QList<QUuid>()> &visibleOrder);
