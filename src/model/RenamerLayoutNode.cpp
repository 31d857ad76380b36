/*
 * Compares two sidebar entries by kind and canonical id, and folders also by name and by their
 * renamer ids in order.
 */
#include "model/RenamerLayoutNode.h"

#include "platform/Text.h"

bool RenamerLayoutNode::operator==(const RenamerLayoutNode &other) const
{
    if (kind != other.kind || !Text::canonicallyEqual(id, other.id))
        return false;
    if (kind == Kind::renamer)
        return true;
    // Equal sizes are required before the loop indexes both lists.
    if (!Text::canonicallyEqual(name, other.name) || renamerIDs.size() != other.renamerIDs.size())
        return false;
    for (qsizetype i = 0; i < renamerIDs.size(); ++i) {
        if (!Text::canonicallyEqual(renamerIDs[i], other.renamerIDs[i]))
            return false;
    }
    return true;
}
