#include "window/preview/TextPreviewLines.h"

#include "platform/Text.h"

#include <algorithm>
#include <optional>

namespace {

bool endsLine(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// After these a break reads naturally in dumps, lists and logs.
bool breaksAfter(QChar c)
{
    return c == u' ' || c == u'\t' || c == u',' || c == u';';
}

// Offsets in a text, found when first asked for: most texts need none.
class Boundaries
{
public:
    Boundaries(QList<qsizetype> (*find)(const QString &), const QString &text) : m_find(find), m_text(text) {}

    bool isAt(qsizetype position) { return std::binary_search(list().begin(), list().end(), position); }
    // The last boundary at or before the position, or -1.
    qsizetype atOrBefore(qsizetype position)
    {
        const auto after = std::upper_bound(list().begin(), list().end(), position);
        return after == list().begin() ? -1 : *(after - 1);
    }
    // The first boundary after the position, or -1.
    qsizetype after(qsizetype position)
    {
        const auto after = std::upper_bound(list().begin(), list().end(), position);
        return after == list().end() ? -1 : *after;
    }

private:
    const QList<qsizetype> &list()
    {
        if (!m_list)
            m_list = m_find(m_text);
        return *m_list;
    }

    QList<qsizetype> (*m_find)(const QString &);
    const QString &m_text;
    std::optional<QList<qsizetype>> m_list;
};

} // namespace

QString TextPreviewLines::withLongLinesBroken(const QString &text, qsizetype maxLine)
{
    maxLine = std::max<qsizetype>(maxLine, 2);
    // Most texts have no such line: find the first before copying anything.
    qsizetype lineStart = 0;
    qsizetype first = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (endsLine(text.at(i))) {
            lineStart = i + 1;
        } else if (i - lineStart >= maxLine) {
            first = lineStart;
            break;
        }
    }
    if (first < 0)
        return text;

    QString result;
    result.reserve(text.size() + text.size() / maxLine + 1);
    // A break anywhere else than between two characters as the user sees them would tear
    // an emoji from its joiner or modifier, a letter from its accent, or a UTF-16 pair
    // apart (shown as a replacement character on both lines).
    Boundaries characters(Text::graphemeBoundaries, text);
    Boundaries lineBreaks(Text::lineBreakOpportunities, text);
    qsizetype copied = 0;    // the text before this is in the result
    qsizetype start = first; // where the piece being measured starts
    for (qsizetype i = first; i < text.size(); ++i) {
        if (endsLine(text.at(i))) {
            start = i + 1;
            continue;
        }
        if (i - start < maxLine)
            continue;
        // The piece [start, i) is full. Break it where a break reads naturally, in its last
        // quarter: after a blank or a comma, else where Unicode lets a line break (between
        // ideographs, after a hyphen). Else break it at the last character's start before
        // the limit, or, when one character is longer than a whole line, after that
        // character: a piece is never empty and a character never split.
        const qsizetype nearest = std::max(start + 1, i - maxLine / 4);
        qsizetype cut = -1;
        for (qsizetype j = i - 1; j >= nearest - 1 && j > start; --j) {
            if (breaksAfter(text.at(j)) && characters.isAt(j + 1)) {
                cut = j + 1;
                break;
            }
        }
        if (cut < 0) {
            for (qsizetype at = lineBreaks.atOrBefore(i); at >= nearest; at = lineBreaks.atOrBefore(at - 1)) {
                if (characters.isAt(at)) {
                    cut = at;
                    break;
                }
            }
        }
        if (cut < 0) {
            cut = characters.atOrBefore(i);
            if (cut <= start)
                cut = characters.after(start);
        }
        // A long character that ends the text or its line needs no break after it.
        if (cut < 0 || cut >= text.size())
            break;
        if (endsLine(text.at(cut))) {
            i = cut - 1;
            continue;
        }
        result.append(QStringView(text).sliced(copied, cut - copied));
        result.append(u'\n');
        copied = start = cut;
        // The loop goes on from the break: a long character kept whole is passed over.
        i = std::max(i, cut - 1);
    }
    result.append(QStringView(text).sliced(copied));
    return result;
}
