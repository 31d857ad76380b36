#include "platform/LegacyTextDecoding.h"

#include "platform/TextDecoding.h"

#include <QList>

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// ICU's detector weighs the bytes against each encoding's statistics and says how sure it
// is of each, but on a line or two it is often sure of the wrong one (a Big5 line reads as
// English Latin-1 at 75 in 100, a KOI8-R one as GB18030 at 71). So each encoding it names
// is also read, and kept only when its reading looks like writing; the surest reading left
// must then clearly lead the others. The figures below were measured on sentences of real
// program translations, a line and a paragraph long, in every encoding listed here and in
// others that must not be misread (DOS, Mac, Baltic, Hebrew, Arabic, Thai, UTF-16 without
// its mark), and on data that is no text.

namespace {

// How an encoding's readings are weighed against the others'.
enum class Kind {
    western,   // Latin-1 and Windows-1252, read by TextDecoding::latin
    latin,     // Central European and Turkish: the same ASCII letters, other accented ones
    alphabet,  // Cyrillic and Greek: a byte a letter
    multiByte, // Chinese, Korean, Japanese: two bytes (GB18030: up to four) a character
};

bool isLatin(Kind kind)
{
    return kind == Kind::western || kind == Kind::latin;
}

struct Encoding
{
    const char *detected; // as ICU's detector names it
    Kind kind;
    // The converters that read it, most likely first: a family's members are told apart by
    // which reads the bytes as the more plausible text (ICU names a KOI8-U text KOI8-R, and
    // a Windows-1253 one ISO-8859-7 unless it holds a byte of 0x80 to 0x9F).
    const char *readers[2];
    // The language for which the second converter is the more likely one.
    const char *secondFirstFor = nullptr;
};

// The encodings whose detection was checked; what ICU detects beyond them (Arabic, Hebrew,
// EBCDIC) is never shown, and ICU's certainty of it still speaks against the others.
constexpr Encoding encodings[] = {
    {"ISO-8859-1", Kind::western, {}},
    {"windows-1252", Kind::western, {}},
    // Polish Windows text without a byte of 0x80 to 0x9F is named ISO-8859-2, which reads
    // its "ą" as the Czech "š": both readings are letters.
    {"ISO-8859-2", Kind::latin, {"ISO-8859-2", "windows-1250"}, "pl"},
    {"windows-1250", Kind::latin, {"windows-1250", "ISO-8859-2"}},
    {"ISO-8859-9", Kind::latin, {"ISO-8859-9", "windows-1254"}},
    {"windows-1254", Kind::latin, {"windows-1254", "ISO-8859-9"}},
    {"windows-1251", Kind::alphabet, {"windows-1251"}},
    {"KOI8-R", Kind::alphabet, {"KOI8-R", "KOI8-U"}},
    {"ISO-8859-5", Kind::alphabet, {"ISO-8859-5"}},
    {"ISO-8859-7", Kind::alphabet, {"ISO-8859-7", "windows-1253"}},
    {"windows-1253", Kind::alphabet, {"windows-1253", "ISO-8859-7"}},
    {"Big5", Kind::multiByte, {"Big5"}},
    {"GB18030", Kind::multiByte, {"GB18030"}},
    // Korean Windows writes Unified Hangul Code: EUC-KR with more syllables.
    {"EUC-KR", Kind::multiByte, {"windows-949"}},
    {"Shift_JIS", Kind::multiByte, {"Shift_JIS"}},
    {"EUC-JP", Kind::multiByte, {"EUC-JP"}},
};

// The least confidence in each kind. Latin-1 needs none: a line with one accented letter is
// often not named at all, and the prior of the older program stands for it. Short Latin-1
// texts are often thought faintly (below 30) Central European or Turkish; Ukrainian and
// Bulgarian paragraphs, which ICU weighs with Russian statistics, get as little as 15.
int minimumFor(Kind kind)
{
    switch (kind) {
    case Kind::western:
        return 0;
    case Kind::latin:
        return 30;
    case Kind::alphabet:
        return 10;
    case Kind::multiByte:
        return 50;
    }
    return 100;
}

// How far the chosen reading must lead another. Between Latin readings the lead depends on
// which: Latin-1 is by far the most written and ICU likes to think an Italian or French line
// Central European, but a Polish or Czech one is as often thought Latin-1, so the choice
// leans to Latin-1 without overruling a clear verdict.
int leadOver(Kind chosen, Kind other)
{
    if (isLatin(chosen) && isLatin(other))
        return chosen == Kind::western ? 5 : 20;
    return 10;
}

// The text of `bytes` in the encoding that the ICU converter `name` reads, or none when a
// sequence is illegal or unassigned there: nothing is substituted. A sequence cut at the
// end is dropped when `cut`, and makes it none when not.
std::optional<QString> decoded(const char *name, QByteArrayView bytes, bool cut)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(name, &status), ucnv_close);
    if (U_FAILURE(status))
        return std::nullopt;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // At most one UTF-16 unit a byte in these encodings (GB18030: two for four bytes).
    QString text(bytes.size() + 1, Qt::Uninitialized);
    auto *const start = reinterpret_cast<UChar *>(text.data());
    UChar *target = start;
    const char *source = bytes.data();
    // Without a flush the converter keeps a cut sequence to itself.
    ucnv_toUnicode(converter.get(), &target, start + text.size(), &source, source + bytes.size(), nullptr, !cut,
                   &status);
    if (U_FAILURE(status))
        return std::nullopt;
    text.truncate(target - start);
    return text;
}

