#include "platform/NameCollator.h"

#include <QLocale>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ucol.h>
#include <unicode/uniset.h>
#include <unicode/usetiter.h>

#include <map>

namespace {

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

} // namespace

const NameCollator &NameCollator::current()
{
    static const NameCollator collator(QLocale::system().collation().name());
    return collator;
}

NameCollator::NameCollator(const QString &localeName)
{
    const QByteArray name = (localeName == QLatin1String("C") || localeName == QLatin1String("POSIX"))
                                ? QByteArray()
                                : localeName.toUtf8();
    UErrorCode status = U_ZERO_ERROR;
    m_collator.reset(icu::Collator::createInstance(icu::Locale(name.constData()), status));
    if (U_FAILURE(status) || !m_collator) {
        // An unknown locale falls back to the root rules inside ICU; a real failure here
        // (no data at all) leaves only the root collator to try.
        status = U_ZERO_ERROR;
        m_collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (m_collator) {
        status = U_ZERO_ERROR;
        m_collator->setStrength(icu::Collator::SECONDARY);
        m_collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        buildAsciiRanks();
    }
}

// Why plain-ASCII keys can stand in for sort keys. At secondary strength a sort key orders
// names by their sequence of collation elements: primary weights first, secondary weights
// only where all primaries are equal. The checks below ask the collator itself that, for
// plain ASCII in its locale,
//   - no two or more characters are read together (no contraction or context) and no
//     character gives more than one element, so a name's elements are its characters'
//     elements in order, except that
//   - each run of digits is one number: its elements order as the number's value (leading
//     zeros dropped, "007" ties with "7"), one number's elements are never the start of a
//     longer number's, and all share one leading primary byte that no other character has
//     (ICU's numeric collation, up to 254 digits a run);
//   - every element has the common secondary weight, or none at all (ignorable characters
//     such as control characters give no element).
// Then two names tie in the secondary level exactly when their primaries tie, and the order
// is that of the primary sequences. The key writes that sequence: one byte per character,
// its rank among the ASCII primaries (ignorable characters write nothing), and for a
// number the rank of numbers, its count of significant digits and those digits. Numbers of
// more digits have greater values, so the count orders them before the digits do; each
// part is as long in both keys wherever two keys still agree, so bytes compare as elements.
void NameCollator::buildAsciiRanks()
{
    m_asciiRank.fill(noRank);
    UErrorCode status = U_ZERO_ERROR;
    if (m_collator->getAttribute(UCOL_ALTERNATE_HANDLING, status) != UCOL_NON_IGNORABLE
        || m_collator->getAttribute(UCOL_CASE_LEVEL, status) != UCOL_OFF || U_FAILURE(status))
        return;
    // The root collation reads no ASCII characters together (a test asks ICU for every
    // contraction and context of the root); a locale's own rules are its tailored set.
    const std::unique_ptr<icu::UnicodeSet> tailored(m_collator->getTailoredSet(status));
    if (U_FAILURE(status) || !tailored)
        return;
    for (icu::UnicodeSetIterator it(*tailored); it.next();) {
        if (!it.isString())
            continue;
        const icu::UnicodeString &text = it.getString();
        bool ascii = true;
        for (int32_t i = 0; i < text.length() && ascii; ++i)
            ascii = text.charAt(i) < 0x80;
        if (ascii)
            return; // ASCII characters read together in this locale
    }

    // Each character's primary and secondary weights: the levels of its sort key alone.
    std::array<QByteArray, 128> primary;
    std::array<QByteArray, 128> secondary;
    for (char16_t c = 1; c < 128; ++c) {
        const QByteArray key = sortKey(QString(QChar(c)));
        const qsizetype separator = key.indexOf('\x01');
        if (separator < 0)
            return;
        primary[c] = key.left(separator);
        secondary[c] = key.mid(separator + 1);
    }
    // One element of common secondary weight gives one secondary byte; two give another
    // (runs of the common weight are counted). So a character whose secondary level is
    // that of "a" has exactly one element that counts at this strength.
    const QByteArray common = secondary[u'a'];
    {
        const QByteArray twice = sortKey(QStringLiteral("aa"));
        if (common.size() != 1 || twice.mid(twice.indexOf('\x01') + 1) == common)
            return;
    }
    // Each digit alone is a number: the numbers' leading byte, then 2 + its value.
    const char numberLead = primary[u'0'].isEmpty() ? char(0) : primary[u'0'][0];
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        if (primary[digit].size() != 2 || primary[digit][0] != numberLead
            || uchar(primary[digit][1]) != 2 + (digit - u'0') || secondary[digit] != common)
            return;
    }
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    auto isIgnorable = [&](char16_t c) { return primary[c].isEmpty() && secondary[c].isEmpty(); };
    // Characters the locale tailors are left to the full keys.
    auto hasOneElement = [&](char16_t c) {
        return !isDigit(c) && !tailored->contains(c) && !primary[c].isEmpty() && secondary[c] == common;
    };
    std::map<QByteArray, unsigned char> ranks; // in the order of the weights
    ranks.emplace(QByteArray(1, numberLead), 0); // a number, placed by its leading byte
    for (char16_t c = 1; c < 128; ++c) {
        if (!hasOneElement(c))
            continue;
        if (primary[c][0] == numberLead)
            return; // would interleave with numbers
        ranks.emplace(primary[c], 0);
    }
    unsigned char next = 1;
    for (auto &entry : ranks)
        entry.second = next++;
    for (char16_t c = 1; c < 128; ++c) {
        if (hasOneElement(c))
            m_asciiRank[c] = ranks.at(primary[c]);
        else if (isIgnorable(c) && !tailored->contains(c))
            m_asciiRank[c] = 0;
    }
    m_numberRank = ranks.at(QByteArray(1, numberLead));
    m_asciiKeys = true;
}

