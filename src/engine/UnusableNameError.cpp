/*
 * Builds the sentence for a rejected name: a shared opening that quotes the current name, then an
 * ending chosen by the problem. Only the hidden case quotes the proposed name too.
 */
#include "engine/UnusableNameError.h"

namespace RenameEngine {

QString UnusableNameError::text() const
{
    const QString head = QStringLiteral("“") + currentName + QStringLiteral("” wasn't renamed: ");
    switch (problem) {
    case UnusableName::blank:
        return head + QStringLiteral("its new name would be blank.");
    case UnusableName::hidden:
        return head + QStringLiteral("“") + proposedName + QStringLiteral("” starts with a dot, which would hide the file.");
    case UnusableName::tooLong:
        break;
    }
    return head + QStringLiteral("its new name would be longer than the system allows.");
}

} // namespace RenameEngine
