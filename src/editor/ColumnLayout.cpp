/*
 * Answers height questions from four remembered widths, used in turn, so a fifth width replaces
 * the first. Invalidating empties them all.
 */
#include "editor/ColumnLayout.h"

bool ColumnLayout::hasHeightForWidth() const
{
    return m_preferredHeightAlways || QVBoxLayout::hasHeightForWidth();
}

int ColumnLayout::heightForWidth(int width) const
{
    return heightsFor(width).preferred;
}

int ColumnLayout::minimumHeightForWidth(int width) const
{
    return heightsFor(width).minimum;
}

void ColumnLayout::invalidate()
{
    m_heights.fill(Heights{});
    QVBoxLayout::invalidate();
}

const ColumnLayout::Heights &ColumnLayout::heightsFor(int width) const
{
    for (const Heights &known : m_heights) {
        if (known.width == width && width >= 0)
            return known;
    }
    // The oldest goes.
    Heights &slot = m_heights[m_next];
    m_next = (m_next + 1) % m_heights.size();
    // The width and preferred height must be in the slot before the minimum is asked for;
    // otherwise the nested heightForWidth call would find no match and start the same work again.
    slot.width = width;
    slot.preferred = QVBoxLayout::heightForWidth(width);
    // Asks heightForWidth again, which the slot now answers.
    slot.minimum = QVBoxLayout::minimumHeightForWidth(width);
    return slot;
}
