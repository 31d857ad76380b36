#pragma once

#include <QString>

namespace AINaming {

// The field name of the name that the on-device model generates for a file. Every part
// that builds, shows or resolves that field uses this one text.
inline QString tokenName() { return QStringLiteral("AI Name"); }

} // namespace AINaming
