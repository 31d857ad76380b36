/*
 * Pure arithmetic with no state: a stored value is read as a number, then clamped to the room
 * there is at each layout.
 */
#include "window/preview/PreviewPaneLayout.h"

#include <algorithm>
#include <cmath>

namespace PreviewPaneLayout {

bool isWide(double width)
{
    return width >= wideThreshold;
}

double clampPaneSize(bool isBeside, double desired, double available)
{
    const double minimum = isBeside ? minPaneWidth : minPaneHeight;
    const double reserve = isBeside ? minContentWidth : minContentHeight;
    // With 500 available beside the list, upper is max(500 - 360, 260) = 260: the pane keeps its
    // minimum and the list falls short of its reserve.
    const double upper = std::max(available - reserve, minimum);
    const double wanted = std::max(desired, minimum);
    return std::min(upper, wanted);
}

double clampDetailsSize(bool isBeside, double chosen, double available)
{
    const double reserve = isBeside ? detailsReserveBeside : detailsReserveBelow;
    const double minimum = isBeside ? detailsMinimumBeside : detailsMinimumBelow;
    const double wanted = std::max(chosen > 0 ? chosen : available / 2, minimum);
    const double upper = std::max(available - reserve, 0.0);
    // The upper bound wins over the minimum: beside, 150 available gives upper 70, so a wanted 110
    // becomes 70.
    return std::min(upper, wanted);
}

double storedSize(const QVariant &value, double defaultValue)
{
    if (!value.isValid())
        return defaultValue;
    // Stays false for a type that converts to no number, which leads to the default.
    bool ok = false;
    double number = 0;
    if (value.typeId() == QMetaType::QString)
        number = value.toString().trimmed().toDouble(&ok);
    else if (value.canConvert<double>())
        number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? number : defaultValue;
}

} // namespace PreviewPaneLayout
