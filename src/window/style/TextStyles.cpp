/*
 * Turns a text style into a font by changing the size or weight of a base font, the application's
 * by default.
 */
#include "window/style/TextStyles.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace TextStyles {

namespace {

// Smaller styles shrink by whole steps but never below a size that stays legible.
constexpr qreal smallestPointSize = 8.0;

qreal smaller(qreal base, qreal step)
{
    // With step 1.5, a base of 9 gives 8, not 7.5; a base of 7 stays 7 rather than growing to 8.
    return std::max(std::min(base, smallestPointSize), base - step);
}

} // namespace

QFont font(TextStyle style)
{
    return font(style, QApplication::font());
}

QFont font(TextStyle style, const QFont &base)
{
    QFont f = base;
    // A font set in pixels reports -1 here, so sizes then count from 10.
    const qreal size = base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
    switch (style) {
    case TextStyle::body: break;
    case TextStyle::callout: f.setPointSizeF(smaller(size, 0.5)); break;
    case TextStyle::subheadline: f.setPointSizeF(smaller(size, 1.0)); break;
    case TextStyle::caption: f.setPointSizeF(smaller(size, 1.5)); break;
    case TextStyle::headline: f.setWeight(QFont::DemiBold); break;
    case TextStyle::title3:
        f.setPointSizeF(size + 2);
        f.setWeight(QFont::DemiBold);
        break;
    case TextStyle::title2:
        f.setPointSizeF(size + 4);
        f.setWeight(QFont::DemiBold);
        break;
    case TextStyle::title:
        f.setPointSizeF(size + 8);
        f.setWeight(QFont::Bold);
        break;
    }
    return f;
}

void apply(QWidget *widget, TextStyle style)
{
    // Starts from the default font, not the widget's current one, so repeated calls don't add up.
    widget->setFont(font(style, QApplication::font(widget)));
}

} // namespace TextStyles
