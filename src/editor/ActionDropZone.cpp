#include "editor/ActionDropZone.h"

#include "editor/RenamerInspectorView.h"
#include "window/Colors.h"

#include <QDragEnterEvent>
#include <QPainter>
#include <QPainterPath>

ActionDropZone::ActionDropZone(RenamerInspectorView &inspector, int index, QWidget *parent)
    : QWidget(parent), m_inspector(inspector), m_index(index)
{
    setObjectName(QStringLiteral("actionDropZone"));
    setFixedHeight(height);
    setAcceptDrops(true);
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
    const QRectF capsule(2, (height - 3) / 2.0, width() - 4, 3);
    QPainterPath shape;
    shape.addRoundedRect(capsule, 1.5, 1.5);
    painter.fillPath(shape, Colors::accent(palette()));
}

void ActionDropZone::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_inspector.dragEntered(m_index, event->mimeData(), event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ActionDropZone::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_inspector.acceptsDrag(event->mimeData(), event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ActionDropZone::dragLeaveEvent(QDragLeaveEvent *)
{
    m_inspector.dragLeft(m_index);
}

void ActionDropZone::dropEvent(QDropEvent *event)
{
    if (m_inspector.dropped(m_index, event->mimeData(), event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}
