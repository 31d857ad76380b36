#pragma once

#include "model/RenameAction.h"
#include "model/RenameSequence.h"

#include <QList>
#include <QString>

#include <functional>

// A ready-made renamer of the template gallery.
struct RenamerTemplate
{
    QString name;
    // Builds fresh actions, each with a new id, on every call.
    std::function<QList<RenameAction>()> buildActions;

    // A new renamer with the template's name, a new identity and freshly built actions.
    static RenameSequence makeRenamer(const RenamerTemplate &renamerTemplate);
};
