/*
 * Paints a rounded field ground and lets a single child lie on top of it, placed by a layout that
 * keeps it `inset` pixels from each edge.
 */
#include "RoundedFrame.h"

#include "window/style/Colors.h"

#include <QPainter>
#include <QVBoxLayout>

RoundedFrame::RoundedFrame(QWidget *child, int inset, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(inset, inset, inset, inset);
    // Adding the child to the layout also makes this frame its parent, so the frame deletes it.
    layout->addWidget(child);
}

void RoundedFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the 1 px stroke lies on whole pixels.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Colors::withOpacity(Colors::secondaryText(palette()), 0.3), 1.0));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(outline, cornerRadius, cornerRadius);
}
