#pragma once

#include <QString>

// The text a preview shows of a text file: a line of more than `maxLine` characters (a hex
// dump, base64, minified JSON, a log without line breaks) is broken into lines of at most
// that many, after a blank or a comma near the limit where there is one, else where Unicode
// lets a line break near the limit, else between two characters as the user sees them
// (extended grapheme clusters): never inside one, so that one character longer than a
// whole line stays whole on a longer line. Laying out a paragraph costs time that grows faster
// than its length; broken, each piece costs little and only the pieces on screen are laid
// out. Line feeds, carriage returns and the Unicode line and paragraph separators end a
// line. A text without such a line comes back unchanged.
namespace TextPreviewLines {

constexpr qsizetype defaultMaxLine = 1000;

QString withLongLinesBroken(const QString &text, qsizetype maxLine = defaultMaxLine);

} // namespace TextPreviewLines
