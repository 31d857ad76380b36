#pragma once

#include "engine/RenameRow.h"

// A row as the preview would give it for a file in /tmp, named by hand: the states to
// show are set on it by the test.
inline RenameRow craftedRow(const QString &oldName, const QString &newName)
{
    RenameRow row;
    row.id = QUuid::createUuid();
    row.oldName = oldName;
    row.newName = newName;
    row.proposedName = newName;
    row.url = QUrl::fromLocalFile(QStringLiteral("/tmp/") + oldName);
    return row;
}
