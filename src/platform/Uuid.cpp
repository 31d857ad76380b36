/*
 * Gives identities one text form, so equal ones match as strings.
 */
#include "platform/Uuid.h"

namespace Uuid {

QString newString()
{
    return toString(QUuid::createUuid());
}

QString toString(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace Uuid
