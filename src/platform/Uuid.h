#pragma once

#include <QString>
#include <QUuid>

namespace Uuid {

// A new random identity as stored by the program: upper case, hyphenated, no braces.
QString newString();
// The stored text form of an identity.
QString toString(const QUuid &uuid);

} // namespace Uuid
