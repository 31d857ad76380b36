#pragma once

#include <QVariant>

// The rules that place the preview pane beside or below the file list and size it and its
// information part. Sizes are in device-independent pixels.
namespace PreviewPaneLayout {

inline constexpr double minContentWidth = 360;  // the list keeps this beside the pane
inline constexpr double minContentHeight = 190; // the list keeps this above the pane
inline constexpr double minPaneWidth = 260;
inline constexpr double minPaneHeight = 150;
inline constexpr double wideThreshold = 620;
// The picture part keeps the reserve of the pane; the information part wants the minimum.
inline constexpr double detailsReserveBeside = 80;
inline constexpr double detailsMinimumBeside = 110;
inline constexpr double detailsReserveBelow = 110;
inline constexpr double detailsMinimumBelow = 150;

// Stored sizes and their defaults.
inline const QString paneWidthKey = QStringLiteral("PreviewPaneWidth");
inline const QString paneHeightKey = QStringLiteral("PreviewPaneHeight");
inline const QString detailsHeightKey = QStringLiteral("PreviewDetailsHeight");
inline const QString detailsWidthKey = QStringLiteral("PreviewDetailsWidth");
inline constexpr double defaultPaneWidth = 300;
inline constexpr double defaultPaneHeight = 230;

// The pane goes beside the list in an area at least 620 wide.
bool isWide(double width);

// The pane's size along the split: the desired size, at least the pane's minimum, and at
// most what leaves the list its reserve, though never below the pane's minimum.
double clampPaneSize(bool isBeside, double desired, double available);

// The information part's size: the chosen size (half the pane when not above 0), at least
// its minimum, at most what leaves the picture its reserve, and never below 0; unlike the
// pane it gives way below its minimum in a small pane.
double clampDetailsSize(bool isBeside, double chosen, double available);

// A stored size read leniently: a number or numeric text; anything else, NaN and the
// infinities give the default.
double storedSize(const QVariant &value, double defaultValue);

} // namespace PreviewPaneLayout
