/*
 * Wraps ICU's normalisation, case mapping and text segmentation for QString, and adds counting,
 * cutting and trimming that respect surrogate pairs. Case mapping runs on two paths: mapScalars
 * passes one scalar at a time to ICU and serves the comparison keys, while mapWhole passes the
 * entire text and serves the styles meant for reading. When ICU reports that a mapping or
 * normalisation failed, the code falls back to the input or to the scalar path. The normalisers
 * are shared by the whole process; break iterators hold a text and a position, so each thread has
 * its own and gives it new text before use.
 */
#include "platform/Text.h"

#include <unicode/brkiter.h>
#include <unicode/ubrk.h>
#include <unicode/casemap.h>
#include <unicode/edits.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <limits>
#include <memory>
#include <optional>

namespace Text {
namespace {

icu::UnicodeString toIcu(const QString &text)
{
    // This constructor makes a read-only alias of the QString's buffer and copies nothing, so the
    // QString must outlive the result and stay unmodified meanwhile. The first argument says not
    // to rely on a terminating NUL; the length rules.
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    // Copies the characters, so the result does not depend on the ICU string. The length is passed
    // because getBuffer() need not be NUL-terminated.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

const icu::Normalizer2 *nfcNormalizer()
{
    // ICU owns this singleton, so it must not be deleted. The static is initialised once, even
    // when several threads arrive together.
    static const icu::Normalizer2 *normalizer = [] {
        UErrorCode status = U_ZERO_ERROR;
        return icu::Normalizer2::getNFCInstance(status);
    }();
    return normalizer;
}

const icu::Normalizer2 *nfdNormalizer()
{
    static const icu::Normalizer2 *normalizer = [] {
        UErrorCode status = U_ZERO_ERROR;
        return icu::Normalizer2::getNFDInstance(status);
    }();
    return normalizer;
}

bool isAscii(const QString &text)
{
    // Both halves of a surrogate pair are above 0x80, so looking at single UTF-16 units is enough.
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Full case mapping of one scalar. A lone scalar has no context, so ICU's
// context-sensitive rules (final sigma and the like) never apply.
template <typename Map>
void appendMapped(QString &out, char32_t c, Map map)
{
    // Room for a surrogate pair, the longest form of one scalar in UTF-16.
    UChar in[2];
    int32_t inLength = 0;
    U16_APPEND_UNSAFE(in, inLength, c);
    UChar buffer[8];
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = map(buffer, 8, in, inLength, "", &status);
    // A scalar that cannot be mapped is kept as it is, so no character is lost. A result of
    // exactly 8 units only draws a warning about the missing NUL, which is no failure, and the
    // length is used instead of a terminator.
    if (U_FAILURE(status) || length > 8) {
        out.append(reinterpret_cast<const QChar *>(in), inLength);
        return;
    }
    out.append(reinterpret_cast<const QChar *>(buffer), length);
}

template <typename Map>
QString mapScalars(const QString &text, Map map, char16_t (*asciiMap)(char16_t))
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    const char16_t *s = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype i = 0; i < n;) {
        char16_t u = s[i];
        // ASCII skips the ICU call. It is also the only branch that advances i by itself; below,
        // U16_NEXT moves it by one or two units.
        if (u < 0x80) {
            out.append(QChar(asciiMap(u)));
            ++i;
            continue;
        }
        char32_t c;
        // A lone surrogate comes back as its own value and goes on as a scalar of one unit, so
        // malformed text passes through without a read past the end.
        U16_NEXT(s, i, n, c);
        appendMapped(out, c, map);
    }
    return out;
}

char16_t asciiUpper(char16_t c) { return (c >= 'a' && c <= 'z') ? char16_t(c - 32) : c; }
char16_t asciiLower(char16_t c) { return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c; }

int32_t icuUpper(UChar *dest, int32_t cap, const UChar *src, int32_t len, const char *locale, UErrorCode *status)
{
    return u_strToUpper(dest, cap, src, len, locale, status);
}

int32_t icuLower(UChar *dest, int32_t cap, const UChar *src, int32_t len, const char *locale, UErrorCode *status)
{
    return u_strToLower(dest, cap, src, len, locale, status);
}

// The title-case mapping of a single scalar. ICU finds the words to title-case with a break
// iterator, which it would open anew on every call without one; any iterator will do for
// one scalar, so each thread keeps one.
int32_t icuTitle(UChar *dest, int32_t cap, const UChar *src, int32_t len, const char *locale, UErrorCode *status)
{
    // The text and position of an iterator change with use, so it cannot be shared between
    // threads. Should the open fail, the pointer is null and ICU opens an iterator of its own.
    thread_local const std::unique_ptr<UBreakIterator, void (*)(UBreakIterator *)> words = [] {
        UErrorCode openStatus = U_ZERO_ERROR;
        return std::unique_ptr<UBreakIterator, void (*)(UBreakIterator *)>(
            ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &openStatus), ubrk_close);
    }();
    return u_strToTitle(dest, cap, src, len, words.get(), locale, status);
}

// The whole text through one of ICU's case mappings for the root locale, so that the
// mapping's context rules see every neighbour. Null when ICU fails.
template <typename Map>
std::optional<QString> mapWhole(const QString &text, Map map)
{
    // ICU counts in int32_t. A full case mapping can triple the length, and a quarter of the
    // maximum leaves room for that: 536870911 units tripled are 1610612733, still in range.
    if (text.size() > std::numeric_limits<int32_t>::max() / 4)
        return std::nullopt;
    const auto *source = reinterpret_cast<const UChar *>(text.utf16());
    const auto sourceLength = int32_t(text.size());
    QString out(text.size() + 16, Qt::Uninitialized);
    // The first attempt has 16 spare units, enough for most growth. On overflow ICU still returns
    // the length it needs, so the second attempt fits: 100 "ß" in upper case need 200 units, the
    // first buffer has 116, and the retry has 200.
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = map(reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), source,
                                   sourceLength, status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(length);
            continue;
        }
        if (U_FAILURE(status))
            return std::nullopt;
        out.resize(length);
        return out;
    }
    return std::nullopt;
}

