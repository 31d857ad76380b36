#pragma once

#include <QDateTime>
#include <QString>

// Dates written with Unicode date patterns ("yyyy", "MMMM", "EEEE", "hh", "a"), in the
// fixed locale en_US_POSIX (English names, Western digits) and ICU's current default
// time zone.
//
// Making an ICU formatter is costly and one must not be shared between threads, so each
// thread keeps its own formatters, keyed by pattern and zone: a formatter keeps the zone
// it was made with, and a change of the default zone must not reuse it.
namespace DateText {

// Empty text for an invalid date.
QString format(const QDateTime &date, const QString &pattern);
// `milliseconds` since 1970-01-01 00:00 UTC.
QString formatMilliseconds(double milliseconds, const QString &pattern);

// The date with the medium date style and the medium time style of `locale` (an ICU
// locale name such as "en_US"), in the zone `zoneId` (an ICU zone identifier such as
// "UTC" or "Europe/Paris"): "Dec 16, 2026, 10:33:12 AM" in en_US, with ICU's narrow
// no-break space before the day period. Empty text for an invalid date. Formatters are
// kept per thread, keyed by locale and zone.
QString mediumDateTime(const QDateTime &date, const QString &locale, const QString &zoneId);

// The ICU identifier of the current default zone ("Europe/Paris").
QString currentZoneId();

} // namespace DateText