// Control characters other than the tab, the line and page breaks, backspace, bell and
// escape (which logs and manual pages keep), and delete and the C1 controls.
bool isUnusual(char32_t c)
{
    return (c < 0x20 && (c < 0x07 || c > 0x0D) && c != 0x1B) || (c >= 0x7F && c <= 0x9F);
}

// Punctuation that writing puts between two letters: apostrophes, hyphens and dashes, the
// middle dot of Catalan and Greek, the soft hyphen.
bool joinsLetters(char32_t c)
{
    switch (c) {
    case 0x00AD:
    case 0x00B4:
    case 0x00B7:
    case 0x02BC:
    case 0x0387:
    case 0x2010:
    case 0x2011:
    case 0x2013:
    case 0x2014:
    case 0x2018:
    case 0x2019:
        return true;
    default:
        return false;
    }
}

// Signs that writing never joins to a word: currency signs (they go with numbers), box
// drawing and blocks (KOI8-R and the DOS code pages draw tables with them), daggers, bullets,
// and the Latin-1 signs whose bytes are letters in the Central European code pages (the
// Polish "ą", "ś", "ź", "ż", the Czech "š", "ž").
bool standsApart(char32_t c)
{
    switch (c) {
    case 0x00A2:
    case 0x00A3:
    case 0x00A4:
    case 0x00A5:
    case 0x00A6:
    case 0x00A8:
    case 0x00AC:
    case 0x00AF:
    case 0x00B1:
    case 0x00B6:
    case 0x00B8:
    case 0x00B9:
    case 0x00BC:
    case 0x00BD:
    case 0x00BE:
    case 0x2020:
    case 0x2021:
    case 0x2022:
    case 0x2030:
    case 0x20AC:
        return true;
    default:
        return c >= 0x2500 && c <= 0x259F;
    }
}

// How a reading of some bytes looks as people's writing.
struct Plausibility
{
    qsizetype characters = 0;
    qsizetype unusual = 0;     // control characters no text holds
    qsizetype beyondAscii = 0; // characters that the encoding told
    qsizetype suspicious = 0;  // of those, ones that no writing puts where they are
    qsizetype letters = 0;     // of those, letters
    qsizetype signs = 0;       // of those, neither letters nor digits nor spaces
    qsizetype asciiLetters = 0;
    qsizetype capitals = 0;
    qsizetype smallLetters = 0;
    qsizetype icelandic = 0; // "ð", "þ", "ý" and their capitals
    qsizetype greekSmall = 0;
    qsizetype greekStressed = 0; // small vowels with an accent
    qsizetype han = 0;
    qsizetype spacedHan = 0; // spaces between two Chinese characters

