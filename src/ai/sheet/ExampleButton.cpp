/*
 * Draws a flat button whose text wraps to the width it is given. shownLines() does the line
 * breaking for both heightForWidth() and paintEvent(), so the height reserved and the lines drawn
 * agree at the same width and font. A change to the breaking or the padding therefore belongs in
 * the shared function and constants, not in one of the two callers.
 */
#include "ExampleButton.h"

#include "window/style/Colors.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextLayout>

#include <algorithm>

namespace {

// Room on either side of the text, and above and below it.
constexpr int horizontalPadding = 5;
constexpr int verticalPadding = 4;

} // namespace

ExampleButton::ExampleButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setFlat(true);
    setAutoDefault(false);
    setToolTip(text);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag in the policy, a layout would not ask heightForWidth() and wrapped lines
    // could lack room.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList ExampleButton::shownLines(int width) const
{
    // A negative width means the current one. At least one pixel is kept, so a button narrower
    // than its padding still gives a valid line width.
    const int textWidth = std::max(1, (width < 0 ? this->width() : width) - 2 * horizontalPadding);
    QTextLayout layout(text(), font());
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's start and length are read, because setting it
        // decides which words fit.
        line.setLineWidth(textWidth);
        const QString piece = text().mid(line.textStart(), line.textLength()).trimmed();
        // Word wrapping never breaks inside a word, so a single long word can exceed the width;
        // only then does this cut anything.
        lines.append(fontMetrics().elidedText(piece, Qt::ElideRight, textWidth));
    }
    layout.endLayout();
    return lines;
}

QSize ExampleButton::sizeHint() const
{
    // The size with the text on one line; in a narrower cell heightForWidth() supplies the height.
    return QSize(fontMetrics().horizontalAdvance(text()) + 2 * horizontalPadding,
                 fontMetrics().height() + 2 * verticalPadding);
}

QSize ExampleButton::minimumSizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("Wwwww")) + 2 * horizontalPadding,
                 fontMetrics().height() + 2 * verticalPadding);
}

int ExampleButton::heightForWidth(int width) const
{
    // Counts at least one line, so the button keeps a usable height.
    const qsizetype lines = std::max<qsizetype>(1, shownLines(width).size());
    return int(lines) * fontMetrics().lineSpacing() + 2 * verticalPadding;
}

void ExampleButton::paintEvent(QPaintEvent *)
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
    const QStringList lines = shownLines();
    const int lineHeight = fontMetrics().lineSpacing();
    // Centres the block of lines: two lines of 15 pixels in a height of 48 start at 9, and the
    // second is drawn at 24.
    int top = (height() - int(lines.size()) * lineHeight) / 2;
    for (const QString &line : lines) {
        painter.drawText(QRect(horizontalPadding, top, width() - 2 * horizontalPadding, lineHeight), Qt::AlignCenter, line);
        top += lineHeight;
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
