#pragma once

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

QString withLongLinesBroken(const QString &text, qsizetype maxLine = defaultMaxLine);

} // namespace TextPreviewLines