NameCollator::~NameCollator() = default;

QByteArray NameCollator::sortKey(const QString &name) const
{
    if (!m_collator)
        return name.toUtf8();
    const icu::UnicodeString source = toIcu(name);
    QByteArray key(qsizetype(name.size()) * 2 + 16, Qt::Uninitialized);
    int32_t length = m_collator->getSortKey(source, reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
    if (length > key.size()) {
        key.resize(length);
        length = m_collator->getSortKey(source, reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
    }
    // The key ends in a zero byte, which adds nothing to the order.
    key.resize(length > 0 ? length - 1 : 0);
    return key;
}

qsizetype NameCollator::appendSortKey(QStringView name, QByteArray &arena) const
{
    const qsizetype start = arena.size();
    if (!m_collator) {
        arena.append(name.toUtf8());
        return arena.size() - start;
    }
    const auto *text = reinterpret_cast<const UChar *>(name.utf16());
    const auto length16 = int32_t(name.size());
    qsizetype room = name.size() * 2 + 16;
    arena.resize(start + room);
    int32_t length = m_collator->getSortKey(text, length16, reinterpret_cast<uint8_t *>(arena.data() + start),
                                            int32_t(room));
    if (length > room) {
        room = length;
        arena.resize(start + room);
        length = m_collator->getSortKey(text, length16, reinterpret_cast<uint8_t *>(arena.data() + start),
                                        int32_t(room));
    }
    // The key ends in a zero byte, which adds nothing to the order.
    const qsizetype kept = length > 0 ? length - 1 : 0;
    arena.resize(start + kept);
    return kept;
}

int NameCollator::compare(const QString &a, const QString &b) const
{
    if (!m_collator)
        return QString::compare(a, b);
    UErrorCode status = U_ZERO_ERROR;
    return int(m_collator->compare(toIcu(a), toIcu(b), status));
}

qsizetype NameCollator::appendAsciiKey(QByteArrayView name, QByteArray &arena) const
{
    if (!m_asciiKeys)
        return -1;
    const qsizetype start = arena.size();
    // A number takes at most two bytes more than its digits; one digit between letters is
    // the worst case, three bytes for two characters.
    arena.resize(start + name.size() * 2 + 2);
    auto *out = reinterpret_cast<unsigned char *>(arena.data() + start);
    unsigned char *const begin = out;
    const auto *p = reinterpret_cast<const unsigned char *>(name.data());
    const auto *const end = p + name.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c >= '0' && c <= '9') {
            const unsigned char *runEnd = p;
            while (runEnd < end && *runEnd >= '0' && *runEnd <= '9')
                ++runEnd;
            if (runEnd - p > 254)
                break; // the collator splits such a run
            while (runEnd - p > 1 && *p == '0')
                ++p;
            *out++ = m_numberRank;
            *out++ = static_cast<unsigned char>(runEnd - p);
            while (p < runEnd)
                *out++ = *p++;
            continue;
        }
        const unsigned char rank = c < 0x80 ? m_asciiRank[c] : noRank;
        if (rank == noRank)
            break;
        if (rank != 0)
            *out++ = rank;
        ++p;
    }
    if (p < end) {
        arena.resize(start);
        return -1;
    }
    const qsizetype length = out - begin;
    arena.resize(start + length);
    return length;
}
