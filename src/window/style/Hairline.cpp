/*
 * Builds a rule as a filled one-pixel-high widget.
 */
#include "window/style/Hairline.h"

#include "window/style/Colors.h"

#include <QFrame>
#include <QPalette>

QFrame *makeHairline(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    // With no frame shape, only this fill makes the line visible; it paints the Window role set
    // below.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Colors::withOpacity(palette.color(QPalette::WindowText), 0.18));
    line->setPalette(palette);
    return line;
}
