/*
 * Compares tokens and builds the new token list when a field is inserted at a caret; the given
 * list is never modified.
 */
#include "model/FormatToken.h"

#include "platform/Text.h"

bool FormatToken::operator==(const FormatToken &other) const
{
    return kind == other.kind && Text::canonicallyEqual(text, other.text);
}

QList<FormatToken> FormatToken::insertingField(const QString &fieldName, qsizetype index, qsizetype offset,
                                               const QList<FormatToken> &tokens)
{
    const FormatToken field = metadata(fieldName);
    QList<FormatToken> result;
    if (index < 0 || index >= tokens.size()) {
        result = tokens;
        result.append(field);
        return result;
    }
    // Two extra places cover the largest growth, a literal split in two around the field.
    result.reserve(tokens.size() + 2);
    result.append(tokens.mid(0, index));
    const FormatToken &token = tokens[index];
    const qsizetype length = token.text.size();
    if (token.isLiteral() && offset > 0 && offset < length && token.text[offset - 1].isHighSurrogate()
        && token.text[offset].isLowSurrogate())
        --offset;
    // With "abcd", offset 2 gives "ab", the field, "cd"; at 4 or beyond the literal stays whole
    // before the field, so no empty literal appears; at 0, or on a field token, the new field goes
    // first.
    if (token.isLiteral() && offset > 0 && offset < length) {
        result.append(literal(token.text.left(offset)));
        result.append(field);
        result.append(literal(token.text.mid(offset)));
    } else if (token.isLiteral() && offset > 0) {
        result.append(token);
        result.append(field);
    } else {
        result.append(field);
        result.append(token);
    }
    result.append(tokens.mid(index + 1));
    return result;
}