bool isCased(char32_t c)
{
    // Goes by general category alone. Circled letters and Roman numerals have case mappings but
    // are not letters by category, so they are not cased here and capitalized has to put them
    // back.
    const int8_t type = u_charType(c);
    return type == U_UPPERCASE_LETTER || type == U_TITLECASE_LETTER || type == U_LOWERCASE_LETTER;
}

bool isCaseIgnorable(char32_t c)
{
    // The apostrophes are punctuation by category, so the switch below would let them end a word.
    if (c == 0x27 || c == 0x2019)
        return true;
    switch (u_charType(c)) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_FORMAT_CHAR:
    case U_MODIFIER_LETTER:
    case U_MODIFIER_SYMBOL:
        return true;
    default:
        return false;
    }
}

} // namespace

QString nfc(const QString &text)
{
    if (isAscii(text))
        return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString source = toIcu(text);
    // Most text is already in NFC; returning the argument shares its buffer instead of building a
    // new string.
    if (nfcNormalizer()->isNormalized(source, status) && U_SUCCESS(status))
        return text;
    // ICU functions do nothing when handed a failed status, so a failure of the check must be
    // cleared before normalising.
    status = U_ZERO_ERROR;
    icu::UnicodeString result = nfcNormalizer()->normalize(source, status);
    if (U_FAILURE(status))
        return text;
    return fromIcu(result);
}

QString nfd(const QString &text)
{
    if (isAscii(text))
        return text;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result = nfdNormalizer()->normalize(toIcu(text), status);
    if (U_FAILURE(status))
        return text;
    return fromIcu(result);
}

bool canonicallyEqual(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    // ASCII text is its own NFC, so two unequal ASCII texts cannot be equivalent and need no
    // normalising.
    if (isAscii(a) && isAscii(b))
        return false;
    return nfc(a) == nfc(b);
}

QString upper(const QString &text)
{
    return mapScalars(text, icuUpper, asciiUpper);
}

QString lower(const QString &text)
{
    return mapScalars(text, icuLower, asciiLower);
}

bool caseInsensitiveEqual(const QString &a, const QString &b)
{
    // Lower-casing keeps the normalisation form: "É" as one scalar gives "é", while "E" with
    // U+0301 gives "e" with U+0301. Only the canonical comparison afterwards makes the two meet.
    return canonicallyEqual(lower(a), lower(b));
}

QString caseInsensitiveKey(const QString &text)
{
    return nfc(lower(text));
}

namespace {

enum class Case { upper, lower };

// Upper or lower case of the whole text. ASCII letters have no context rules, so their
// scalar mapping is the whole mapping; it also stands in should ICU fail.
QString wholeCase(const QString &text, Case to)
{
    const auto scalarwise = [&] { return to == Case::upper ? upper(text) : lower(text); };
    if (isAscii(text))
        return scalarwise();
    const auto mapped = mapWhole(text, [to](UChar *dest, int32_t capacity, const UChar *source, int32_t length,
                                            UErrorCode &status) {
        return to == Case::upper ? icu::CaseMap::toUpper("", 0, source, length, dest, capacity, nullptr, status)
                                 : icu::CaseMap::toLower("", 0, source, length, dest, capacity, nullptr, status);
    });
    return mapped ? *mapped : scalarwise();
}

} // namespace

