/*
 * Decodes bytes of uncertain encoding by trying strict readings before lenient ones: undeclared
 * starts with UTF-8 and falls back to latin, which tries Windows-1252 and ends with Latin-1, where
 * every byte is a character. The strict decoders return nullopt rather than a patched text, and
 * that drives the fallback.
 */
#include "platform/TextDecoding.h"

#include <QStringDecoder>

namespace TextDecoding {

std::optional<QString> utf8(QByteArrayView bytes)
{
    // Stateless: a sequence cut short at the end is an error, not input still to come.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> windows1252(QByteArrayView bytes)
{
    static constexpr char16_t high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,      //
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and
        // miss the range test.
        const auto b = static_cast<unsigned char>(byte);
        if (b >= 0x80 && b < 0xA0) {
            // A zero entry marks an undefined byte. Byte 0x93 reads entry 19, the quote U+201C.
            if (high[b - 0x80] == 0)
                return std::nullopt;
            text.append(QChar(high[b - 0x80]));
        } else {
            text.append(QChar(char16_t(b)));
        }
    }
    return text;
}

QString latin(QByteArrayView bytes)
{
    if (auto text = windows1252(bytes))
        return *std::move(text);
    return QString::fromLatin1(bytes);
}

QString undeclared(QByteArrayView bytes)
{
    if (auto text = utf8(bytes))
        return *std::move(text);
    return latin(bytes);
}

} // namespace TextDecoding
