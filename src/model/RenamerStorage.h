#pragma once

#include "model/RenameSequence.h"
#include "model/RenamerLayoutNode.h"
#include "model/RenamerLibrary.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

class PreferencesStore;

// The user's renamers, their order and the sidebar layout in the preferences; the default
// renamers of a first run; unique names for new renamers and folders. Every operation
// works on the store it is given.
//
// Stored lists are outside input: when reading one had to drop or replace something (an
// element of the wrong type at any level, an unreadable format), the original value is
// first kept under "<key>.unreadable" (then "<key>.unreadable 2", ...; an earlier kept
// value is never overwritten), so that the next save loses nothing.
namespace LegacyStore {

inline const QString renamersKey = QStringLiteral("RenameActionsSeq");
inline const QString orderKey = QStringLiteral("RenamerUUIDOrder");
inline const QString layoutKey = QStringLiteral("RenamerLayout");

// The default renamers shipped with the program: a property list whose
// "RenameActionsSeq" holds renamer dictionaries.
QByteArray appSettingsResource();

// What seeding did.
enum class Seeding {
    // The store held renamers already, or the settings hold none.
    nothing,
    // The defaults, without Smart Rename: no model answered.
    withoutSmartRename,
    withSmartRename,
};
// Seeds the default renamers into a store that holds no renamer list yet (an empty list
// counts as one), Smart Rename among them when a model answers. Sets didSeedDefaults
// only for the standard store.
Seeding seedDefaultRenamers(PreferencesStore &store, const QByteArray &appSettings = appSettingsResource());
// The renamer dictionaries under "RenameActionsSeq" of the settings, or nothing.
std::optional<QVariantList> readBundledRenamers(const QByteArray &appSettings);
// "Smart Rename": one custom format made of the generated-name field.
RenameSequence smartRenameRenamer();
// Writes the list under "RenameActionsSeq" when that key holds nothing; whether it wrote.
bool registerSeedIfAbsent(const QVariantList &renamers, PreferencesStore &store);

// Whether this process seeded the defaults into the standard store.
bool didSeedDefaults();
void setDidSeedDefaults(bool value);

// The renamers in stored order with identities repaired; saved again after a repair.
QList<RenameSequence> loadRenamers(PreferencesStore &store);
void saveRenamers(const QList<RenameSequence> &renamers, PreferencesStore &store);
QList<RenameSequence> orderedByUUIDOrder(const QList<RenameSequence> &renamers, const QStringList &order);
// Every empty or repeated identity replaced by a new one.
QList<RenameSequence> ensuringUniqueUUIDs(const QList<RenameSequence> &renamers);

RenamerLayout loadLayout(PreferencesStore &store);

// The library that stored values hold, read as loadRenamers and loadLayout read the store
// (renamers in their order with identities repaired, the layout as stored), without
// keeping anything aside: the lists that lost something on the way are named in
// `unreadableKeys`, so that the caller can keep their values. `values` needs to hold only
// the three keys.
RenamerLibrary libraryFromValues(const QVariantMap &values, QStringList *unreadableKeys = nullptr);
// The three values of a library, as saveRenamers and saveLayout write them, with each
// renamer's dictionary made by `dictionary` (a cache may stand in for renamerDictionary).
QVariantMap libraryValues(const RenamerLibrary &library,
                          const std::function<QVariantMap(const RenameSequence &)> &dictionary);
std::optional<RenamerLayoutNode> layoutNodeFromDictionary(const QVariantMap &dictionary);
QVariantMap layoutNodeDictionary(const RenamerLayoutNode &node);
void saveLayout(const RenamerLayout &layout, PreferencesStore &store);
// A layout in which every renamer occurs exactly once: the first place wins, unknown
// identities go, empty folders stay, unplaced renamers follow at the top level.
RenamerLayout reconcileLayout(const RenamerLayout &layout, const QList<RenameSequence> &renamers);

// `base`, or `base` followed by " 2", " 3", ... : the first that no existing name equals
// when both are lower-cased (canonical equivalence).
QString uniqueName(const QString &base, const QStringList &existing);

// Keeps `value` under the first free "<key>.unreadable" key, unless an equal value is
// already kept there.
void keepAside(PreferencesStore &store, const QString &key, const QVariant &value);
// The key keepAside would keep `value` under among `values`, or nothing when an equal
// value is kept already.
std::optional<QString> keepAsideKey(const QVariantMap &values, const QString &key, const QVariant &value);

} // namespace LegacyStore