QString upperCase(const QString &text)
{
    return wholeCase(text, Case::upper);
}

QString lowerCase(const QString &text)
{
    return wholeCase(text, Case::lower);
}

QString sentenceCase(const QString &text)
{
    const QString lowered = lowerCase(text);
    const QString first = graphemePrefix(lowered, 1);
    // The prefix is measured in the lowered text because lower-casing can change the length: "İ"
    // is one unit but lowers to two, "i" and U+0307. An offset from the original text would cut in
    // the wrong place.
    return upperCase(first) + lowered.mid(first.size());
}

QString capitalized(const QString &text)
{
    // The whole text is lower-cased first, so that the letters after a word's first keep
    // their context (a word's last sigma is final); then each word's first letter takes
    // its title-case mapping in place of its lower-case one, and characters that are no
    // letters (a circled letter, a Roman numeral) go back to what they were. ICU's record
    // of the edits tells where each source scalar's mapping stands in the lower-cased text.
    icu::Edits edits;
    const auto lowered = mapWhole(text, [&edits](UChar *dest, int32_t capacity, const UChar *source, int32_t length,
                                                 UErrorCode &status) {
        // mapWhole may call this twice; the edits must describe only the attempt whose output is
        // kept.
        edits.reset();
        return icu::CaseMap::toLower("", 0, source, length, dest, capacity, &edits, status);
    });
    if (!lowered)
        return text;

    QString out;
    out.reserve(lowered->size());
    icu::Edits::Iterator edit = edits.getFineIterator();
    // Everything before this offset is already in out or has been replaced there. It only grows,
    // as the loop visits the source in order.
    qsizetype copied = 0; // of the lowered text
    const qsizetype n = text.size();
    const char16_t *s = reinterpret_cast<const char16_t *>(text.utf16());
    bool previousWasCased = false;
    for (qsizetype i = 0; i < n;) {
        const auto start = int32_t(i);
        char32_t c;
        U16_NEXT(s, i, n, c);
        const auto length = int32_t(i) - start;
        const bool cased = isCased(c);
        // Case-ignorable characters leave previousWasCased as it was. In "o'neil" the apostrophe
        // keeps it true, so "n" starts no word; in "hello-world" the hyphen clears it, so "w"
        // does.
        const bool wordStart = cased && !previousWasCased;
        if (cased)
            previousWasCased = true;
        else if (!isCaseIgnorable(c))
            previousWasCased = false;
        // A letter inside a word is right in its lowered form and is taken over with the next span
        // copied.
        if (cased && !wordStart)
            continue;

        UErrorCode status = U_ZERO_ERROR;
        if (!edit.findSourceIndex(start, status) || U_FAILURE(status))
            continue;
        const bool changed = edit.hasChange();
        if (!changed && !wordStart)
            continue; // lower case left it as it was
        // Changes are recorded one scalar at a time; an unchanged run holds the scalar at
        // the same offset.
        if (changed && (edit.sourceIndex() != start || edit.oldLength() != length))
            continue;
        // For an unchanged run the iterator gives the run's start, so the scalar's distance into
        // the run is added. In "İ x" the run " x" starts at source 1 and destination 2; "x" at
        // source 2 therefore stands at 2 + (2 - 1) = 3.
        const qsizetype from = edit.destinationIndex() + (changed ? 0 : start - edit.sourceIndex());
        out.append(QStringView(*lowered).sliced(copied, from - copied));
        if (wordStart) {
            appendMapped(out, c, icuTitle);
        } else {
            out.append(QStringView(text).sliced(start, length));
        }
        // Steps over the lowered mapping just replaced, whose length may differ from both the
        // source scalar and what was appended for it.
        copied = from + (changed ? edit.newLength() : length);
    }
    out.append(QStringView(*lowered).sliced(copied));
    return out;
}

