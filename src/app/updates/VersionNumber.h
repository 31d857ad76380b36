#pragma once

#include <QString>

// Versions are compared segment by segment as numbers: "1.10" is newer than "1.9", and
// "1.0" equals "1". A segment counts by its leading digits (none count as 0), so "2b"
// compares as 2; numbers of any length compare correctly.
namespace VersionNumber {

// Negative when a is older than b, 0 when equal, positive when newer.
int compare(const QString &a, const QString &b);

} // namespace VersionNumber
