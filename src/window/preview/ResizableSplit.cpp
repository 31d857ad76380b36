/*
 * Places two widgets and the line between them by hand. The handle turns pointer movement into a
 * distance from the press and gives it to dragTo, which keeps a provisional size; endDrag passes
 * that size to the writer and forgets it. Changes of direction, fit, chosen size or length all
 * lead to relayout, the one place that sets the children's geometry.
 */
#include "window/preview/ResizableSplit.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
// 4 pixels before the line, 1 for the line and 4 after it.
constexpr int bandThickness = 9;
constexpr int bandReach = 4; // over the neighbour before the line
} // namespace

// The divider's band: draws the line in its middle and carries the drag.
class ResizableSplitHandle final : public QWidget
{
public:
    explicit ResizableSplitHandle(ResizableSplit *split) : QWidget(split), m_split(split)
    {
        setAccessibleName(QStringLiteral("Divider"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor line = palette().color(QPalette::Mid);
        if (m_split->isHorizontal())
            painter.fillRect(QRect(bandReach, 0, 1, height()), line);
        else
            painter.fillRect(QRect(0, bandReach, width(), 1), line);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        // Global, because the band moves along with the line and positions local to it would shift
        // during the drag.
        m_pressed = event->globalPosition();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_pressed)
            return QWidget::mouseMoveEvent(event);
        // Measured from the press, not from the last move, so a drag past a limit and back returns
        // to the same size.
        const QPointF moved = event->globalPosition() - *m_pressed;
        const double delta = m_split->isHorizontal() ? moved.x() : moved.y();
        // A drag begins once the pointer moved a pixel.
        if (!m_split->isDragging() && std::abs(delta) < 1)
            return;
        m_split->dragTo(delta);
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_pressed || event->button() != Qt::LeftButton)
            return QWidget::mouseReleaseEvent(event);
        m_pressed.reset();
        m_split->endDrag();
        event->accept();
    }

private:
    ResizableSplit *m_split;
    std::optional<QPointF> m_pressed;
};

ResizableSplit::ResizableSplit(QWidget *first, QWidget *second, QWidget *parent)
    : QWidget(parent), m_first(first), m_second(second)
{
    m_first->setParent(this);
    m_second->setParent(this);
    // Must exist before setHorizontal, which sets its cursor and lays it out.
    m_handle = new ResizableSplitHandle(this);
    // setParent hides a widget, so both children have to be shown explicitly.
    m_first->show();
    m_second->show();
    setHorizontal(true);
}

QWidget *ResizableSplit::handle() const
{
    return m_handle;
}

void ResizableSplit::setHorizontal(bool horizontal)
{
    m_horizontal = horizontal;
    m_handle->setCursor(horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
    // A size dragged along one axis means nothing along the other.
    m_dragged.reset();
    m_sizeAtDragStart.reset();
    relayout();
}

void ResizableSplit::setChosen(std::function<double()> read, std::function<void(double)> write)
{
    m_readChosen = std::move(read);
    m_writeChosen = std::move(write);
    relayout();
}

void ResizableSplit::setFit(Fit fit)
{
    m_fit = std::move(fit);
    relayout();
}

void ResizableSplit::setShowsSecond(bool shows)
{
    if (shows == m_showsSecond)
        return;
    m_showsSecond = shows;
    relayout();
}

void ResizableSplit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ResizableSplit::relayout()
{
    // The first child takes the whole area, line included; m_fitted keeps the last size meanwhile.
    if (!m_showsSecond) {
        m_second->hide();
        m_handle->hide();
        m_first->setGeometry(rect());
        return;
    }
    const int length = m_horizontal ? width() : height();
    const double proposed = m_dragged ? *m_dragged : (m_readChosen ? m_readChosen() : 0);
    const double fitted = m_fit ? m_fit(proposed, length) : proposed;
    // The line takes one pixel; the second child never takes it from the first's edge.
    m_fitted = std::clamp(int(std::lround(fitted)), 0, std::max(length - 1, 0));
    // With length 1000 and a fitted size of 300, the first child gets 699, the line lies at 699,
    // the second child starts at 700 and the band covers 695 to 703.
    const int firstLength = std::max(length - 1 - m_fitted, 0);
    if (m_horizontal) {
        m_first->setGeometry(0, 0, firstLength, height());
        m_second->setGeometry(firstLength + 1, 0, m_fitted, height());
        m_handle->setGeometry(firstLength - bandReach, 0, bandThickness, height());
    } else {
        m_first->setGeometry(0, 0, width(), firstLength);
        m_second->setGeometry(0, firstLength + 1, width(), m_fitted);
        m_handle->setGeometry(0, firstLength - bandReach, width(), bandThickness);
    }
    m_second->show();
    m_handle->show();
    // The band overlaps both children, so it must lie above them to get the mouse there.
    m_handle->raise();
    m_handle->update();
}

void ResizableSplit::dragTo(double delta)
{
    // Starts from the size on screen, not the stored one, so the line does not jump when the
    // stored size was clamped. It is kept for the whole drag because relayout changes m_fitted.
    if (!m_sizeAtDragStart)
        m_sizeAtDragStart = m_fitted;
    const int length = m_horizontal ? width() : height();
    // Moving right or down shrinks the second child: from 300, a delta of 40 proposes 260.
    const double proposed = std::max(1.0, *m_sizeAtDragStart - delta);
    // Fitted before it is kept, so the size written later is one the fit allowed and not how far
    // the pointer went.
    m_dragged = m_fit ? m_fit(proposed, length) : proposed;
    relayout();
}

void ResizableSplit::endDrag()
{
    // A click without movement leaves m_dragged empty and writes nothing.
    if (m_dragged && m_writeChosen)
        m_writeChosen(*m_dragged);
    // Cleared after the write, so the layout below uses the chosen size again.
    m_dragged.reset();
    m_sizeAtDragStart.reset();
    relayout();
}
