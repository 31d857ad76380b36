/*
 * Holds each column's bounds and shares a window width among the three columns by clamping, then
 * growing or shrinking them.
 */
#include "window/ColumnWidths.h"

#include <algorithm>
#include <climits>

namespace ColumnWidths {

Bounds sidebar()
{
    return {170, 190, 240};
}

Bounds content()
{
    return {460, 580, 820};
}

Bounds detail()
{
    return {360, 440, INT_MAX};
}

QList<int> fit(QList<int> wishes, int available)
{
    const Bounds bounds[3] = {sidebar(), content(), detail()};
    if (wishes.size() != 3)
        wishes = {bounds[0].ideal, bounds[1].ideal, bounds[2].ideal};
    for (int i = 0; i < 3; ++i)
        wishes[i] = std::clamp(wishes[i], bounds[i].minimum, bounds[i].maximum);

    const int total = wishes[0] + wishes[1] + wishes[2];
    if (total < available) {
        wishes[2] += available - total;
        return wishes;
    }
    int excess = total - available;
    // For 1000, the ideals total 1210, so 210 must go: content gives 120, detail 80, sidebar 10,
    // leaving 180, 460 and 360. Below 990 the minimums stay and exceed the room.
    for (int i : {1, 2, 0}) {
        const int give = std::min(excess, wishes[i] - bounds[i].minimum);
        wishes[i] -= give;
        excess -= give;
    }
    return wishes;
}

QList<int> initial(int available)
{
    return fit({}, available);
}

} // namespace ColumnWidths
