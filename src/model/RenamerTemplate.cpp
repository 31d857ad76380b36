#include "model/RenamerTemplate.h"

#include "platform/Uuid.h"

RenameSequence RenamerTemplate::makeRenamer(const RenamerTemplate &renamerTemplate)
{
    return {renamerTemplate.name, Uuid::newString(),
            renamerTemplate.buildActions ? renamerTemplate.buildActions() : QList<RenameAction>()};
}
