/*
 * Lays out one checkable tool button per option and paints the whole row as a single control. A
 * segment draws just its text; ground, hover, press, dividers and focus ring are painted by the
 * row underneath, so a change in a segment has to schedule an update of the row. The button's id
 * in the group is its index in both m_options and m_buttons, and the lookups rest on these three
 * staying in step. A click travels through the group to picked, while setValue moves the checks
 * without emitting it.
 */
#include "editor/SegmentedPicker.h"

#include "window/style/Colors.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace {

// Radius of the row's outline; the focus ring, which lies inside it, uses one less.
constexpr qreal cornerRadius = 5;
constexpr int textPadding = 9;

// One option of the row: its text, drawn on whatever the row painted behind it.
class Segment final : public QToolButton
{
public:
    Segment(const QString &text, QWidget *parent) : QToolButton(parent)
    {
        setText(text);
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        setToolButtonStyle(Qt::ToolButtonTextOnly);
    }

    // A text 30 pixels wide gives 30 + 2 * 9 = 48. The height is the style's own, but at least 8
    // more than the font's.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics = fontMetrics();
        const int height = std::max(QToolButton::sizeHint().height(), metrics.height() + 8);
        return {metrics.horizontalAdvance(text()) + 2 * textPadding, height};
    }
    // The layout may not squeeze a segment below its hint, which would cut its text.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override
    {
        // The row draws the segment's ground, its hover and its focus ring.
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Enter:
        case QEvent::Leave:
            // update() just schedules the repaint, so the row is drawn after the base class has
            // handled the event.
            if (parentWidget())
                parentWidget()->update();
            break;
        default:
            break;
        }
        return QToolButton::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QPalette &pal = palette();
        QColor color = isChecked() ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::ButtonText);
        // The same 0.45 that the row applies to the accent fill when disabled, so text and ground
        // fade together.
        if (!isEnabled())
            color = Colors::withOpacity(color, 0.45);
        painter.setPen(color);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

SegmentedPicker::SegmentedPicker(const QList<QPair<QString, qint64>> &options, QWidget *parent)
    : QWidget(parent), m_options(options), m_group(new QButtonGroup(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (qsizetype i = 0; i < options.size(); ++i) {
        auto *button = new Segment(options.at(i).first, this);
        // The explicit id lets an id be used directly as an index into m_options; -1 stays free to
        // mean that nothing is checked.
        m_group->addButton(button, int(i));
        m_buttons.append(button);
        row->addWidget(button);
        // The row is redrawn with the segment that changes.
        connect(button, &QToolButton::toggled, this, qOverload<>(&QWidget::update));
        connect(button, &QToolButton::toggled, this, &SegmentedPicker::updateTabStop);
        connect(button, &QToolButton::pressed, this, qOverload<>(&QWidget::update));
        connect(button, &QToolButton::released, this, qOverload<>(&QWidget::update));
    }
    // Spare width goes to the right of the segments, which is why painting measures the buttons
    // and not the widget's own rectangle.
    row->addStretch(1);
    updateTabStop();
    // idClicked comes from clicks and not from setChecked, so setValue stays silent.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int index) {
        if (index >= 0 && index < m_options.size())
            emit picked(m_options.at(index).second);
    });
}

std::optional<qint64> SegmentedPicker::value() const
{
    // The id is -1 while no segment is checked.
    const int index = m_group->checkedId();
    if (index < 0 || index >= m_options.size())
        return std::nullopt;
    return m_options.at(index).second;
}

void SegmentedPicker::setValue(std::optional<qint64> value)
{
    int index = -1;
    // An empty value skips the loop and leaves -1. With equal values the first option wins: for 1,
    // 2, 2 the value 2 gives index 1.
    for (qsizetype i = 0; value && i < m_options.size(); ++i) {
        if (m_options.at(i).second == *value) {
            index = int(i);
            break;
        }
    }
    if (m_group->checkedId() == index)
        return;
    // An exclusive group cannot uncheck its last button.
    m_group->setExclusive(false);
    // With index -1 this unchecks every segment.
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setChecked(i == index);
    m_group->setExclusive(true);
    // The toggles in the loop already ran this on passing states: moving from the third segment to
    // the first has both checked for a moment. This call sees the final one.
    updateTabStop();
}

