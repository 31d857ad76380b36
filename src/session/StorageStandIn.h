#pragma once

// TEMPORARY STAND-IN, to be deleted when the renamer storage lands on this branch.
//
// The controller is written against the storage functions below; until the real ones
// exist this file gives them with the same names and parameters so the controller builds
// and its tests run. uniqueName and reconcileLayout follow the real rules; the save and
// load functions keep only names and identities and ignore actions, and seeding writes
// nothing. Nothing here is meant to survive: the real definitions will clash with these
// at link time, which is the reminder to remove this pair of files.

#include "model/RenameSequence.h"
#include "model/RenamerLayoutNode.h"

#include <optional>

class PreferencesStore;

namespace LegacyStore {

struct PortableRenamer
{
    RenameSequence sequence;
    std::optional<QString> folder;
};

QString uniqueName(const QString &base, const QStringList &existingNames);
RenamerLayout reconcileLayout(const RenamerLayout &layout, const QList<RenameSequence> &renamers);

void seedDefaultRenamers(PreferencesStore &store);
QList<RenameSequence> loadRenamers(PreferencesStore &store);
RenamerLayout loadLayout(PreferencesStore &store);
void saveRenamers(const QList<RenameSequence> &renamers, PreferencesStore &store);
void saveLayout(const RenamerLayout &layout, PreferencesStore &store);

} // namespace LegacyStore
