#include "session/CleanedGeneratedName.h"

#include "platform/Text.h"

#include <QList>

namespace {

// Characters a name never keeps: C0 controls but the line feed (which becomes a space
// later), DEL, C1 controls, and the embeddings, overrides and isolates of bidirectional
// text, with which a name could show its characters in another order than they are stored.
// Other format characters stay: the joiners build emoji and the soft hyphen is harmless.
bool isUnwanted(char16_t c)
{
    return (c < 0x20 && c != u'\n') || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e)
           || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

std::optional<QString> cleanedGeneratedName(const QString &name, const QString &ext)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name) {
        if (!isUnwanted(c.unicode()))
            cleaned.append(c);
    }
    cleaned = Text::trimmed(cleaned);
    if (!ext.isEmpty()) {
        // The model was told to leave the extension out; one that it wrote anyway goes,
        // whatever its case. Compared by characters, so that only whole ones are cut.
        const QList<qsizetype> boundaries = Text::graphemeBoundaries(cleaned);
        const qsizetype cut = Text::graphemeCount(ext) + 1;
        if (boundaries.size() - 1 >= cut) {
            const qsizetype start = boundaries[boundaries.size() - 1 - cut];
            if (Text::caseInsensitiveEqual(cleaned.mid(start), u'.' + ext))
                cleaned.truncate(start);
        }
    }
    cleaned.replace(u'\n', u' ');
    cleaned = Text::trimmed(cleaned);
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned;
}