void SegmentedPicker::updateTabStop()
{
    // Finds the first button in row order that passes the test, or null.
    const auto first = [this](auto &&test) -> QToolButton * {
        const auto at = std::find_if(m_buttons.cbegin(), m_buttons.cend(), test);
        return at == m_buttons.cend() ? nullptr : *at;
    };
    // The checked segment; with none checked, the one the arrow keys last went to keeps the
    // stop, else the first has it.
    QToolButton *stop = first([](const QToolButton *button) { return button->isChecked(); });
    // On the first call every segment still has the TabFocus of its constructor, so this finds the
    // first. Later calls find the one that was left holding it.
    if (!stop)
        stop = first([](const QToolButton *button) { return bool(button->focusPolicy() & Qt::TabFocus); });
    if (!stop)
        stop = m_buttons.value(0);
    // The others are still reached with the arrow keys, which move the focus themselves.
    for (QToolButton *button : std::as_const(m_buttons))
        button->setFocusPolicy(button == stop ? Qt::TabFocus : Qt::NoFocus);
}

void SegmentedPicker::paintEvent(QPaintEvent *)
{
    // first() and last() below need a non-empty list.
    if (m_buttons.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    // Inset by half a pixel so that a one-pixel pen fills whole pixels: a row 100 wide runs from
    // 0.5 to 99.5.
    const QRectF whole = QRectF(QRect(m_buttons.first()->geometry().topLeft(), m_buttons.last()->geometry().bottomRight()))
                             .adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(whole, cornerRadius, cornerRadius);
    painter.fillPath(shape, pal.color(QPalette::Button));

    const QColor text = pal.color(QPalette::ButtonText);
    painter.save();
    // Keeps the square fills of the end segments inside the rounded corners. The clip is lifted
    // before the outline is drawn, or it would cut off the line's outer half.
    painter.setClipPath(shape);
    for (QToolButton *button : std::as_const(m_buttons)) {
        const QRectF area = QRectF(button->geometry()).adjusted(0, 0.5, 0, -0.5);
        if (button->isChecked())
            painter.fillRect(area, isEnabled() ? Colors::accent(pal) : Colors::withOpacity(Colors::accent(pal), 0.45));
        else if (button->isDown())
            painter.fillRect(area, Colors::withOpacity(text, 0.16));
        else if (button->underMouse() && isEnabled())
            painter.fillRect(area, Colors::withOpacity(text, 0.07));
    }
    // Dividers between two segments that are not checked.
    const QColor edge = Colors::withOpacity(text, 0.3);
    painter.setPen(QPen(edge, 1));
    // A divider stands on the left edge of the right-hand segment, hence the start at 1. Three
    // segments with the middle one checked get none.
    for (qsizetype i = 1; i < m_buttons.size(); ++i) {
        if (m_buttons.at(i - 1)->isChecked() || m_buttons.at(i)->isChecked())
            continue;
        const qreal x = m_buttons.at(i)->geometry().left() + 0.5;
        painter.drawLine(QPointF(x, whole.top() + 4), QPointF(x, whole.bottom() - 4));
    }
    painter.restore();
    painter.setPen(QPen(edge, 1));
    painter.drawPath(shape);

    // The segment with the keyboard focus is ringed.
    for (QToolButton *button : std::as_const(m_buttons)) {
        if (!button->hasFocus())
            continue;
        QPainterPath ring;
        ring.addRoundedRect(QRectF(button->geometry()).adjusted(1.5, 1.5, -1.5, -1.5), cornerRadius - 1,
                            cornerRadius - 1);
        // On a checked segment an accent ring would vanish in the accent fill, so it takes the
        // text's colour there.
        painter.setPen(QPen(button->isChecked() ? pal.color(QPalette::HighlightedText) : Colors::accent(pal), 1.5));
        painter.drawPath(ring);
    }
}
