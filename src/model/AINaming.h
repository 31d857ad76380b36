#pragma once

#include <QString>

// Naming files by their content with a local language model. No such model is wired in
// yet, so it is never available and seeding adds no renamer that asks for generated names.
namespace AINaming {

bool isAvailable();

// The field name of the name that the on-device model generates for a file. Every part
// that builds, shows or resolves that field uses this one text.
inline QString tokenName() { return QStringLiteral("AI Name"); }

} // namespace AINaming