    bool isPlausible(Kind kind) const
    {
        // No more than one character in a hundred that no text holds (data that is no text
        // has about one in ten), and no more than one suspicious character in fifty told:
        // real text has next to none.
        if (unusual * 100 > characters || suspicious * 50 > beyondAscii)
            return false;
        // Writing is mostly letters: data read as a text is signs ("¼¼¼‚").
        if (signs > letters + asciiLetters)
            return false;
        // Chinese and Japanese put no space between words: Russian read as Chinese has one
        // every few characters.
        if (spacedHan * 10 > han)
            return false;
        // Cyrillic and Greek text is letters beyond ASCII, mostly small ones: the KOI8 code
        // pages hold small letters where Windows-1251 and ISO-8859-7 hold capitals. Greek
        // marks the stressed vowel of every word of more than one syllable; Hebrew read as
        // Greek has no accent.
        if (kind == Kind::alphabet)
            return letters * 10 >= beyondAscii * 8 && capitals <= smallLetters && greekStressed * 20 >= greekSmall;
        // Of the languages written in Latin-1 only Icelandic and Faroese have these
        // letters, whose bytes are the Turkish "Ğ", "İ", "Ş", "ğ", "ı", "ş" in Windows-1254:
        // a Latin-1 reading that holds them is too uncertain to show.
        if (kind == Kind::western)
            return icelandic == 0;
        return true;
    }
    bool isBetterThan(const Plausibility &other) const
    {
        if (suspicious != other.suspicious)
            return suspicious < other.suspicious;
        return letters > other.letters;
    }
};

