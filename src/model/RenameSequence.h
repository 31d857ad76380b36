#pragma once

#include "model/RenameAction.h"

#include <QList>
#include <QString>

// A renamer: an ordered list of actions with a name and a stored identity.
struct RenameSequence
{
    QString name;
    QString uuid;
    QList<RenameAction> actions;

    // The identity for lists.
    const QString &id() const { return uuid; }

    // True when any action has `sequenceSharedByName` set.
    bool sharesSequenceByName() const;
    // True when the format of any action holds the field "Sequence" (exact spelling).
    bool usesSequenceToken() const;

    bool operator==(const RenameSequence &other) const;
};
