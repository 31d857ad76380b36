/*
 * Paints a drop strip's capsule while the inspector's drop index equals the strip's own index. No
 * highlight state is kept here, so the strip must be repainted when the inspector's index changes.
 */
#include "editor/ActionDropZone.h"

#include "editor/RenamerInspectorView.h"
#include "window/style/Colors.h"

#include <QPainter>
#include <QPainterPath>

ActionDropZone::ActionDropZone(RenamerInspectorView &inspector, int index, QWidget *parent)
    : QWidget(parent), m_inspector(inspector), m_index(index)
{
    setObjectName(QStringLiteral("actionDropZone"));
    setFixedHeight(height);
}

void ActionDropZone::setIndex(int index)
{
    if (m_index == index)
        return;
    m_index = index;
    update();
}

bool ActionDropZone::isHighlighted() const
{
    return m_inspector.dropIndex() == m_index;
}

void ActionDropZone::paintEvent(QPaintEvent *)
{
    if (!isHighlighted())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With a height of 10 the top lies at (10 - 3) / 2 = 3.5, which centres the 3-pixel capsule; 2
    // pixels stay free at each side.
    const QRectF capsule(2, (height - 3) / 2.0, width() - 4, 3);
    QPainterPath shape;
    shape.addRoundedRect(capsule, 1.5, 1.5);
    painter.fillPath(shape, Colors::accent(palette()));
}
