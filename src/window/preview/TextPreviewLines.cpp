#include "window/preview/TextPreviewLines.h"

#include "platform/Text.h"

#include <algorithm>
#include <optional>
#include <vector>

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

    bool isAt(qsizetype position)
    {
        found();
        return m_at[size_t(position)];
    }
    // The last boundary at or before the position, or -1.
    qsizetype atOrBefore(qsizetype position)
    {
        const QList<qsizetype> &list = found();
        const auto after = std::upper_bound(list.begin(), list.end(), position);
        return after == list.begin() ? -1 : *(after - 1);
    }

private:
    const QList<qsizetype> &found()
    {
        if (!m_list) {
            m_list = m_find(m_text);
            m_at.assign(size_t(m_text.size()) + 1, false);
            for (const qsizetype at : *m_list)
                m_at[size_t(at)] = true;
        }
        return *m_list;
    }

    QList<qsizetype> (*m_find)(const QString &);
    const QString &m_text;
    std::optional<QList<qsizetype>> m_list;
    std::vector<bool> m_at;
};

} // namespace

QString TextPreviewLines::withLongLinesBroken(const QString &text, qsizetype maxLine)
{
    maxLine = std::max<qsizetype>(maxLine, 2);
    const qsizetype maxPiled = std::max<qsizetype>(maxLine / 4, 1);
    // A break anywhere else than between two characters as the user sees them would tear
    // an emoji from its joiner or modifier, a letter from its accent, or a UTF-16 pair
    // apart (shown as a replacement character on both lines).
    Boundaries characters(Text::graphemeBoundaries, text);
    Boundaries lineBreaks(Text::lineBreakOpportunities, text);
    // Whether a code point continues the character before it (a mark, a joiner and what it
    // joins). Below U+0300 only a line feed after a carriage return does, and it ends the
    // line anyway: most texts never need the character boundaries.
    const auto piles = [&](qsizetype at) {
        const QChar c = text.at(at);
        return c.unicode() >= 0x300 && !c.isLowSurrogate() && !characters.isAt(at);
    };

    QString result;     // made at the first break: most texts need none
    qsizetype copied = 0; // the text before this is in the result
    qsizetype start = 0;  // where the piece being measured starts
    qsizetype piled = 0;  // the code points in [start, i) that continue a character
    for (qsizetype i = 0; i < text.size();) {
        if (endsLine(text.at(i))) {
            start = ++i;
            piled = 0;
            continue;
        }
        const bool pilesUp = piles(i);
        if (i - start < maxLine && !(pilesUp && piled >= maxPiled)) {
            piled += pilesUp;
            ++i;
            continue;
        }
        // The piece [start, i) is full: it has the most code units a line holds, or the
        // most code points that continue a character (they pile up on one spot, or make a
        // character that cannot wrap, so a line of them is laid out on one row of the
        // screen however long). Break it where a break reads naturally, in its last
        // quarter: after a blank or a comma, else where Unicode lets a line break (between
        // ideographs, after a hyphen). Else break it at the last character's start before
        // here. A character longer than a whole line (a letter under thousands of marks,
        // an endless chain of joined emoji) is the one thing broken inside: here, between
        // two code points, so that its start stays where it was and no line grows without
        // bound.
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
            // Never inside a UTF-16 pair; a piece full of code units holds at least two,
            // so it keeps at least a code point.
            if (cut <= start)
                cut = text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate() ? i - 1 : i;
        }
        if (copied == 0)
            result.reserve(text.size() + text.size() / maxPiled + 1);
        result.append(QStringView(text).sliced(copied, cut - copied));
        result.append(u'\n');
        copied = start = cut;
        // The new piece ends where the old one did; the code unit here is measured again
        // against it.
        piled = 0;
        for (qsizetype at = cut; at < i; ++at)
            piled += piles(at);
    }
    if (copied == 0)
        return text;
    result.append(QStringView(text).sliced(copied));
    return result;
}

QString TextPreviewLines::withShortLinesGathered(const QString &text, qsizetype maxLine, qsizetype mostParagraphs,
                                                 qsizetype leastParagraph)
{
    // Where the line that starts at `at` ends, and where the next one starts.
    const auto lineFrom = [&text](qsizetype at) {
        qsizetype end = at;
        while (end < text.size() && !endsLine(text.at(end)))
            ++end;
        qsizetype next = end + 1;
        if (end < text.size() && text.at(end) == u'\r' && next < text.size() && text.at(next) == u'\n')
            ++next;
        return std::pair{end, next};
    };
    qsizetype lines = 1;
    for (qsizetype at = lineFrom(0).second; at <= text.size() && lines <= mostParagraphs; at = lineFrom(at).second)
        ++lines;
    if (lines <= mostParagraphs)
        return text;

    QString result;
    result.reserve(text.size());
    qsizetype paragraph = -1; // the code units of the paragraph being gathered; -1 before the first
    for (qsizetype at = 0; at <= text.size();) {
        const auto [end, next] = lineFrom(at);
        const qsizetype length = end - at;
        if (paragraph < 0) {
            paragraph = 0;
        } else if (paragraph >= leastParagraph || paragraph + 1 + length > maxLine) {
            result.append(u'\n');
            paragraph = 0;
        } else {
            result.append(QChar::LineSeparator);
            ++paragraph;
        }
        result.append(QStringView(text).sliced(at, length));
        paragraph += length;
        at = next;
    }
    return result;
}

TextPreviewOrigins TextPreviewLines::originsOf(const QString &text, const QString &shown)
{
    TextPreviewOrigins origins;
    origins.runs.append({0, 0});
    qsizetype at = 0;       // the offset in the text
    qsizetype position = 0; // the position in the view
    for (qsizetype i = 0; i < shown.size();) {
        const QChar c = shown.at(i);
        if (at < text.size() && !endsLine(text.at(at))) {
            if (c == text.at(at)) {
                ++at;
                ++i;
                ++position;
                continue;
            }
            // A break put in, a line feed, or a line separator once gathered: it stands
            // for nothing of the text. It never comes right before a line end of the
            // text, so a line end shown where the text has a character is always one.
            if (c != u'\n' && c != QChar::LineSeparator)
                return {};
            ++i;
            ++position;
            origins.runs.append({position, at});
            continue;
        }
        if (at == text.size() || !endsLine(c))
            return {};
        // A line end of the text, written in either with one character or with a carriage
        // return and a line feed: one position of the view either way.
        const qsizetype length = text.at(at) == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n' ? 2 : 1;
        const qsizetype shownLength = c == u'\r' && i + 1 < shown.size() && shown.at(i + 1) == u'\n' ? 2 : 1;
        if (shownLength > length)
            return {};
        at += length;
        i += shownLength;
        ++position;
        if (length > 1)
            origins.runs.append({position, at});
    }
    if (at != text.size())
        return {};
    origins.end = position;
    return origins;
}

qsizetype TextPreviewLines::originOf(const TextPreviewOrigins &origins, qsizetype position)
{
    const auto startsAfter = [](qsizetype at, const TextPreviewOrigins::Run &run) { return at < run.start; };
    const auto after = std::upper_bound(origins.runs.cbegin(), origins.runs.cend(), position, startsAfter);
    if (after == origins.runs.cbegin())
        return 0;
    const TextPreviewOrigins::Run &run = *(after - 1);
    return run.origin + (position - run.start);
}
