/*
 * Paints a format as a read-only line inside a rounded box. setTokens stores the tokens and asks
 * for a repaint; paintEvent then walks them from left to right, moving x along, and stops at the
 * first one that does not fit. The heights in the size hints come from lineHeight, so they follow
 * the font.
 */
#include "editor/TokenFieldStandIn.h"

#include "window/Colors.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int padding = 6;       // around the line, inside the box
constexpr int minimumLine = 26;  // the line's least height
constexpr int tokenPadding = 6;  // left and right inside a field token
constexpr int tokenSpacing = 2;  // around a field token
constexpr qreal boxRadius = 6;

} // namespace

TokenFieldStandIn::TokenFieldStandIn(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Format"));
}

void TokenFieldStandIn::setTokens(const Format &tokens)
{
    if (tokens == m_tokens)
        return;
    m_tokens = tokens;
    // The tooltip and the accessible description carry the whole format, also when the painted
    // line is cut short.
    const QString text = plainText(tokens);
    setAccessibleDescription(text);
    setToolTip(text);
    update();
}

bool TokenFieldStandIn::insertAtCaret(const QString &)
{
    return false;
}

QString TokenFieldStandIn::plainText(const Format &tokens)
{
    QString text;
    for (const FormatToken &token : tokens)
        text += token.isMetadata() ? u'[' + token.text + u']' : token.text;
    return text;
}

// A font 16 high gives 24, raised to 26, and a widget 26 + 12 = 38 high; a font 20 high gives 28
// and 40.
int TokenFieldStandIn::lineHeight() const
{
    return std::max(minimumLine, fontMetrics().height() + 8);
}

QSize TokenFieldStandIn::sizeHint() const
{
    return {240, lineHeight() + 2 * padding};
}

QSize TokenFieldStandIn::minimumSizeHint() const
{
    return {80, lineHeight() + 2 * padding};
}

void TokenFieldStandIn::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The vertical size policy is fixed, so the layout has to ask for the hint again when a new
    // font changes it.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        updateGeometry();
}

void TokenFieldStandIn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();

    QPainterPath box;
    // Half a pixel inwards, the outline of width 1 covers whole pixels and stays inside the
    // widget.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), boxRadius, boxRadius);
    painter.fillPath(box, pal.color(QPalette::Base));
    painter.setPen(QPen(Colors::withOpacity(Colors::secondaryText(pal), 0.55), 1));
    painter.drawPath(box);

    const QFontMetrics metrics = fontMetrics();
    const QRect line = rect().adjusted(padding + 2, padding, -padding - 2, -padding);
    const int ellipsisWidth = metrics.horizontalAdvance(QStringLiteral("\u2026"));
    const QColor text = pal.color(QPalette::Text);
    const QColor accent = Colors::accent(pal);
    int x = line.left();

    const auto drawEllipsis = [&] {
        painter.setPen(text);
        painter.drawText(QRect(x, line.top(), ellipsisWidth, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("\u2026"));
    };

    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
        const FormatToken &token = m_tokens.at(i);
        const bool last = i == m_tokens.size() - 1;
        const int room = line.right() + 1 - x - (last ? 0 : ellipsisWidth);
        if (token.isLiteral()) {
            const int width = metrics.horizontalAdvance(token.text);
            painter.setPen(text);
            if (width > room) {
                const QString cut = metrics.elidedText(token.text, Qt::ElideRight, line.right() + 1 - x);
                painter.drawText(QRect(x, line.top(), line.right() + 1 - x, line.height()),
                                 Qt::AlignLeft | Qt::AlignVCenter, cut);
                return;
            }
            painter.drawText(QRect(x, line.top(), width, line.height()), Qt::AlignLeft | Qt::AlignVCenter, token.text);
            x += width;
            continue;
        }
        const int width = metrics.horizontalAdvance(token.text) + 2 * tokenPadding;
        // A field is drawn whole or not at all. A name 40 wide needs 40 + 12 for the token and 4
        // for the space around it, 56 in all; with less room an ellipsis takes its place, in the
        // space the token before it left free.
        if (width + 2 * tokenSpacing > room) {
            drawEllipsis();
            return;
        }
        x += tokenSpacing;
        const QRectF chip(x, line.center().y() - (metrics.height() + 4) / 2.0, width, metrics.height() + 4);
        QPainterPath shape;
        // A radius of half the height makes the ends half circles: with a font 16 high the token
        // is 20 high and the radius 10.
        shape.addRoundedRect(chip, chip.height() / 2, chip.height() / 2);
        painter.fillPath(shape, Colors::withOpacity(accent, 0.18));
        painter.setPen(QPen(Colors::withOpacity(accent, 0.5), 1));
        painter.drawPath(shape);
        painter.setPen(text);
        painter.drawText(chip, Qt::AlignCenter, token.text);
        x += width + tokenSpacing;
    }
}
