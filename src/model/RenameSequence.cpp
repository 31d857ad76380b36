/*
 * Answers questions about a renamer by scanning its actions up to the first match, so an empty
 * action list gives false, and compares renamers by name, uuid and actions in order.
 */
#include "model/RenameSequence.h"

#include "platform/Text.h"

bool RenameSequence::sharesSequenceByName() const
{
    for (const RenameAction &action : actions) {
        if (action.sequenceSharedByName)
            return true;
    }
    return false;
}

bool RenameSequence::usesSequenceToken() const
{
    for (const RenameAction &action : actions) {
        for (const FormatToken &token : action.format) {
            // A literal whose text reads Sequence does not count; only a metadata token does.
            if (token.isMetadata() && Text::canonicallyEqual(token.text, QStringLiteral("Sequence")))
                return true;
        }
    }
    return false;
}

bool RenameSequence::operator==(const RenameSequence &other) const
{
    return Text::canonicallyEqual(name, other.name) && Text::canonicallyEqual(uuid, other.uuid)
        && actions == other.actions;
}
