#include "window/preview/TextPreviewLines.h"

#include <QTextBoundaryFinder>

#include <optional>

namespace {

bool endsLine(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// After these a break reads naturally.
bool breaksAfter(QChar c)
{
    return c == u' ' || c == u'\t' || c == u',' || c == u';';
}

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
    std::optional<QTextBoundaryFinder> characters;
    qsizetype copied = 0;    // the text before this is in the result
    qsizetype start = first; // where the piece being measured starts
    for (qsizetype i = first; i < text.size(); ++i) {
        if (endsLine(text.at(i))) {
            start = i + 1;
            continue;
        }
        if (i - start < maxLine)
            continue;
        // The piece [start, i) is full: break it after a blank or a comma in its last
        // quarter, else before i, moved back to the start of a character as seen.
        qsizetype cut = -1;
        for (qsizetype j = i - 1; j > start && j >= i - maxLine / 4; --j) {
            if (breaksAfter(text.at(j))) {
                cut = j + 1;
                break;
            }
        }
        if (cut < 0) {
            if (!characters)
                characters.emplace(QTextBoundaryFinder::Grapheme, text);
            characters->setPosition(i);
            cut = characters->isAtBoundary() ? i : characters->toPreviousBoundary();
            if (cut <= start) {
                // One character as seen longer than a whole line: keep at least the pairs
                // of UTF-16 whole.
                cut = text.at(i).isLowSurrogate() ? i - 1 : i;
            }
        }
        result.append(QStringView(text).sliced(copied, cut - copied));
        result.append(u'\n');
        copied = start = cut;
    }
    result.append(QStringView(text).sliced(copied));
    return result;
}
