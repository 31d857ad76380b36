#include "editor/ActionDropArea.h"

#include "editor/ActionDropZone.h"
#include "editor/RenamerInspectorView.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int autoScrollInterval = 20; // ms
constexpr int fastestStep = 24;        // pixels per step at the very edge

} // namespace

ActionDropArea::ActionDropArea(RenamerInspectorView &inspector, QScrollArea *scroll, QWidget *content)
    : QObject(content), m_inspector(inspector), m_scroll(scroll), m_content(content)
{
    content->setAcceptDrops(true);
    content->installEventFilter(this);
    m_autoScroll.setInterval(autoScrollInterval);
    connect(&m_autoScroll, &QTimer::timeout, this, &ActionDropArea::autoScroll);
}

void ActionDropArea::dragStarted()
{
    m_dragging = true;
    // The platform's drag filters the whole application and swallows every wheel turn
    // while it runs. It installs its filter as the drag starts; one installed after it
    // is asked first, so the list's is put in place on the first turn of the drag's loop.
    QTimer::singleShot(0, this, [this] {
        if (!m_dragging || m_wheelFilterInstalled)
            return;
        qApp->installEventFilter(this);
        m_wheelFilterInstalled = true;
    });
}

void ActionDropArea::dragEnded()
{
    m_dragging = false;
    if (m_wheelFilterInstalled) {
        qApp->removeEventFilter(this);
        m_wheelFilterInstalled = false;
    }
    leave();
}

std::optional<int> ActionDropArea::zoneAt(QPoint contentPoint) const
{
    if (auto *zone = qobject_cast<ActionDropZone *>(m_content->childAt(contentPoint)))
        return zone->index();
    return std::nullopt;
}

bool ActionDropArea::follow(QPoint globalPoint, const QMimeData *data, const QObject *source)
{
    m_pointer = globalPoint;
    m_data = data;
    m_source = source;
    const std::optional<int> zone = zoneAt(m_content->mapFromGlobal(globalPoint));
    const std::optional<int> shown = m_inspector.dropIndex();
    if (zone != shown) {
        if (shown)
            m_inspector.dragLeft(*shown);
        if (zone)
            m_inspector.dragEntered(*zone, data, source);
    }
    if (autoScrollStep() != 0) {
        if (!m_autoScroll.isActive())
            m_autoScroll.start();
    } else {
        m_autoScroll.stop();
    }
    return zone.has_value();
}

void ActionDropArea::leave()
{
    m_autoScroll.stop();
    m_pointer.reset();
    m_data = nullptr;
    m_source = nullptr;
    if (const std::optional<int> shown = m_inspector.dropIndex())
        m_inspector.dragLeft(*shown);
}

int ActionDropArea::autoScrollStep() const
{
    if (!m_pointer)
        return 0;
    QWidget *viewport = m_scroll->viewport();
    const QPoint at = viewport->mapFromGlobal(*m_pointer);
    if (at.x() < 0 || at.x() >= viewport->width())
        return 0;
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    const auto speed = [](int depth) {
        // From 2 pixels a step where the strip begins to the fastest at the edge.
        return std::max(2, int(std::lround(fastestStep * double(std::clamp(depth, 0, edge)) / edge)));
    };
    if (at.y() < edge && bar->value() > bar->minimum())
        return -speed(edge - at.y());
    if (at.y() >= viewport->height() - edge && bar->value() < bar->maximum())
        return speed(at.y() - (viewport->height() - edge) + 1);
    return 0;
}

void ActionDropArea::autoScroll()
{
    const int step = autoScrollStep();
    if (step == 0) {
        m_autoScroll.stop();
        return;
    }
    scrollBy(step);
}

void ActionDropArea::scrollBy(int pixels)
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    bar->setValue(bar->value() + pixels);
    // The list moved under the pointer: the zone under it is another one now.
    if (m_pointer)
        follow(*m_pointer, m_data, m_source);
}

bool ActionDropArea::takeWheel(QEvent *event)
{
    auto *wheel = static_cast<QWheelEvent *>(event);
    const QPoint global = wheel->globalPosition().toPoint();
    if (!m_scroll->isVisible() || !m_scroll->rect().contains(m_scroll->mapFromGlobal(global)))
        return false;
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    int pixels = -wheel->pixelDelta().y();
    if (pixels == 0)
        pixels = -int(std::lround(wheel->angleDelta().y() / 120.0 * QApplication::wheelScrollLines() * bar->singleStep()));
    if (pixels != 0)
        scrollBy(pixels);
    return true;
}

bool ActionDropArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_content) {
        // The application's filter, while a card is dragged.
        if (!m_dragging)
            return false;
        if (event->type() == QEvent::Wheel)
            return takeWheel(event);
        // Over a control of a card that takes drags of its own (a format's token field),
        // the list still scrolls at its edges.
        auto *widget = qobject_cast<QWidget *>(watched);
        if ((event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) && widget &&
            m_content->isAncestorOf(widget)) {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            follow(widget->mapToGlobal(drag->position().toPoint()), drag->mimeData(), drag->source());
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!m_inspector.acceptsDrag(drag->mimeData(), drag->source())) {
            leave();
            drag->ignore();
            return true;
        }
        const QPoint global = m_content->mapToGlobal(drag->position().toPoint());
        const bool onZone = follow(global, drag->mimeData(), drag->source());
        drag->setDropAction(Qt::MoveAction);
        // An enter is taken so that the moves that follow come here; between the zones
        // nothing can be dropped.
        if (onZone || event->type() == QEvent::DragEnter)
            drag->accept();
        else
            drag->ignore();
        return true;
    }
    case QEvent::DragLeave:
        leave();
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const std::optional<int> zone = zoneAt(drop->position().toPoint());
        leave();
        if (zone && m_inspector.dropped(*zone, drop->mimeData(), drop->source())) {
            drop->setDropAction(Qt::MoveAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}
