#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// EXIF date texts ("yyyy:MM:dd HH:mm:ss") in the current time zone, parsed strictly: a
// date that does not exist ("2021:02:30", "0000:00:00 00:00:00") or trailing text gives
// none. Thread-safe.
namespace ExifDate {

std::optional<QDateTime> parse(const QString &text);

} // namespace ExifDate
