/*
 * Converts the renamer list, its order and the sidebar layout to plain variant values and back,
 * and reads, repairs, seeds and writes them in a PreferencesStore. Renamers are read in three
 * steps: the dictionaries, then the stored order, then unique identities; the layout is read on
 * its own and matched with the renamers only in reconcileLayout. The readers report loss through
 * bool flags: the load functions then keep the original value aside in the store, while
 * libraryFromValues only names the key. Identities are compared through key(), so canonically
 * equivalent spellings count as one.
 */
#include "model/RenamerStorage.h"

#include "model/AINaming.h"
#include "model/RenamerDictionary.h"
#include "platform/Plist.h"
#include "platform/PreferencesStore.h"
#include "platform/Text.h"
#include "platform/Uuid.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <limits>

namespace LegacyStore {

namespace {

// One flag for the whole process, atomic so that threads can read and set it without a lock.
std::atomic<bool> seeded = false;

// Text keys under canonical equivalence.
QString key(const QString &text) { return Text::nfc(text); }

// Callers get the list through listOf with the QString type first, because toString silently turns
// a value it can't convert into an empty string.
QStringList stringList(const QVariantList &list)
{
    QStringList strings;
    strings.reserve(list.size());
    for (const QVariant &value : list)
        strings.append(value.toString());
    return strings;
}

} // namespace

bool didSeedDefaults() { return seeded.load(); }
void setDidSeedDefaults(bool value) { seeded.store(value); }

std::optional<QVariantList> readBundledRenamers(const QByteArray &appSettings)
{
    const auto root = Plist::read(appSettings);
    if (!root || root->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return dictionaryList(root->toMap().value(renamersKey));
}

RenameSequence smartRenameRenamer()
{
    // Each call makes a new identity, so two results are distinct renamers although name and
    // format agree.
    RenameAction action = RenameAction::makeAction(RenameActionType::customFormat);
    action.format = {FormatToken::metadata(AINaming::tokenName())};
    return {QStringLiteral("Smart Rename"), Uuid::newString(), {action}};
}

bool registerSeedIfAbsent(const QVariantList &renamers, PreferencesStore &store)
{
    // Presence of the key decides, not its content: someone who deleted every renamer doesn't get
    // the defaults back.
    if (store.contains(renamersKey))
        return false;
    store.setValue(renamersKey, renamers);
    return true;
}

Seeding seedDefaultRenamers(PreferencesStore &store, const QByteArray &appSettings)
{
    auto list = readBundledRenamers(appSettings);
    if (!list)
        return Seeding::nothing;
    for (QVariant &element : *list) {
        QVariantMap dictionary = element.toMap();
        const QVariant uuid = dictionary.value(QStringLiteral("UUID"));
        // A missing key gives an invalid variant, whose type is not QString, so the first test
        // catches it along with wrong types. Repeated identities pass here and are replaced when
        // loadRenamers reads the list.
        if (uuid.typeId() != QMetaType::QString || uuid.toString().isEmpty()) {
            dictionary.insert(QStringLiteral("UUID"), Uuid::newString());
            // toMap returned a copy, so the changed dictionary has to be put back into the list.
            element = dictionary;
        }
    }
    const bool smartRename = AINaming::isAvailable();
    if (smartRename)
        list->append(renamerDictionary(smartRenameRenamer()));
    if (!registerSeedIfAbsent(*list, store))
        return Seeding::nothing;
    // Set only after the write, so a store that already had a list leaves the flag as it was.
    if (store.isStandardStore())
        setDidSeedDefaults(true);
    // Uses the answer obtained above instead of asking again, so the result matches what was
    // written.
    return smartRename ? Seeding::withSmartRename : Seeding::withoutSmartRename;
}

namespace {

// The candidates keepAside tries, in order: "<key>.unreadable", "<key>.unreadable 2", ...
template<typename Holds, typename Value>
std::optional<QString> freeAsideKey(const QString &key, const QVariant &value, Holds holds, Value valueOf)
{
    // The lookups come in as callables so that one search serves both a store and a plain map.
    // With A under "K.unreadable" and B under "K.unreadable 2", keeping B again gives nothing,
    // while C gets "K.unreadable 3".
    const QString base = key + QStringLiteral(".unreadable");
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? base : base + QStringLiteral(" %1").arg(n);
        if (!holds(candidate))
            return candidate;
        if (valueOf(candidate) == value)
            return std::nullopt;
    }
}

// The stored renamers in their order, identities not yet repaired.
QList<RenameSequence> storedRenamers(const QVariant &stored, const QVariant &storedOrder, bool *renamersDropped,
                                     bool *orderDropped)
{
    // The flags are only ever set to true here, so callers must start them at false. They are
    // separate so that an unreadable order doesn't put the renamers aside too. An absent value is
    // invalid and counts as an empty library, not as a loss.
    QList<RenameSequence> renamers;
    if (const auto dictionaries = dictionaryList(stored)) {
        renamers.reserve(dictionaries->size());
        for (const QVariant &dictionary : *dictionaries)
            renamers.append(renamerFromDictionary(dictionary.toMap(), renamersDropped));
    } else if (stored.isValid()) {
        *renamersDropped = true;
    }
    const auto order = listOf(storedOrder, QMetaType::QString);
    if (!order && storedOrder.isValid())
        *orderDropped = true;
    // Without a readable order the list passed is empty, which leaves the renamers as stored.
    return orderedByUUIDOrder(renamers, order ? stringList(*order) : QStringList());
}

RenamerLayout storedLayout(const QVariant &stored, bool *dropped)
{
    RenamerLayout layout;
    if (const auto dictionaries = dictionaryList(stored)) {
        for (const QVariant &element : *dictionaries) {
            const QVariantMap dictionary = element.toMap();
            const auto node = layoutNodeFromDictionary(dictionary);
            if (!node) {
                *dropped = true;
                continue;
            }
            // A folder whose fields were replaced by fallbacks also lost something.
            if (node->isFolder() && layoutNodeDictionary(*node) != dictionary)
                *dropped = true;
            // A flagged folder is still added: one without a name arrives as "Folder" with its
            // renamers, and only the flag tells that the stored value differed.
            layout.append(*node);
        }
    } else if (stored.isValid()) {
        *dropped = true;
    }
    return layout;
}

} // namespace

void keepAside(PreferencesStore &store, const QString &key, const QVariant &value)
{
    const auto candidate = freeAsideKey(
        key, value, [&](const QString &k) { return store.contains(k); }, [&](const QString &k) { return store.value(k); });
    // No candidate means an equal value is kept already, so loading the same damaged value again
    // and again doesn't pile up copies.
    if (candidate)
        store.setValue(*candidate, value);
}

std::optional<QString> keepAsideKey(const QVariantMap &values, const QString &key, const QVariant &value)
{
    // Only looks the key up; nothing is written, and storing the value is left to the caller.
    return freeAsideKey(
        key, value, [&](const QString &k) { return values.contains(k); }, [&](const QString &k) { return values.value(k); });
}

QList<RenameSequence> loadRenamers(PreferencesStore &store)
{
    const QVariant stored = store.value(renamersKey);
    const QVariant storedOrder = store.value(orderKey);
    bool renamersDropped = false;
    bool orderDropped = false;
    const QList<RenameSequence> ordered = storedRenamers(stored, storedOrder, &renamersDropped, &orderDropped);
    // The originals go aside before the repair below can save, because saveRenamers overwrites
    // both keys.
    if (renamersDropped)
        keepAside(store, renamersKey, stored);
    if (orderDropped)
        keepAside(store, orderKey, storedOrder);

    const QList<RenameSequence> repaired = ensuringUniqueUUIDs(ordered);
    // Saved so that the new identities are the same at the next load; otherwise each load would
    // make others, and layout entries could not refer to them. A load that merely dropped or
    // reordered something is not written back.
    if (repaired != ordered)
        saveRenamers(repaired, store);
    return repaired;
}

RenamerLibrary libraryFromValues(const QVariantMap &values, QStringList *unreadableKeys)
{
    bool renamersDropped = false;
    bool orderDropped = false;
    bool layoutDropped = false;
    RenamerLibrary library;
    // Repaired identities live only in the result: reading the same values twice gives an empty
    // identity two different replacements.
    library.renamers = ensuringUniqueUUIDs(
        storedRenamers(values.value(renamersKey), values.value(orderKey), &renamersDropped, &orderDropped));
    library.layout = storedLayout(values.value(layoutKey), &layoutDropped);
    if (unreadableKeys) {
        if (renamersDropped)
            unreadableKeys->append(renamersKey);
        if (orderDropped)
            unreadableKeys->append(orderKey);
        if (layoutDropped)
            unreadableKeys->append(layoutKey);
    }
    return library;
}

QVariantMap libraryValues(const RenamerLibrary &library, const std::function<QVariantMap(const RenameSequence &)> &dictionary)
{
    // The order list follows the dictionaries one to one, so reading the values back gives the
    // same sequence. `dictionary` must hold a function as soon as there is a renamer, since
    // calling an empty std::function throws.
    QVariantList dictionaries;
    QVariantList order;
    dictionaries.reserve(library.renamers.size());
    order.reserve(library.renamers.size());
    for (const RenameSequence &renamer : library.renamers) {
        dictionaries.append(dictionary(renamer));
        order.append(renamer.uuid);
    }
    QVariantList nodes;
    nodes.reserve(library.layout.size());
    for (const RenamerLayoutNode &node : library.layout)
        nodes.append(layoutNodeDictionary(node));
    return {{renamersKey, dictionaries}, {orderKey, order}, {layoutKey, nodes}};
}

void saveRenamers(const QList<RenameSequence> &renamers, PreferencesStore &store)
{
    // The empty layout only fills the struct: its value is not stored, so the sidebar in the store
    // stays as it is.
    const QVariantMap values = libraryValues({renamers, {}}, renamerDictionary);
    const PreferencesStore::Batch batch(store); // the renamers and their order in one write
    store.setValue(renamersKey, values.value(renamersKey));
    store.setValue(orderKey, values.value(orderKey));
}

QList<RenameSequence> orderedByUUIDOrder(const QList<RenameSequence> &renamers, const QStringList &order)
{
    if (order.isEmpty())
        return renamers;
    // For renamers A, B, C and the order C, A the positions are C 0 and A 1. The sort keys become
    // (1, 0), (none, 1), (0, 2), and the result is C, A, B. An identity in the order that no
    // renamer has changes nothing.
    QHash<QString, qsizetype> positions;
    for (qsizetype i = 0; i < order.size(); ++i) {
        // The first occurrence counts.
        if (!positions.contains(key(order[i])))
            positions.insert(key(order[i]), i);
    }
    // The largest value, so renamers missing from the order sort after the listed ones.
    constexpr qsizetype none = std::numeric_limits<qsizetype>::max();
    QList<std::pair<qsizetype, qsizetype>> keys; // (position, stored index)
    keys.reserve(renamers.size());
    for (qsizetype i = 0; i < renamers.size(); ++i)
        keys.append({positions.value(key(renamers[i].uuid), none), i});
    // Only positions are compared; stability keeps the stored order among unlisted renamers and
    // among those sharing an identity.
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<RenameSequence> result;
    result.reserve(renamers.size());
    for (const auto &[position, index] : keys)
        result.append(renamers[index]);
    return result;
}

QList<RenameSequence> ensuringUniqueUUIDs(const QList<RenameSequence> &renamers)
{
    QSet<QString> seen;
    QList<RenameSequence> result = renamers;
    for (RenameSequence &renamer : result) {
        // The first holder keeps its identity, so references to it still hold: "a", "", "a"
        // becomes "a", new, new.
        if (renamer.uuid.isEmpty() || seen.contains(key(renamer.uuid)))
            renamer.uuid = Uuid::newString();
        seen.insert(key(renamer.uuid));
    }
    return result;
}

std::optional<RenamerLayoutNode> layoutNodeFromDictionary(const QVariantMap &dictionary)
{
    const QVariant type = dictionary.value(QStringLiteral("type"));
    const QVariant id = dictionary.value(QStringLiteral("id"));
    if (type.typeId() != QMetaType::QString)
        return std::nullopt;
    if (type.toString() == QLatin1String("renamer")) {
        // A renamer entry is nothing but its reference, so it is refused without a string
        // identity. A folder is accepted with fallbacks, since its other fields may still be
        // readable.
        if (id.typeId() != QMetaType::QString)
            return std::nullopt;
        return RenamerLayoutNode::renamer(id.toString());
    }
    if (type.toString() != QLatin1String("folder"))
        return std::nullopt;
    const QVariant name = dictionary.value(QStringLiteral("name"));
    const auto ids = listOf(dictionary.value(QStringLiteral("renamers")), QMetaType::QString);
    return RenamerLayoutNode::folder(id.typeId() == QMetaType::QString ? id.toString() : Uuid::newString(),
                                     name.typeId() == QMetaType::QString ? name.toString() : QStringLiteral("Folder"),
                                     ids ? stringList(*ids) : QStringList());
}

QVariantMap layoutNodeDictionary(const RenamerLayoutNode &node)
{
    if (node.isRenamer())
        return {{QStringLiteral("type"), QStringLiteral("renamer")}, {QStringLiteral("id"), node.id}};
    // These keys must match the ones layoutNodeFromDictionary reads: storedLayout compares both
    // maps to notice fallbacks, so a difference here would flag intact folders.
    return {{QStringLiteral("type"), QStringLiteral("folder")},
            {QStringLiteral("id"), node.id},
            {QStringLiteral("name"), node.name},
            {QStringLiteral("renamers"), QVariantList(node.renamerIDs.cbegin(), node.renamerIDs.cend())}};
}

RenamerLayout loadLayout(PreferencesStore &store)
{
    const QVariant stored = store.value(layoutKey);
    bool dropped = false;
    // The layout is returned as stored, so it may name renamers that no longer exist or leave some
    // out until reconcileLayout runs.
    RenamerLayout layout = storedLayout(stored, &dropped);
    if (dropped)
        keepAside(store, layoutKey, stored);
    return layout;
}

void saveLayout(const RenamerLayout &layout, PreferencesStore &store)
{
    // With no renamers passed, renamerDictionary is never called; it only fills the parameter.
    store.setValue(layoutKey, libraryValues({{}, layout}, renamerDictionary).value(layoutKey));
}

RenamerLayout reconcileLayout(const RenamerLayout &layout, const QList<RenameSequence> &renamers)
{
    QSet<QString> known;
    for (const RenameSequence &renamer : renamers)
        known.insert(key(renamer.uuid));
    QSet<QString> placed;
    // Claims an identity: true just once for each known one, so whoever gets true must add the
    // entry, or that renamer is lost from the layout.
    const auto place = [&](const QString &id) {
        const QString k = key(id);
        if (!known.contains(k) || placed.contains(k))
            return false;
        placed.insert(k);
        return true;
    };
    // With renamers A, B, C and a layout of folder F holding A and X, then A, then B, the result
    // is F holding A, then B, then C: X is unknown, the second A is already placed, and C follows
    // at the end.
    RenamerLayout result;
    for (const RenamerLayoutNode &node : layout) {
        if (node.isFolder()) {
            QStringList kept;
            for (const QString &id : node.renamerIDs) {
                if (place(id))
                    kept.append(id);
            }
            result.append(RenamerLayoutNode::folder(node.id, node.name, kept));
        } else if (place(node.id)) {
            result.append(node);
        }
    }
    // Has to come after the walk over the layout; run earlier, it would claim every renamer for
    // the top level and empty the folders.
    for (const RenameSequence &renamer : renamers) {
        if (place(renamer.uuid))
            result.append(RenamerLayoutNode::renamer(renamer.uuid));
    }
    return result;
}

QString uniqueName(const QString &base, const QStringList &existing)
{
    QSet<QString> taken;
    for (const QString &name : existing)
        taken.insert(Text::caseInsensitiveKey(name));
    if (!taken.contains(Text::caseInsensitiveKey(base)))
        return base;
    // A number already in `base` is not read: if "Trip 2" is taken, the next try is "Trip 2 2".
    // The loop ends because `taken` is finite.
    for (qint64 n = 2;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!taken.contains(Text::caseInsensitiveKey(candidate)))
            return candidate;
    }
}

} // namespace LegacyStore
