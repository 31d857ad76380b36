#include "editor/TokenObjects.h"

#include "window/Colors.h"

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
    default: return QStringLiteral("U+") + QString::number(character.unicode(), 16).toUpper();
    }
}

TokenObjects::TokenObjects(QTextDocument *document, QWidget *owner) : QObject(owner), m_owner(owner)
{
    document->documentLayout()->registerHandler(fieldType, this);
    document->documentLayout()->registerHandler(heldType, this);
}

QSizeF TokenObjects::intrinsicSize(QTextDocument *document, int, const QTextFormat &format)
{
    const QFontMetricsF line(document->defaultFont());
    if (format.objectType() == fieldType) {
        const QFontMetricsF label(smallerFont(document->defaultFont()));
        return {label.horizontalAdvance(text(format)) + 2 * (fieldPadding + fieldSpacing), line.height()};
    }
    const QString mark = heldMark(heldCharacter(format));
    const QFontMetricsF label(markFont(document->defaultFont()));
    return {label.horizontalAdvance(mark) + 2 * markPadding + 2, line.height()};
}

void TokenObjects::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int,
                              const QTextFormat &format)
{
    const QPalette &palette = m_owner->palette();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (format.objectType() == fieldType) {
        const QRectF chip = rect.adjusted(fieldSpacing + 0.5, 1.5, -fieldSpacing - 0.5, -1.5);
        const QColor accent = Colors::accent(palette);
        QPainterPath shape;
        shape.addRoundedRect(chip, chip.height() / 2, chip.height() / 2);
        painter->fillPath(shape, Colors::withOpacity(accent, 0.2));
        painter->setPen(QPen(Colors::withOpacity(accent, 0.6), 1));
        painter->drawPath(shape);
        painter->setPen(palette.color(QPalette::Text));
        painter->setFont(smallerFont(document->defaultFont()));
        painter->drawText(chip, Qt::AlignCenter, text(format));
    } else {
        const QRectF box = rect.adjusted(1.5, 1.5, -1.5, -1.5);
        const QColor secondary = Colors::secondaryText(palette);
        painter->setPen(QPen(Colors::withOpacity(secondary, 0.7), 1));
        painter->drawRoundedRect(box, 3, 3);
        painter->setPen(secondary);
        painter->setFont(markFont(document->defaultFont()));
        painter->drawText(box, Qt::AlignCenter, heldMark(heldCharacter(format)));
    }
    painter->restore();
}
