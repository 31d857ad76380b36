#pragma once

#include <QObject>
#include <QTextCharFormat>
#include <QTextObjectInterface>

class QTextDocument;
class TokenField;

// The inline objects of a token field's document, each one U+FFFC with a format of its
// own object type:
// - a field, drawn as a rounded token bearing the field's name;
// - a held character: a character of literal text that the document cannot keep as it
//   stands (a line or paragraph break would open a second line, a bare U+FFFC would read
//   as an object), drawn as a small visible mark.
// Everything else in the document is literal text as typed.
//
// Objects stand on the text's baseline: each is as high as the font's ascent above it
// and draws its box down to the font's descent below it, so a field reads on the same
// line as the text around it and never makes the line taller.
class TokenObjects final : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    static constexpr int fieldType = QTextFormat::UserObject + 1;
    static constexpr int heldType = QTextFormat::UserObject + 2;
    // The field's name, or the held character.
    static constexpr int textProperty = QTextFormat::UserProperty + 1;

    static QTextCharFormat fieldFormat(const QString &name);
    static QTextCharFormat heldFormat(QChar character);
    // Whether literal text must hold this character in an object.
    static bool needsHolding(QChar character);
    // The object's text: a field's name or the held character.
    static QString text(const QTextFormat &format) { return format.stringProperty(textProperty); }
    static QChar heldCharacter(const QTextFormat &format)
    {
        const QString held = text(format);
        return held.isEmpty() ? QChar() : held.front();
    }

    // Draws the objects of `document` in the colours of `owner`, marking those that its
    // selection holds.
    TokenObjects(QTextDocument *document, TokenField *owner);

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                    const QTextFormat &format) override;

    // The short mark shown for a held character: "LF", "LS", "OBJ".
    static QString heldMark(QChar character);

private:
    TokenField *m_owner;
};
