#include "platform/DateText.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>
#include <unordered_map>

namespace DateText {
namespace {

// The result borrows the buffer of `text` without copying, so `text` must outlive it. The `false`
// tells ICU not to count on a terminating zero.
icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

struct KeyHash
{
    std::size_t operator()(const QString &s) const { return qHash(s); }
};

// Asks for the default zone on every call, so a changed zone leads to a new key. Gives null when
// ICU rejects the pattern; nothing is stored then, and the next call tries again.
icu::SimpleDateFormat *formatterFor(const QString &pattern)
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString zoneId;
    zone->getID(zoneId);
    // The key: zone, a separator no zone identifier holds, pattern.
    const QString key = fromIcu(zoneId) + QChar(0) + pattern;

    thread_local std::unordered_map<QString, std::unique_ptr<icu::SimpleDateFormat>, KeyHash> formatters;
    if (const auto it = formatters.find(key); it != formatters.end())
        return it->second.get();

    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status))
        return nullptr;
    // The formatter takes ownership of the zone, hence release().
    formatter->adoptTimeZone(zone.release());
    // Patterns come from a fixed set, but keep the map from growing without end.
    if (formatters.size() > 256)
        formatters.clear();
    // Added after the clearing above, so the new formatter survives it. The map grows to 257
    // entries at most; the next new key then empties it first.
    return formatters.emplace(key, std::move(formatter)).first->second.get();
}

// Works like formatterFor, but the zone comes from the caller and ICU's default plays no part.
icu::DateFormat *mediumFormatterFor(const QString &locale, const QString &zoneId)
{
    const QString key = locale + QChar(0) + zoneId;
    thread_local std::unordered_map<QString, std::unique_ptr<icu::DateFormat>, KeyHash> formatters;
    if (const auto it = formatters.find(key); it != formatters.end())
        return it->second.get();

    std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kMedium, icu::DateFormat::kMedium, icu::Locale(locale.toUtf8().constData())));
    if (!formatter)
        return nullptr;
    // An unknown zone identifier gives ICU's "Etc/Unknown", which behaves as UTC.
    formatter->adoptTimeZone(icu::TimeZone::createTimeZone(toIcu(zoneId)));
    if (formatters.size() > 64)
        formatters.clear();
    return formatters.emplace(key, std::move(formatter)).first->second.get();
}

} // namespace

QString mediumDateTime(const QDateTime &date, const QString &locale, const QString &zoneId)
{
    if (!date.isValid())
        return QString();
    icu::DateFormat *formatter = mediumFormatterFor(locale, zoneId);
    if (!formatter)
        return QString();
    icu::UnicodeString out;
    // ICU gets an instant, so the zone carried by `date` has no effect on the text: 10:33 UTC on a
    // winter day reads 11:33 for "Europe/Paris".
    formatter->format(double(date.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

// Gives empty text when the pattern yields no formatter.
QString formatMilliseconds(double milliseconds, const QString &pattern)
{
    icu::SimpleDateFormat *formatter = formatterFor(pattern);
    if (!formatter)
        return QString();
    icu::UnicodeString out;
    formatter->format(milliseconds, out);
    return fromIcu(out);
}

QString format(const QDateTime &date, const QString &pattern)
{
    if (!date.isValid())
        return QString();
    return formatMilliseconds(double(date.toMSecsSinceEpoch()), pattern);
}

QString currentZoneId()
{
    // createDefault returns a new object that the caller must delete.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    return fromIcu(id);
}

} // namespace DateText