// A misread encoding shows in its letters: a word that mixes Latin, Greek and Cyrillic
// letters (a French "é" read as the Cyrillic "й" in "cafй"), a capital after a small letter
// beyond ASCII (KOI8-R and Windows-1251 swap their cases), a sign between two letters
// ("Za¿ó³æ", Polish read as Latin-1), a sign that stands apart next to one, a private or
// unassigned character. In a Latin reading also a word of two letters or more without an
// ASCII letter (Latin languages accent some letters of a word; Cyrillic and Greek read as
// Latin-1 have all accented), and in a Latin-1 reading the letters that Windows-1252 adds
// for other languages' names: in the words of Latin-1 languages they are DOS and Mac
// letters misread ("schlieŸen"). The French "œ" is at home.
Plausibility plausibilityOf(QStringView text, Kind kind)
{
    Plausibility result;
    const QList<uint> points = text.toUcs4();
    // Letters of the alphabets; East Asian writing puts its punctuation and signs right
    // against its characters.
    const auto isLetter = [&points](qsizetype at) {
        return at >= 0 && at < points.size() && points.at(at) < 0x2E80 && QChar::isLetter(char32_t(points.at(at)));
    };
    qsizetype wordStart = -1;
    for (qsizetype at = 0; at <= points.size(); ++at) {
        const char32_t c = at < points.size() ? char32_t(points.at(at)) : 0;
        const bool letter = at < points.size() && (QChar::isLetter(c) || QChar::isMark(c));
        if (letter && wordStart < 0)
            wordStart = at;
        if (!letter && wordStart >= 0) {
            unsigned scripts = 0;
            bool ascii = false;
            qsizetype beyond = 0;
            for (qsizetype in = wordStart; in < at; ++in) {
                const auto w = char32_t(points.at(in));
                ascii = ascii || w < 0x80;
                beyond += w >= 0x80;
                switch (QChar::script(w)) {
                case QChar::Script_Latin:
                    scripts |= 1;
                    break;
                case QChar::Script_Greek:
                    scripts |= 2;
                    break;
                case QChar::Script_Cyrillic:
                    scripts |= 4;
                    break;
                default:
                    break;
                }
                const auto previous = in > wordStart ? char32_t(points.at(in - 1)) : 0;
                if (previous && (w >= 0x80 || previous >= 0x80) && QChar::isUpper(w) && QChar::isLower(previous))
                    ++result.suspicious;
            }
            if ((scripts & (scripts - 1)) != 0 || (isLatin(kind) && !ascii && at - wordStart >= 2))
                result.suspicious += beyond;
            wordStart = -1;
        }
        if (at == points.size())
            break;
        ++result.characters;
        result.unusual += isUnusual(c);
        if ((c == ' ' || c == '\t') && at > 0 && at + 1 < points.size()
            && QChar::script(char32_t(points.at(at - 1))) == QChar::Script_Han
            && QChar::script(char32_t(points.at(at + 1))) == QChar::Script_Han)
            ++result.spacedHan;
        if (c < 0x80) {
            result.asciiLetters += letter;
            continue;
        }
        ++result.beyondAscii;
        result.signs += !letter && !QChar::isSpace(c) && !QChar::isNumber(c);
        result.han += QChar::script(c) == QChar::Script_Han;
        result.letters += letter;
        result.capitals += QChar::isUpper(c);
        result.smallLetters += QChar::isLower(c);
        if (QChar::script(c) == QChar::Script_Greek && QChar::isLower(c)) {
            ++result.greekSmall;
            result.greekStressed += (c >= 0x03AC && c <= 0x03AF) || (c >= 0x03CC && c <= 0x03CE);
        }
        result.icelandic += c == 0xD0 || c == 0xDD || c == 0xDE || c == 0xF0 || c == 0xFD || c == 0xFE;
        if (kind == Kind::western
            && (c == 0x0160 || c == 0x0161 || c == 0x017D || c == 0x017E || c == 0x0178 || c == 0x0192)) {
            ++result.suspicious;
            continue;
        }
        switch (QChar::category(c)) {
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Other_Surrogate:
            ++result.suspicious;
            continue;
        default:
            break;
        }
        if (letter)
            continue;
        if (standsApart(c))
            result.suspicious += isLetter(at - 1) || isLetter(at + 1);
        else if (c < 0x3000 && !QChar::isSpace(c) && !QChar::isNumber(c) && !joinsLetters(c) && isLetter(at - 1)
                 && isLetter(at + 1))
            ++result.suspicious;
    }
    return result;
}

// Whether nearly all characters of two bytes or more are in the block of the encoding's
// most written ones: GB2312's first level of hanzi, Big5's frequent hanzi, KS X 1001's
// Hangul, JIS level-1 kanji, each with the punctuation and kana blocks. Real text takes
// nearly all its characters from there; another encoding's text read so lands anywhere
// (KOI8-R capitals read as GB18030 are second-level hanzi).
bool holdsCommonCharacters(const char *detected, QByteArrayView bytes)
{
    // A character's length and whether it is common, by its first two bytes.
    const auto character = [detected](uchar lead, uchar next) -> std::pair<int, bool> {
        if (std::strcmp(detected, "GB18030") == 0) {
            if (next >= 0x30 && next <= 0x39)
                return {4, false};
            return {2, (lead >= 0xA1 && lead <= 0xA9) || (lead >= 0xB0 && lead <= 0xD7)};
        }
        if (std::strcmp(detected, "Big5") == 0)
            return {2, lead >= 0xA1 && lead <= 0xC6};
        if (std::strcmp(detected, "EUC-KR") == 0)
            return {2, (lead >= 0xA1 && lead <= 0xAC) || (lead >= 0xB0 && lead <= 0xC8)};
        if (std::strcmp(detected, "Shift_JIS") == 0) {
            if (lead >= 0xA1 && lead <= 0xDF)
                return {1, true}; // half-width katakana
            return {2, (lead >= 0x81 && lead <= 0x84) || (lead >= 0x88 && lead <= 0x98)};
        }
        // EUC-JP
        if (lead == 0x8E)
            return {2, true}; // half-width katakana
        if (lead == 0x8F)
            return {3, false}; // JIS X 0212
        return {2, (lead >= 0xA1 && lead <= 0xA8) || (lead >= 0xB0 && lead <= 0xCF)};
    };
    qsizetype wide = 0;
    qsizetype common = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        const auto lead = uchar(bytes.at(at));
        if (lead < 0x80) {
            ++at;
            continue;
        }
        const auto [length, isCommon] = character(lead, at + 1 < bytes.size() ? uchar(bytes.at(at + 1)) : 0);
        ++wide;
        common += isCommon;
        at += length;
    }
    return common * 10 >= wide * 8;
}

