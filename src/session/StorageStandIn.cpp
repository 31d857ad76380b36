// TEMPORARY STAND-IN: see StorageStandIn.h.
#include "session/StorageStandIn.h"

#include "platform/PreferencesStore.h"
#include "platform/Text.h"

#include <QSet>
#include <QVariantList>
#include <QVariantMap>

namespace LegacyStore {

// Names are compared in lower case and in NFC, so spellings that differ only in case or in
// composed accents count as the same name. A free `base` comes back unchanged; otherwise the first
// free number from 2 is appended. With "photos" and "Photos 2" taken, "Photos" gives "Photos 3".
QString uniqueName(const QString &base, const QStringList &existingNames)
{
    QSet<QString> taken;
    for (const QString &name : existingNames)
        taken.insert(Text::nfc(Text::lower(name)));
    if (!taken.contains(Text::nfc(Text::lower(base))))
        return base;
    for (qint64 n = 2;; ++n) {
        const QString candidate = base + u' ' + QString::number(n);
        if (!taken.contains(Text::nfc(Text::lower(candidate))))
            return candidate;
    }
}

// Makes the layout name the renamers that exist: the first pass copies the layout without unknown
// or repeated ids, the second appends what was not placed. With renamers a, b, c, the layout
// [folder(a, x), a, b] becomes [folder(a), b, c]: x is unknown, the second a is a repeat, and c
// was missing.
RenamerLayout reconcileLayout(const RenamerLayout &layout, const QList<RenameSequence> &renamers)
{
    QSet<QString> known;
    for (const RenameSequence &r : renamers)
        known.insert(Text::nfc(r.uuid));
    QSet<QString> placed;
    RenamerLayout result;
    for (const RenamerLayoutNode &node : layout) {
        if (node.isFolder()) {
            QStringList kept;
            for (const QString &id : node.renamerIDs) {
                const QString key = Text::nfc(id);
                // `placed` is shared by folders and the top level, so the first place in layout
                // order wins. Keys are NFC, but the id is kept in the layout's own spelling.
                if (known.contains(key) && !placed.contains(key)) {
                    placed.insert(key);
                    kept.append(id);
                }
            }
            // A folder stays even when none of its renamers is left.
            result.append(RenamerLayoutNode::folder(node.id, node.name, kept));
        } else {
            const QString key = Text::nfc(node.id);
            if (known.contains(key) && !placed.contains(key)) {
                placed.insert(key);
                result.append(node);
            }
        }
    }
    // Renamers the layout did not mention go to the end of the top level, in the order of
    // `renamers`, so none disappears from view.
    for (const RenameSequence &r : renamers) {
        if (!placed.contains(Text::nfc(r.uuid)))
            result.append(RenamerLayoutNode::renamer(r.uuid));
    }
    return result;
}

void seedDefaultRenamers(PreferencesStore &) {}

// A missing key or a value that is no list gives an empty result. The order is that of the stored
// list itself; "RenamerUUIDOrder" is not read here.
QList<RenameSequence> loadRenamers(PreferencesStore &store)
{
    QList<RenameSequence> result;
    for (const QVariant &entry : store.value(QStringLiteral("RenameActionsSeq")).toList()) {
        const QVariantMap map = entry.toMap();
        result.append({map.value(QStringLiteral("Name")).toString(), map.value(QStringLiteral("UUID")).toString(), {}});
    }
    return result;
}

// Entries whose type is neither "folder" nor "renamer" are skipped. Ids are not compared with the
// stored renamers here; reconcileLayout does that.
RenamerLayout loadLayout(PreferencesStore &store)
{
    RenamerLayout result;
    for (const QVariant &entry : store.value(QStringLiteral("RenamerLayout")).toList()) {
        const QVariantMap map = entry.toMap();
        const QString type = map.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("folder"))
            result.append(RenamerLayoutNode::folder(map.value(QStringLiteral("id")).toString(),
                                                    map.value(QStringLiteral("name")).toString(),
                                                    map.value(QStringLiteral("renamers")).toStringList()));
        else if (type == QLatin1String("renamer"))
            result.append(RenamerLayoutNode::renamer(map.value(QStringLiteral("id")).toString()));
    }
    return result;
}

void saveRenamers(const QList<RenameSequence> &renamers, PreferencesStore &store)
{
    QVariantList list;
    // The UUIDs alone, in the same order as `list`; both are filled in one loop so that the two
    // stored values agree.
    QVariantList order;
    for (const RenameSequence &r : renamers) {
        list.append(QVariantMap{{QStringLiteral("Name"), r.name}, {QStringLiteral("UUID"), r.uuid}});
        order.append(r.uuid);
    }
    store.setValue(QStringLiteral("RenameActionsSeq"), list);
    store.setValue(QStringLiteral("RenamerUUIDOrder"), order);
}

// The keys and the two type words must stay the same as those loadLayout reads, or the entries are
// dropped on the next load.
void saveLayout(const RenamerLayout &layout, PreferencesStore &store)
{
    QVariantList list;
    for (const RenamerLayoutNode &node : layout) {
        if (node.isFolder())
            list.append(QVariantMap{{QStringLiteral("type"), QStringLiteral("folder")},
                                    {QStringLiteral("id"), node.id},
                                    {QStringLiteral("name"), node.name},
                                    {QStringLiteral("renamers"), node.renamerIDs}});
        else
            list.append(QVariantMap{{QStringLiteral("type"), QStringLiteral("renamer")}, {QStringLiteral("id"), node.id}});
    }
    store.setValue(QStringLiteral("RenamerLayout"), list);
}

} // namespace LegacyStore