QList<qsizetype> graphemeBoundaries(const QString &text)
{
    QList<qsizetype> boundaries;
    // Empty text yields the single boundary 0, which makes graphemeCount return 0.
    boundaries.append(0);
    if (text.isEmpty())
        return boundaries;
    if (isAscii(text)) {
        // CR LF is the only ASCII cluster of two.
        for (qsizetype i = 1; i < text.size(); ++i) {
            // No boundary falls between CR and LF: "a\r\nb" gives 0, 1, 3, 4.
            if (!(text[i - 1] == u'\r' && text[i] == u'\n'))
                boundaries.append(i);
        }
        boundaries.append(text.size());
        return boundaries;
    }
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<icu::BreakIterator>(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    }();
    UErrorCode status = U_ZERO_ERROR;
    // The UText refers to the QString's characters without copying them. The iterator keeps its
    // own shallow clone, so ut can be closed here, but that clone outlives the call; the next call
    // must set a new text before moving the iterator.
    UText *ut = utext_openUChars(nullptr, reinterpret_cast<const UChar *>(text.utf16()), text.size(), &status);
    iterator->setText(ut, status);
    for (int32_t p = iterator->next(); p != icu::BreakIterator::DONE; p = iterator->next())
        boundaries.append(p);
    utext_close(ut);
    // graphemeCount and graphemePrefix rely on the last entry being the end of the text.
    if (boundaries.last() != text.size())
        boundaries.append(text.size());
    return boundaries;
}

QList<qsizetype> lineBreakOpportunities(const QString &text)
{
    QList<qsizetype> opportunities;
    if (text.isEmpty())
        return opportunities;
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<icu::BreakIterator>(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
    }();
    if (iterator) {
        UErrorCode status = U_ZERO_ERROR;
        UText *ut = utext_openUChars(nullptr, reinterpret_cast<const UChar *>(text.utf16()), text.size(), &status);
        iterator->setText(ut, status);
        // After setText the iterator stands at 0 and next() moves first, which keeps 0 out of the
        // list.
        for (int32_t p = iterator->next(); p != icu::BreakIterator::DONE; p = iterator->next())
            opportunities.append(p);
        utext_close(ut);
    }
    // With no iterator, or no break found, the end of the text is the only opportunity.
    if (opportunities.isEmpty() || opportunities.last() != text.size())
        opportunities.append(text.size());
    return opportunities;
}

qsizetype graphemeCount(const QString &text)
{
    return graphemeBoundaries(text).size() - 1;
}

QString graphemePrefix(const QString &text, qsizetype n)
{
    if (n <= 0)
        return QString();
    const QList<qsizetype> boundaries = graphemeBoundaries(text);
    // There is one boundary more than there are clusters. Three clusters have four boundaries: n =
    // 3 returns the whole text, n = 2 cuts at boundaries[2].
    if (n >= boundaries.size() - 1)
        return text;
    return text.left(boundaries[n]);
}

QString withoutNul(const QString &text)
{
    if (!text.contains(QChar(u'\0')))
        return text;
    QString cleaned = text;
    cleaned.remove(QChar(u'\0'));
    return cleaned;
}

qsizetype scalarCount(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Counts every unit except the low half of a pair, so a lone surrogate counts as one
        // scalar.
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++count;
    }
    return count;
}

QString scalarPrefix(const QString &text, qsizetype n)
{
    if (n <= 0)
        return QString();
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool continuesPair = text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate();
        if (!continuesPair) {
            // Testing before counting puts the cut where the next scalar starts, after both halves
            // of the last one kept. For a pair followed by "a" and n = 1, the cut falls at 2.
            if (count == n)
                return text.left(i);
            ++count;
        }
    }
    return text;
}

qsizetype utf8Length(const QString &text)
{
    qsizetype bytes = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // The extra step keeps the low half from being counted again as three bytes.
            bytes += 4;
            ++i;
        } else
            bytes += 3; // a lone surrogate is written as U+FFFD
    }
    return bytes;
}

bool isWhitespaceOrNewline(char32_t c)
{
    // The property includes the no-break space U+00A0 but not the zero width space U+200B.
    return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

QString trimmed(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto scalarAt = [&](qsizetype i, qsizetype &width) -> char32_t {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            width = 2;
            return QChar::surrogateToUcs4(c, text[i + 1]);
        }
        width = 1;
        return c.unicode();
    };
    while (start < end) {
        qsizetype width;
        if (!isWhitespaceOrNewline(scalarAt(start, width)))
            break;
        start += width;
    }
    while (end > start) {
        qsizetype i = end - 1;
        // Steps back to the head of a pair so that scalarAt reads the whole scalar; the bound
        // keeps it from reaching before start.
        if (text[i].isLowSurrogate() && i > start && text[i - 1].isHighSurrogate())
            --i;
        qsizetype width;
        if (!isWhitespaceOrNewline(scalarAt(i, width)))
            break;
        end = i;
    }
    // For blank text the first loop brings start up to end, so this is empty, which isBlank relies
    // on.
    return text.mid(start, end - start);
}

bool isBlank(const QString &text)
{
    return trimmed(text).isEmpty();
}

} // namespace Text
