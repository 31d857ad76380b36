#pragma once

#include <QString>

#include <optional>

// The one cleaning of text that the language model writes into a renamer: the model may
// answer anything, including control and format characters (a "\u0000" in its JSON is a
// real NUL here), so every such text is stripped and cut before it reaches an action.
namespace GeneratedText {

// Limits, in Unicode scalars.
inline constexpr qsizetype literalLimit = 256;
inline constexpr qsizetype renamerNameLimit = 80;
inline constexpr qsizetype shortTextLimit = 32; // an extension, a space replacement
inline constexpr qsizetype separatorLimit = 8;

// Removes every scalar of the general categories Cc and Cf except the tab (U+0009).
QString strippingControlCharacters(const QString &text);
// Stripped, then cut to its first `limit` scalars (never half a surrogate pair).
QString cleaned(const QString &text, qsizetype limit);
// A literal that must say something: stripped and cut to 256 scalars, and absent when
// that leaves nothing or only white space. What is kept is not trimmed.
std::optional<QString> cleanedLiteral(const std::optional<QString> &text);

} // namespace GeneratedText
