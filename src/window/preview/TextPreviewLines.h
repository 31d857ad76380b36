#pragma once

#include "window/preview/TextPreviewOrigins.h"

#include <QString>

// The text a preview shows of a text file: a line of more than `maxLine` characters (a hex
// dump, base64, minified JSON, a log without line breaks) is broken into lines of at most
// that many UTF-16 code units, after a blank or a comma near the limit where there is one,
// else where Unicode lets a line break near the limit, else between two characters as the
// user sees them (extended grapheme clusters). A line also holds at most a quarter of that
// many code points that continue a character (combining marks, joiners and what they
// join): they pile up on one spot rather than advance, so a line of them fills a row of
// the screen with far more glyphs than a line of letters, and a run of them within one
// character cannot wrap at all. Only a character that is itself longer than a line holds
// (a letter under thousands of marks) is broken inside, between two code points, never
// inside a UTF-16 pair: its start opens a line as it would. Laying out a paragraph costs
// time that grows faster than its length; broken, each piece costs little and only the
// pieces on screen are laid out. Line feeds, carriage returns and the Unicode line and
// paragraph separators end a line. A text without such a line comes back unchanged.
namespace TextPreviewLines {

constexpr qsizetype defaultMaxLine = 1000;
constexpr qsizetype defaultMostParagraphs = 8192;
constexpr qsizetype defaultLeastParagraph = 64;

QString withLongLinesBroken(const QString &text, qsizetype maxLine = defaultMaxLine);

// The text a view holds, in few enough paragraphs: a text of more than `mostParagraphs`
// lines has its lines gathered into paragraphs, each line after a paragraph's first led by
// a line separator (U+2028) in place of its line end, which the view shows as a line of
// its own. A paragraph is closed once it holds `leastParagraph` code units, or before a
// line that would take it past `maxLine`; the line ends between paragraphs become line
// feeds. A view spends time and memory on every paragraph whenever its width changes,
// whether it is on screen or not, so 262,144 empty lines would hold the window for
// seconds; gathered, a text of 256 KB makes at most about 8,200 paragraphs, none longer
// than a line may be. Line ends are the same as for withLongLinesBroken (a carriage return
// and a line feed together are one). A text of fewer lines comes back unchanged.
QString withShortLinesGathered(const QString &text, qsizetype maxLine = defaultMaxLine,
                               qsizetype mostParagraphs = defaultMostParagraphs,
                               qsizetype leastParagraph = defaultLeastParagraph);

// Where the positions of a view that holds `shown` lie in `text`, when `shown` was made of
// it by the functions above, which only put line feeds in (never next to a line end) and
// keep each line end as it is or write it as one line feed or line separator. The view
// holds what QTextDocument::setPlainText makes of `shown`: one position for each code
// unit, but one for a carriage return and a line feed together. An `end` of -1 when
// `shown` is not so made of `text`. A selection of the view covers the text from the
// origin of its start to the origin of its end: the file's own line ends, none of the
// breaks.
TextPreviewOrigins originsOf(const QString &text, const QString &shown);

// The offset of the text that a position of the view stands for. A position after a
// break put in stands for the same offset as the one before it; a position within a line
// end that the text writes with two characters does not exist in the view.
qsizetype originOf(const TextPreviewOrigins &origins, qsizetype position);

} // namespace TextPreviewLines
