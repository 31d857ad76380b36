#pragma once

#include "model/RenameAction.h"
#include "session/RenamePreviewViewModel.h"
#include "support/ControllerTestAccess.h"

#include <QStringList>

// Renamers named after their identities, without actions.
inline QList<RenameSequence> renamersNamed(const QStringList &ids)
{
    QList<RenameSequence> result;
    for (const QString &id : ids)
        result.append({id, id, {}});
    return result;
}

// The tree as text: "F1[a,b] r1" for a folder F1 holding a and b, then renamer r1.
inline QString layoutText(const RenamerLayout &layout)
{
    QStringList parts;
    for (const RenamerLayoutNode &node : layout)
        parts.append(node.isFolder() ? node.name + u'[' + node.renamerIDs.join(u',') + u']' : node.id);
    return parts.join(u' ');
}

// The preferences key the renamers are saved under.
inline const QString storedRenamersKey = QStringLiteral("RenameActionsSeq");

// A new find-and-replace action looking for `find`.
inline RenameAction findAndReplace(const QString &find)
{
    RenameAction action = RenameAction::makeAction(RenameActionType::replace);
    action.find = find;
    return action;
}
