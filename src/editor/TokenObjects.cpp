/*
 * Builds the character formats that turn one document character into an inline object, then
 * measures and paints those objects when the document's layout asks. A format carries all that
 * painting needs to know about its object: the object type picks the field or the held branch, and
 * the text property gives the label. The constructor must register the handler before the layout
 * can call intrinsicSize for the space and drawObject for the picture. Both take the same fonts,
 * so a change to one's label or padding must be matched in the other.
 */
#include "editor/TokenObjects.h"

#include "editor/TokenField.h"
#include "window/style/Colors.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QWidget>

namespace {

constexpr qreal fieldPadding = 7;  // left and right inside a field token
constexpr qreal fieldSpacing = 2;  // left and right outside it
constexpr qreal markPadding = 4;

QFont smallerFont(QFont font)
{
    // A font sized in pixels reports a point size of -1, so its pixel size is scaled instead. The
    // result is cut to a whole number, 15 becoming 13, and kept at 1 or more because a pixel size
    // of zero is invalid.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.9);
    else
        font.setPixelSize(std::max(1, int(font.pixelSize() * 0.9)));
    return font;
}

QFont markFont(const QFont &font)
{
    return smallerFont(font);
}

} // namespace

QTextCharFormat TokenObjects::fieldFormat(const QString &name)
{
    QTextCharFormat format;
    format.setObjectType(fieldType);
    format.setProperty(textProperty, name);
    format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    return format;
}

QTextCharFormat TokenObjects::heldFormat(QChar character)
{
    QTextCharFormat format;
    format.setObjectType(heldType);
    format.setProperty(textProperty, QString(character));
    format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    return format;
}

bool TokenObjects::needsHolding(QChar character)
{
    switch (character.unicode()) {
    case u'\n':
    case u'\r':
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator:
    case QChar::ObjectReplacementCharacter:
    case 0xFDD0: // the document's own frame marks
    case 0xFDD1:
        return true;
    default:
        return false;
    }
}

QString TokenObjects::heldMark(QChar character)
{
    switch (character.unicode()) {
    case u'\n': return QStringLiteral("LF");
    case u'\r': return QStringLiteral("CR");
    case QChar::LineSeparator: return QStringLiteral("LS");
    case QChar::ParagraphSeparator: return QStringLiteral("PS");
    case QChar::ObjectReplacementCharacter: return QStringLiteral("OBJ");
    // Hexadecimal without leading zeros: 0xFDD0 gives "U+FDD0". A format without text yields a
    // null character and so "U+0".
    default: return QStringLiteral("U+") + QString::number(character.unicode(), 16).toUpper();
    }
}

// The owner is also the QObject parent and deletes this object, so m_owner stays valid while the
// layout calls in. The handlers belong to the document's present layout; a document given another
// layout needs them registered again.
TokenObjects::TokenObjects(QTextDocument *document, TokenField *owner) : QObject(owner), m_owner(owner)
{
    document->documentLayout()->registerHandler(fieldType, this);
    document->documentLayout()->registerHandler(heldType, this);
}

QSizeF TokenObjects::intrinsicSize(QTextDocument *document, int, const QTextFormat &format)
{
    // An object of the default vertical alignment stands wholly above the baseline: as
    // high as the text's ascent, it leaves the line's height to the text.
    const QFontMetricsF line(document->defaultFont());
    if (format.objectType() == fieldType) {
        const QFontMetricsF label(smallerFont(document->defaultFont()));
        // A name 40 wide takes 40 + 2 * (7 + 2) = 58.
        return {label.horizontalAdvance(text(format)) + 2 * (fieldPadding + fieldSpacing), line.ascent()};
    }
    const QString mark = heldMark(heldCharacter(format));
    const QFontMetricsF label(markFont(document->defaultFont()));
    // A mark 12 wide takes 12 + 8 + 2 = 22; the frame drawn 1.5 inside each edge is then 19 wide
    // and leaves 3.5 on either side of the text.
    return {label.horizontalAdvance(mark) + 2 * markPadding + 2, line.ascent()};
}

void TokenObjects::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                              const QTextFormat &format)
{
    // The object's rectangle ends on the baseline; its box spans the text's whole line.
    const QFontMetricsF line(document->defaultFont());
    const qreal baseline = rect.bottom();
    // With an ascent of 12 and a descent of 4 the box is 16 high, reaching 4 below the rectangle
    // that the layout reserved.
    const QRectF box(rect.left(), baseline - line.ascent(), rect.width(), line.ascent() + line.descent());
    const QPalette palette = m_owner->groundPalette();
    const bool selected = m_owner->isSelected(position);
    const QColor accent = Colors::accent(palette);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const auto drawLabel = [&](const QFont &font, const QRectF &within, const QString &label) {
        painter->setFont(font);
        const qreal width = QFontMetricsF(font).horizontalAdvance(label);
        // Centred across only; the smaller label keeps the baseline of the surrounding text.
        painter->drawText(QPointF(within.center().x() - width / 2, baseline), label);
    };
    if (format.objectType() == fieldType) {
        // The inset also leaves room for the outline, which is centred on the path: at its widest,
        // 1.5, it reaches 0.75 outside the chip.
        const QRectF chip = box.adjusted(fieldSpacing + 0.5, 1.5, -fieldSpacing - 0.5, -1.5);
        QPainterPath shape;
        shape.addRoundedRect(chip, chip.height() / 2, chip.height() / 2);
        // On the selection's ground a field stays a field: a solid chip with its edge in
        // the accent colour and its name in the text colour.
        painter->fillPath(shape, selected ? palette.color(QPalette::Base) : Colors::withOpacity(accent, 0.2));
        painter->setPen(QPen(selected ? accent : Colors::withOpacity(accent, 0.6), selected ? 1.5 : 1));
        painter->drawPath(shape);
        // Text is painted with the current pen, so the outline's pen must be replaced before the
        // label is drawn.
        painter->setPen(palette.color(QPalette::Text));
        drawLabel(smallerFont(document->defaultFont()), chip, text(format));
    } else {
        const QRectF mark = box.adjusted(1.5, 1.5, -1.5, -1.5);
        const QColor secondary = selected ? palette.color(QPalette::HighlightedText) : Colors::secondaryText(palette);
        painter->setPen(QPen(Colors::withOpacity(secondary, 0.7), 1));
        painter->drawRoundedRect(mark, 3, 3);
        painter->setPen(secondary);
        drawLabel(markFont(document->defaultFont()), mark, heldMark(heldCharacter(format)));
    }
    painter->restore();
}
