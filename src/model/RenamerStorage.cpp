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

std::atomic<bool> seeded = false;

// Text keys under canonical equivalence.
QString key(const QString &text) { return Text::nfc(text); }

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
    RenameAction action = RenameAction::makeAction(RenameActionType::customFormat);
    action.format = {FormatToken::metadata(AINaming::tokenName())};
    return {QStringLiteral("Smart Rename"), Uuid::newString(), {action}};
}

bool registerSeedIfAbsent(const QVariantList &renamers, PreferencesStore &store)
{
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
        if (uuid.typeId() != QMetaType::QString || uuid.toString().isEmpty()) {
            dictionary.insert(QStringLiteral("UUID"), Uuid::newString());
            element = dictionary;
        }
    }
    const bool smartRename = AINaming::isAvailable();
    if (smartRename)
        list->append(renamerDictionary(smartRenameRenamer()));
    if (!registerSeedIfAbsent(*list, store))
        return Seeding::nothing;
    if (store.isStandardStore())
        setDidSeedDefaults(true);
    return smartRename ? Seeding::withSmartRename : Seeding::withoutSmartRename;
}

void keepAside(PreferencesStore &store, const QString &key, const QVariant &value)
{
    const QString base = key + QStringLiteral(".unreadable");
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? base : base + QStringLiteral(" %1").arg(n);
        if (!store.contains(candidate)) {
            store.setValue(candidate, value);
            return;
        }
        if (store.value(candidate) == value)
            return;
    }
}

QList<RenameSequence> loadRenamers(PreferencesStore &store)
{
    const QVariant stored = store.value(renamersKey);
    bool dropped = false;
    QList<RenameSequence> renamers;
    if (const auto dictionaries = dictionaryList(stored)) {
        renamers.reserve(dictionaries->size());
        for (const QVariant &dictionary : *dictionaries)
            renamers.append(renamerFromDictionary(dictionary.toMap(), &dropped));
    } else {
        dropped = stored.isValid();
    }
    if (dropped)
        keepAside(store, renamersKey, stored);

    const QVariant storedOrder = store.value(orderKey);
    const auto order = listOf(storedOrder, QMetaType::QString);
    if (!order && storedOrder.isValid())
        keepAside(store, orderKey, storedOrder);

    const QList<RenameSequence> ordered = orderedByUUIDOrder(renamers, order ? stringList(*order) : QStringList());
    const QList<RenameSequence> repaired = ensuringUniqueUUIDs(ordered);
    if (repaired != ordered)
        saveRenamers(repaired, store);
    return repaired;
}

void saveRenamers(const QList<RenameSequence> &renamers, PreferencesStore &store)
{
    QVariantList dictionaries;
    QVariantList order;
    dictionaries.reserve(renamers.size());
    order.reserve(renamers.size());
    for (const RenameSequence &renamer : renamers) {
        dictionaries.append(renamerDictionary(renamer));
        order.append(renamer.uuid);
    }
    const PreferencesStore::Batch batch(store); // the renamers and their order in one write
    store.setValue(renamersKey, dictionaries);
    store.setValue(orderKey, order);
}

QList<RenameSequence> orderedByUUIDOrder(const QList<RenameSequence> &renamers, const QStringList &order)
{
    if (order.isEmpty())
        return renamers;
    QHash<QString, qsizetype> positions;
    for (qsizetype i = 0; i < order.size(); ++i) {
        // The first occurrence counts.
        if (!positions.contains(key(order[i])))
            positions.insert(key(order[i]), i);
    }
    constexpr qsizetype none = std::numeric_limits<qsizetype>::max();
    QList<std::pair<qsizetype, qsizetype>> keys; // (position, stored index)
    keys.reserve(renamers.size());
    for (qsizetype i = 0; i < renamers.size(); ++i)
        keys.append({positions.value(key(renamers[i].uuid), none), i});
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
    return {{QStringLiteral("type"), QStringLiteral("folder")},
            {QStringLiteral("id"), node.id},
            {QStringLiteral("name"), node.name},
            {QStringLiteral("renamers"), QVariantList(node.renamerIDs.cbegin(), node.renamerIDs.cend())}};
}

RenamerLayout loadLayout(PreferencesStore &store)
{
    const QVariant stored = store.value(layoutKey);
    RenamerLayout layout;
    bool dropped = false;
    if (const auto dictionaries = dictionaryList(stored)) {
        for (const QVariant &element : *dictionaries) {
            const QVariantMap dictionary = element.toMap();
            const auto node = layoutNodeFromDictionary(dictionary);
            if (!node) {
                dropped = true;
                continue;
            }
            // A folder whose fields were replaced by fallbacks also lost something.
            if (node->isFolder() && layoutNodeDictionary(*node) != dictionary)
                dropped = true;
            layout.append(*node);
        }
    } else {
        dropped = stored.isValid();
    }
    if (dropped)
        keepAside(store, layoutKey, stored);
    return layout;
}

void saveLayout(const RenamerLayout &layout, PreferencesStore &store)
{
    QVariantList nodes;
    nodes.reserve(layout.size());
    for (const RenamerLayoutNode &node : layout)
        nodes.append(layoutNodeDictionary(node));
    store.setValue(layoutKey, nodes);
}

RenamerLayout reconcileLayout(const RenamerLayout &layout, const QList<RenameSequence> &renamers)
{
    QSet<QString> known;
    for (const RenameSequence &renamer : renamers)
        known.insert(key(renamer.uuid));
    QSet<QString> placed;
    const auto place = [&](const QString &id) {
        const QString k = key(id);
        if (!known.contains(k) || placed.contains(k))
            return false;
        placed.insert(k);
        return true;
    };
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
    for (qint64 n = 2;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!taken.contains(Text::caseInsensitiveKey(candidate)))
            return candidate;
    }
}

} // namespace LegacyStore
