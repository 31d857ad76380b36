#pragma once

#include <QWidget>

// Whether the user sees `widget`: it is shown, takes room, and is what lies on top at its
// centre in its window (or holds what does). A widget stacked under another one, or
// squeezed to nothing, is not on screen whatever isVisible() says.
inline bool isOnScreen(const QWidget *widget)
{
    if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
        return false;
    QWidget *window = widget->window();
    const QWidget *top = window->childAt(widget->mapTo(window, widget->rect().center()));
    return top && (top == widget || widget->isAncestorOf(top));
}
