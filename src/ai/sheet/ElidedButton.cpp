/*
 * Draws a flat one-line button by itself instead of leaving it to the style. sizeHint() asks for
 * the whole text plus padding; when the layout grants less, shownText() cuts the text to the width
 * left, and paintEvent() draws that result. sharedWidths() is independent of any button and only
 * divides a row's pixels.
 */
#include "ElidedButton.h"

#include "window/Colors.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <numeric>

namespace {

// Room on either side of the text, and above and below it.
constexpr int horizontalPadding = 5;
constexpr int verticalPadding = 4;

} // namespace

ElidedButton::ElidedButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setFlat(true);
    setAutoDefault(false);
    setToolTip(text);
    // Repaints the button when the pointer enters or leaves, which the tint in paintEvent()
    // depends on.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString ElidedButton::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, width() - 2 * horizontalPadding);
}

QSize ElidedButton::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(text()) + 2 * horizontalPadding,
                 fontMetrics().height() + 2 * verticalPadding);
}

QSize ElidedButton::minimumSizeHint() const
{
    // Room for one letter and the ellipsis, so the button can shrink far below its text.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("A\u2026")) + 2 * horizontalPadding,
                 sizeHint().height());
}

QList<int> ElidedButton::sharedWidths(const QList<int> &wanted, int available)
{
    QList<int> order(wanted.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&wanted](int a, int b) { return wanted[a] < wanted[b]; });
    QList<int> widths(wanted.size());
    // A negative width counts as zero. `waiting` cannot be zero in the division, since it drops to
    // zero only after the last pass.
    int left = std::max(0, available);
    qsizetype waiting = order.size();
    // Smallest first: one that wants less than an equal part of what is left gets it all,
    // and the rest share the remainder.
    for (int index : order) {
        // For wanted widths 100, 40 and 200 in 240 pixels, 40 comes first under a cap of 80 and
        // leaves 200. The cap for the other two is then 100, giving 100, 40 and 100. Results go
        // back to their original positions through `index`.
        const int cap = int(left / waiting);
        widths[index] = std::min(wanted[index], cap);
        left -= widths[index];
        --waiting;
    }
    return widths;
}

void ElidedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colors = palette();
    if (isEnabled() && (isDown() || underMouse())) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Colors::withOpacity(colors.color(QPalette::WindowText), isDown() ? 0.16 : 0.08));
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    const QColor ink = isEnabled() ? Colors::accent(colors) : colors.color(QPalette::Disabled, QPalette::ButtonText);
    painter.setPen(ink);
    painter.drawText(rect().adjusted(horizontalPadding, 0, -horizontalPadding, 0), Qt::AlignCenter, shownText());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
