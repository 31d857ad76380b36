#pragma once

#include <QList>
#include <QString>

// Unicode text rules of the program, on ICU.
//
// Names that come from other systems may be in either normalisation form, so text that
// the user sees as equal compares equal under canonical equivalence. Letter case is
// mapped with Unicode's full, locale-independent mappings: one scalar at a time for the
// keys that compare names, over the whole text for text the user reads.
namespace Text {

// Normalisation form C.
QString nfc(const QString &text);
// Normalisation form D.
QString nfd(const QString &text);
// True when the two texts are canonically equivalent (NFC of both is equal).
bool canonicallyEqual(const QString &a, const QString &b);

// Upper and lower case with Unicode's full mappings ("ß" -> "SS"), each scalar mapped on
// its own: no language rules and no context (a final sigma is not special). For keys that
// compare names, which must not depend on a letter's neighbours; text the user reads
// takes the case styles below.
QString upper(const QString &text);
QString lower(const QString &text);
// Both sides lower-cased, then compared under canonical equivalence.
bool caseInsensitiveEqual(const QString &a, const QString &b);
// The key under which texts that differ only in letter case and normalisation meet:
// lower case, then NFC.
QString caseInsensitiveKey(const QString &text);

// Case styles of a whole text, as the user reads it: Unicode's default full case mapping
// (no language's rules), applied to the text as a whole so that its context rules hold:
// a capital sigma that ends a word lowers to the final sigma ("ΟΔΥΣΣΕΥΣ ΣΑΣ" ->
// "οδυσσευς σας").
QString upperCase(const QString &text);
QString lowerCase(const QString &text);
// The text in lower case, then its first grapheme in upper case ("my PHOTO" -> "My photo").
QString sentenceCase(const QString &text);
// Title case by word: a cased letter (Lu, Lt, Ll) is title-cased when the last character
// before it that was not case-ignorable was not a cased letter, and lower-cased (as in
// lowerCase, with its context) otherwise. Case-ignorable here: the apostrophes U+0027 and
// U+2019, Mn, Me, Cf, Lm and Sk. Every other character ends a word ("hello-world" ->
// "Hello-World", "o'neil" -> "O'neil").
QString capitalized(const QString &text);

// Grapheme clusters (user-perceived characters).
// UTF-16 offsets of every grapheme boundary, starting with 0 and ending with text.size().
QList<qsizetype> graphemeBoundaries(const QString &text);
qsizetype graphemeCount(const QString &text);
// The first n grapheme clusters (all of the text when it has fewer).
QString graphemePrefix(const QString &text, qsizetype n);

// UTF-16 offsets where a line may break before the character there, by Unicode's line
// breaking rules (after a blank or a hyphen, between ideographs), in order; text.size()
// ends the list, 0 is never in it.
QList<qsizetype> lineBreakOpportunities(const QString &text);

// Unicode scalars (code points).
qsizetype scalarCount(const QString &text);
// The first n scalars, never splitting a surrogate pair.
QString scalarPrefix(const QString &text, qsizetype n);

// The text without U+0000, which no file name holds and no property list can keep.
QString withoutNul(const QString &text);

// Number of bytes of the text in UTF-8.
qsizetype utf8Length(const QString &text);

// White space and line breaks as Foundation's whitespacesAndNewlines: Unicode White_Space.
bool isWhitespaceOrNewline(char32_t c);
QString trimmed(const QString &text);
// True when the text is empty or only white space and line breaks.
bool isBlank(const QString &text);

} // namespace Text
