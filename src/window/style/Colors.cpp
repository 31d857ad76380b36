/*
 * Derives the window's few colours from a palette, always from its Active group, so they stay the
 * same when the window loses focus; the named hues are constants instead.
 */
#include "window/style/Colors.h"

#include <QWidget>

#include <algorithm>

namespace Colors {

QColor accent(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Highlight);
}

QColor secondaryText(const QPalette &palette)
{
    return withOpacity(palette.color(QPalette::Active, QPalette::WindowText), 0.55);
}

QColor controlBackground(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Base);
}

QColor withOpacity(QColor color, qreal opacity)
{
    // Scales the alpha the colour already has: opacity 0.5 on alpha 0.8 gives 0.4.
    color.setAlphaF(float(color.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return color;
}

QColor named(Named name)
{
    switch (name) {
    case Named::blue: return QColor(0x1c, 0x71, 0xd8);
    case Named::green: return QColor(0x2e, 0xa4, 0x4f);
    case Named::orange: return QColor(0xe6, 0x7e, 0x22);
    case Named::red: return QColor(0xd9, 0x3a, 0x3a);
    case Named::teal: return QColor(0x1f, 0x9e, 0xa3);
    case Named::gray: break;
    }
    return QColor(0x8a, 0x8a, 0x8e);
}

void useSecondaryText(QWidget *widget)
{
    // Starts from the widget's current palette, so call it once per widget: a second call would
    // fade the text again, to about 0.30. The Disabled group is left as it is.
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor text = withOpacity(palette.color(group, QPalette::WindowText), 0.55);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
    }
    widget->setPalette(palette);
}

} // namespace Colors