// Whether the bytes read as UTF-16 text of East Asian characters without a byte-order
// mark. Such text holds no NUL when it holds no ASCII (no space, no line break), and the
// legacy encodings read it as letters it does not hold. Nine units in ten must be East
// Asian characters, and the text must be unlike what else reads so:
// - A legacy two-byte character read as a unit either way round can land in those ranges
//   (GB2312 and EUC-KR characters read as UTF-16BE are Hangul syllables), but never with a
//   byte below 0x40; real text has one unit in four or more with a low byte below that, or
//   is kana or punctuation, whose high byte is 0x30. One unit in five must be.
// - Two ASCII letters read as a unit are an ideograph; real text has a byte beyond ASCII in
//   most units, or is kana.
bool readsAsUtf16(QByteArrayView bytes)
{
    const qsizetype units = bytes.size() / 2;
    if (units < 2)
        return false;
    for (const bool bigEndian : {false, true}) {
        qsizetype eastAsian = 0;
        qsizetype unlikeLegacy = 0;
        qsizetype unlikeAscii = 0;
        for (qsizetype at = 0; at + 1 < bytes.size(); at += 2) {
            const auto first = uchar(bytes.at(at));
            const auto second = uchar(bytes.at(at + 1));
            const auto unit = char16_t(bigEndian ? first << 8 | second : second << 8 | first);
            // CJK punctuation, kana, ideographs, Hangul syllables, full-width forms.
            if ((unit >= 0x3000 && unit <= 0x9FFF) || (unit >= 0xAC00 && unit <= 0xD7A3)
                || (unit >= 0xF900 && unit <= 0xFAFF) || (unit >= 0xFF01 && unit <= 0xFFEF)) {
                ++eastAsian;
                unlikeLegacy += (unit & 0xFF) < 0x40 || unit < 0x4000;
                unlikeAscii += first >= 0x80 || second >= 0x80 || unit <= 0x30FF;
            }
        }
        if (eastAsian * 10 >= units * 9 && unlikeLegacy * 5 >= units && unlikeAscii * 2 >= units)
            return true;
    }
    return false;
}

// The bytes that the detector and the readings weigh: the first characters beyond ASCII,
// from the start of their line, as many as ICU's detector looks at (it reads no further).
QByteArrayView sampleOf(QByteArrayView bytes)
{
    constexpr qsizetype detectorWindow = 8192;
    qsizetype first = 0;
    while (first < bytes.size() && uchar(bytes.at(first)) < 0x80)
        ++first;
    qsizetype start = first;
    while (start > 0 && first - start < 256 && bytes.at(start - 1) != '\n')
        --start;
    return bytes.sliced(start, std::min(detectorWindow, bytes.size() - start));
}

struct Candidate
{
    const Encoding *encoding;
    const char *reader; // none: TextDecoding::latin
    int confidence;
    QString sample; // the sample as read
};

} // namespace

