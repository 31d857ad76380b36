#pragma once

#include <QFont>

class QWidget;

// The text styles of the window, each a size and weight relative to the desktop's
// standard font, so that they follow the user's font settings.
enum class TextStyle {
    body,        // the standard font
    callout,     // a step smaller: explanations
    subheadline, // a step smaller: row details
    caption,     // the smallest: counts, footnotes
    headline,    // the standard size, semibold: column titles, headings
    title3,      // larger headings
    title2,
    title,
};

namespace TextStyles {

// The font of a style, derived from `base` (the application font when none is given).
QFont font(TextStyle style);
QFont font(TextStyle style, const QFont &base);
// Sets the widget's font to the style, derived from the application font.
void apply(QWidget *widget, TextStyle style);

} // namespace TextStyles
