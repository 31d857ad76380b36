#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// The few colours the window draws with, taken from the palette so that they follow the
// desktop's light or dark scheme.
namespace Colors {

// The colour of selection and of the prominent button (the palette's highlight).
QColor accent(const QPalette &palette);
// Text that matters less: counts, hints, captions (the text colour at 55% opacity).
QColor secondaryText(const QPalette &palette);
// The background of lists and fields.
QColor controlBackground(const QPalette &palette);
// `color` with its opacity multiplied by `opacity` (0 to 1).
QColor withOpacity(QColor color, qreal opacity);

// Named colours for symbols and notices; fixed hues that read on light and dark grounds.
enum class Named { blue, green, orange, red, teal, gray };
QColor named(Named name);

// Draws the widget's text (a label, a button) in the secondary colour.
void useSecondaryText(QWidget *widget);

} // namespace Colors
