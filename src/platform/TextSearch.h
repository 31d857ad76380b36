#pragma once

#include <QString>

// Plain (not pattern) search and replace under the program's text equality: canonical
// equivalence, so an "é" typed as one scalar finds the "e" + combining accent of a name
// written by another system, and, when case is ignored, both sides lower-cased with the
// locale-independent mapping. Matching works on whole user-perceived characters (grapheme
// clusters): "e" does not match the base of a decomposed "é".
namespace TextSearch {

// Every non-overlapping occurrence of `find` in `text`, left to right, replaced by
// `replacement` taken literally. Text outside the matches keeps its own form. An empty
// `find` changes nothing.
QString replacingOccurrences(const QString &text, const QString &find, const QString &replacement,
                             bool caseInsensitive);

} // namespace TextSearch