namespace LegacyTextDecoding {

std::optional<QString> text(QByteArrayView bytes, bool truncated)
{
    if (bytes.isEmpty() || bytes.contains('\0') || readsAsUtf16(bytes))
        return std::nullopt;
    const QByteArrayView sample = sampleOf(bytes);
    const bool sampleCut = truncated || sample.end() != bytes.end();

    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), ucsdet_close);
    ucsdet_setText(detector.get(), sample.data(), int32_t(sample.size()), &status);
    int32_t count = 0;
    const UCharsetMatch **matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status))
        return std::nullopt;

    // Each detected encoding of ours whose reading of the sample is plausible, and the most
    // confidence in an encoding that is not ours.
    std::vector<Candidate> candidates;
    int others = 0;
    const auto add = [&](const Encoding &encoding, int confidence, const char *language) {
        if (encoding.kind == Kind::multiByte && !holdsCommonCharacters(encoding.detected, sample))
            return;
        const char *readers[2] = {encoding.readers[0], encoding.readers[1]};
        if (encoding.secondFirstFor && language && std::strcmp(language, encoding.secondFirstFor) == 0)
            std::swap(readers[0], readers[1]);
        std::optional<Candidate> best;
        Plausibility bestPlausibility;
        for (const char *reader : readers) {
            std::optional<QString> read =
                reader ? decoded(reader, sample, sampleCut) : std::optional(TextDecoding::latin(sample));
            if (read) {
                const Plausibility plausibility = plausibilityOf(*read, encoding.kind);
                if (plausibility.isPlausible(encoding.kind)
                    && (!best || plausibility.isBetterThan(bestPlausibility))) {
                    best = Candidate{&encoding, reader, confidence, *std::move(read)};
                    bestPlausibility = plausibility;
                }
            }
            if (!reader || !readers[1])
                break;
        }
        if (!best)
            return;
        // Two encodings that read the bytes alike are one reading, as sure as the surer.
        for (Candidate &candidate : candidates) {
            if (candidate.sample == best->sample) {
                candidate.confidence = std::max(candidate.confidence, confidence);
                return;
            }
        }
        candidates.push_back(*std::move(best));
    };
    bool westernNamed = false;
    for (int32_t i = 0; i < count; ++i) {
        const char *name = ucsdet_getName(matches[i], &status);
        const int confidence = ucsdet_getConfidence(matches[i], &status);
        const char *language = ucsdet_getLanguage(matches[i], &status);
        if (U_FAILURE(status) || !name)
            return std::nullopt;
        const auto *encoding = std::find_if(std::begin(encodings), std::end(encodings),
                                            [name](const Encoding &e) { return std::strcmp(e.detected, name) == 0; });
        if (encoding == std::end(encodings)) {
            // The UTF-16 recognisers answer 10 to any bytes, and others as faintly to many.
            if (confidence > 10)
                others = std::max(others, confidence);
            continue;
        }
        westernNamed = westernNamed || encoding->kind == Kind::western;
        // Faint doubts still stand against a reading, except that a Latin-1 text is often
        // thought faintly Central European or Turkish too.
        if (encoding->kind != Kind::latin || confidence >= minimumFor(Kind::latin))
            add(*encoding, confidence, language);
    }
    if (!westernNamed)
        add(encodings[0], 0, nullptr);
    if (candidates.empty())
        return std::nullopt;

    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.confidence > b.confidence; });
    const Candidate &chosen = candidates.front();
    const Kind kind = chosen.encoding->kind;
    if (chosen.confidence < minimumFor(kind))
        return std::nullopt;
    if (others > 0 && chosen.confidence - others < leadOver(kind, Kind::alphabet))
        return std::nullopt;
    for (const Candidate &other : candidates) {
        if (&other != &chosen && chosen.confidence - other.confidence < leadOver(kind, other.encoding->kind))
            return std::nullopt;
    }

    // The whole text, read as the sample was and as plausible.
    std::optional<QString> text =
        chosen.reader ? decoded(chosen.reader, bytes, truncated) : std::optional(TextDecoding::latin(bytes));
    if (!text || !plausibilityOf(*text, kind).isPlausible(kind))
        return std::nullopt;
    return text;
}

} // namespace LegacyTextDecoding
