#include "platform/ExifDate.h"

#include <QTimeZone>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>

namespace ExifDate {

// ICU formatters are not thread-safe and keep the zone they were made with, so each
// thread keeps one per zone.
static icu::SimpleDateFormat *formatterForCurrentZone()
{
    thread_local std::map<std::u16string, std::unique_ptr<icu::SimpleDateFormat>> formatters;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString zoneId;
    zone->getID(zoneId);
    std::u16string key(zoneId.getBuffer(), size_t(zoneId.length()));
    auto found = formatters.find(key);
    if (found != formatters.end())
        return found->second.get();

    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString(u"yyyy:MM:dd HH:mm:ss"), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status))
        return nullptr;
    formatter->adoptTimeZone(zone.release());
    // ICU is lenient by default and would roll "2021:02:30" over to 2 March.
    formatter->setLenient(false);
    formatter->setBooleanAttribute(UDAT_PARSE_ALLOW_WHITESPACE, false, status);
    formatter->setBooleanAttribute(UDAT_PARSE_ALLOW_NUMERIC, false, status);
    formatter->setBooleanAttribute(UDAT_PARSE_PARTIAL_LITERAL_MATCH, false, status);
    auto *raw = formatter.get();
    formatters.emplace(std::move(key), std::move(formatter));
    return raw;
}

std::optional<QDateTime> parse(const QString &text)
{
    icu::SimpleDateFormat *formatter = formatterForCurrentZone();
    if (!formatter || text.isEmpty())
        return std::nullopt;
    const icu::UnicodeString input(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    icu::ParsePosition position(0);
    const UDate date = formatter->parse(input, position);
    // Even a strict parse stops quietly before trailing text: demand all of it.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(date), QTimeZone::utc());
}

} // namespace ExifDate
