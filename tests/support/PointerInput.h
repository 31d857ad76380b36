#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <cmath>

// Turns the mouse wheel over the point `at` of `over` as the desktop does: the event
// comes to the window, which hands it to the widget under the point; the application
// gives the focus by its rules and passes a wheel that the widget ignores on to its
// parents. `notches` above 0 turn it away from the user (up), below 0 towards (down).
inline void turnWheel(QWidget *over, QPoint at, int notches)
{
    QWidget *window = over->window();
    const QPoint inWindow = over->mapTo(window, at);
    QWheelEvent wheel(QPointF(inWindow), QPointF(window->mapToGlobal(inWindow)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(window->windowHandle(), &wheel);
}

// The relative luminance of a colour (sRGB), and the contrast ratio of two colours
// (1 for the same colour, 21 for black on white).
inline double relativeLuminance(const QColor &color)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

inline double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
