/*
 * Filters model-written text scalar by scalar and only then cuts it, so removed characters don't
 * count towards the limit; the literal variant also tests what is left for blankness.
 */
#include "ai/GeneratedText.h"

#include "platform/Text.h"

#include <QChar>

namespace GeneratedText {

QString strippingControlCharacters(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        qsizetype length = 1;
        char32_t scalar = c.unicode();
        // A surrogate pair is classified and copied as one scalar. A lone surrogate is neither Cc
        // nor Cf, so it stays.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(c, text.at(i + 1));
            length = 2;
        }
        const QChar::Category category = QChar::category(scalar);
        const bool control = category == QChar::Other_Control || category == QChar::Other_Format;
        if (!control || scalar == U'\t')
            result.append(text.constData() + i, length);
        i += length;
    }
    return result;
}

QString cleaned(const QString &text, qsizetype limit)
{
    return Text::scalarPrefix(strippingControlCharacters(text), limit);
}

std::optional<QString> cleanedLiteral(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString result = cleaned(*text, literalLimit);
    // Tested after cleaning: a text of control characters alone is empty only now.
    if (Text::isBlank(result))
        return std::nullopt;
    return result;
}

} // namespace GeneratedText
