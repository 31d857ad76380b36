/*
 * Tries its rules in order and stops at the first that gives an id; with several rows selected and
 * none of them visible, the result can be empty.
 */
#include "window/preview/PreviewPaneSelection.h"

std::optional<QUuid> shownSelection(const std::optional<QUuid> &current, const QSet<QUuid> &previous,
                                    const QSet<QUuid> &selection, const std::function<QList<QUuid>()> &visibleOrder)
{
    if (selection.isEmpty())
        return std::nullopt;
    if (selection.size() == 1)
        return *selection.cbegin();
    // Exactly one id is new here: {A, B} becoming {A, B, C} gives C, even while A is shown.
    if (selection.size() == previous.size() + 1 && selection.contains(previous)) {
        for (const QUuid &id : selection) {
            if (!previous.contains(id))
                return id;
        }
    }
    if (current && selection.contains(*current))
        return current;
    if (visibleOrder) {
        for (const QUuid &id : visibleOrder()) {
            if (selection.contains(id))
                return id;
        }
    }
    return std::nullopt;
}
