#include "model/RenamerLibrary.h"

#include "model/RenamerStorage.h"
#include "platform/Text.h"

#include <QSet>

#include <algorithm>
#include <list>
#include <optional>

namespace {

using Part = RenamerLibraryChanges::Part;

// Identities compare in composed form, as everywhere else.
QString key(const QString &id) { return Text::nfc(id); }

QString folderToken(const QString &folderKey) { return QStringLiteral("f:") + folderKey; }
QString renamerToken(const QString &renamerKey) { return QStringLiteral("r:") + renamerKey; }
QString tokenOf(const RenamerLayoutNode &node) { return node.isFolder() ? folderToken(key(node.id)) : renamerToken(key(node.id)); }

// A layout as the parts that changes are noted for: the top-level entries in order, each
// folder's renamers and name, and which list holds each renamer. The first place of an
// entry counts, as when a layout is reconciled.
struct LayoutView
{
    QStringList top;                     // tokens
    QHash<QString, QStringList> members; // folder key: renamer keys
    QHash<QString, QString> names;       // folder key: name
    QHash<QString, QString> containerOf; // renamer key: "" at the top level, else the folder's token
};

LayoutView viewOf(const RenamerLayout &layout)
{
    LayoutView view;
    QSet<QString> folders;
    for (const RenamerLayoutNode &node : layout) {
        const QString k = key(node.id);
        if (node.isRenamer()) {
            if (view.containerOf.contains(k))
                continue;
            view.containerOf.insert(k, QString());
            view.top.append(renamerToken(k));
            continue;
        }
        if (folders.contains(k))
            continue;
        folders.insert(k);
        view.top.append(folderToken(k));
        view.names.insert(k, node.name);
        QStringList &members = view.members[k];
        for (const QString &id : node.renamerIDs) {
            const QString rk = key(id);
            if (view.containerOf.contains(rk))
                continue;
            view.containerOf.insert(rk, folderToken(k));
            members.append(rk);
        }
    }
    return view;
}

// The entries that both lists hold and that moved from `before` to `after`: all but a
// longest run of them that kept its order.
QSet<QString> movedAmong(const QStringList &before, const QStringList &after)
{
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < before.size(); ++i)
        position.insert(before[i], i);
    QList<qsizetype> order;
    QStringList common;
    for (const QString &token : after) {
        if (const auto it = position.constFind(token); it != position.cend()) {
            order.append(*it);
            common.append(token);
        }
    }
    // Longest increasing run of positions (patience sorting, with the way back).
    QList<qsizetype> tails;
    QList<qsizetype> previous(order.size(), -1);
    for (qsizetype i = 0; i < order.size(); ++i) {
        const auto at = std::lower_bound(tails.cbegin(), tails.cend(), order[i],
                                         [&](qsizetype tail, qsizetype value) { return order[tail] < value; });
        const qsizetype slot = at - tails.cbegin();
        previous[i] = slot > 0 ? tails[slot - 1] : -1;
        if (slot == tails.size())
            tails.append(i);
        else
            tails[slot] = i;
    }
    QSet<QString> kept;
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous[i])
        kept.insert(common[i]);
    QSet<QString> moved;
    for (const QString &token : common) {
        if (!kept.contains(token))
            moved.insert(token);
    }
    return moved;
}

// Lays into `theirs` the entry that `entryFor` makes, if any, of each element of `mine`
// whose key `at` lacks: after the element before it in `mine`, and after the entries there
// that `isMine` says `mine` lacks (added there; the later save's come last). `at` finds
// each entry of `theirs` by its key, the first place counting, and learns the new ones.
template<typename T, typename Mine, typename KeyOf, typename EntryFor, typename IsMine>
void layOver(std::list<T> &theirs, QHash<QString, typename std::list<T>::iterator> &at, const Mine &mine, KeyOf keyOf,
             EntryFor entryFor, IsMine isMine)
{
    std::optional<typename std::list<T>::iterator> previous;
    for (const auto &element : mine) {
        const QString k = keyOf(element);
        if (const auto found = at.constFind(k); found != at.cend()) {
            previous = *found;
            continue;
        }
        std::optional<T> entry = entryFor(element, k);
        if (!entry)
            continue;
        auto where = previous ? std::next(*previous) : theirs.begin();
        while (where != theirs.end() && !isMine(*where))
            ++where;
        previous = theirs.insert(where, std::move(*entry));
        at.insert(k, *previous);
    }
}

} // namespace

void RenamerLibraryChanges::mark(Part part, const QString &id, quint64 generation)
{
    m_parts[size_t(part)].insert(key(id), generation);
}

bool RenamerLibraryChanges::contains(Part part, const QString &id) const
{
    return m_parts[size_t(part)].contains(key(id));
}

bool RenamerLibraryChanges::isEmpty() const
{
    return std::all_of(m_parts.cbegin(), m_parts.cend(), [](const auto &part) { return part.isEmpty(); });
}

void RenamerLibraryChanges::forgetUpTo(quint64 generation)
{
    for (auto &part : m_parts)
        part.removeIf([generation](const auto &entry) { return entry.value() <= generation; });
}

bool RenamerLibraryChanges::record(const RenamerLibrary &before, const RenamerLibrary &after, quint64 generation)
{
    bool any = false;
    // Keys are composed already; mark() would compose them again.
    const auto note = [&](Part part, const QString &k) {
        m_parts[size_t(part)].insert(k, generation);
        any = true;
    };

    QHash<QString, const RenameSequence *> was;
    for (const RenameSequence &renamer : before.renamers)
        was.insert(key(renamer.uuid), &renamer);
    QSet<QString> is;
    for (const RenameSequence &renamer : after.renamers) {
        const QString k = key(renamer.uuid);
        if (is.contains(k))
            continue;
        is.insert(k);
        const RenameSequence *old = was.value(k);
        if (!old) {
            note(Part::renamer, k);
            continue;
        }
        if (!Text::canonicallyEqual(old->name, renamer.name))
            note(Part::renamerName, k);
        // Shared lists compare at once: only an edited renamer costs a walk of its actions.
        if (old->actions != renamer.actions)
            note(Part::renamerActions, k);
    }
    for (auto it = was.cbegin(); it != was.cend(); ++it) {
        if (!is.contains(it.key()))
            note(Part::renamer, it.key());
    }

    if (before.layout == after.layout)
        return any;
    // A renamer that the tree leaves out (a file without the tree: a first start, an older
    // version's file) stands where the sidebar shows it, after the rest in stored order:
    // that it stands there now is no move of it.
    const RenamerLayout shownBefore = LegacyStore::reconcileLayout(before.layout, before.renamers);
    if (shownBefore == after.layout)
        return any;
    const LayoutView old = viewOf(shownBefore);
    const LayoutView now = viewOf(after.layout);
    for (auto it = now.names.cbegin(); it != now.names.cend(); ++it) {
        if (!old.names.contains(it.key()))
            note(Part::folder, it.key());
        else if (!Text::canonicallyEqual(old.names.value(it.key()), it.value()))
            note(Part::folderName, it.key());
    }
    for (auto it = old.names.cbegin(); it != old.names.cend(); ++it) {
        if (!now.names.contains(it.key()))
            note(Part::folder, it.key());
    }
    for (const QString &token : movedAmong(old.top, now.top))
        note(token.startsWith(u'f') ? Part::folderPlace : Part::renamerPlace, token.mid(2));
    for (auto it = now.containerOf.cbegin(); it != now.containerOf.cend(); ++it) {
        const auto was = old.containerOf.constFind(it.key());
        if (was == old.containerOf.cend() || *was != it.value())
            note(Part::renamerPlace, it.key());
    }
    for (auto it = old.containerOf.cbegin(); it != old.containerOf.cend(); ++it) {
        if (!now.containerOf.contains(it.key()))
            note(Part::renamerPlace, it.key());
    }
    for (auto it = now.members.cbegin(); it != now.members.cend(); ++it) {
        if (const auto was = old.members.constFind(it.key()); was != old.members.cend()) {
            for (const QString &moved : movedAmong(*was, it.value()))
                note(Part::renamerPlace, moved);
        }
    }
    return any;
}

RenamerLibrary overlaid(const RenamerLibrary &theirs, const RenamerLibrary &mine, const RenamerLibraryChanges &changes)
{
    const auto changed = [&](Part part, const QString &k) { return changes.contains(part, k); };
    const auto changedHere = [&](const QString &k) {
        return changed(Part::renamer, k) || changed(Part::renamerName, k) || changed(Part::renamerActions, k);
    };

    // Renamers: theirs, in their order, with my parts laid over them.
    QHash<QString, const RenameSequence *> mineByKey;
    for (const RenameSequence &renamer : mine.renamers)
        mineByKey.insert(key(renamer.uuid), &renamer);
    std::list<RenameSequence> renamers;
    QHash<QString, std::list<RenameSequence>::iterator> renamerAt;
    for (const RenameSequence &their : theirs.renamers) {
        const QString k = key(their.uuid);
        if (renamerAt.contains(k))
            continue;
        const RenameSequence *my = mineByKey.value(k);
        if (!my) {
            // Deleted here; else added there (or never seen here).
            if (!changed(Part::renamer, k))
                renamerAt.insert(k, renamers.insert(renamers.end(), their));
            continue;
        }
        RenameSequence merged = their;
        if (changed(Part::renamerName, k))
            merged.name = my->name;
        if (changed(Part::renamerActions, k))
            merged.actions = my->actions;
        // Equal actions are shared, so that the whole renamer compares at once.
        if (merged.actions == my->actions) {
            merged.actions = my->actions;
            if (merged == *my)
                merged = *my;
        }
        renamerAt.insert(k, renamers.insert(renamers.end(), merged));
    }
    // Mine that they lack: added here, or changed here while deleted there. Each goes after
    // the renamer before it here.
    layOver(
        renamers, renamerAt, mine.renamers, [](const RenameSequence &my) { return key(my.uuid); },
        [&](const RenameSequence &my, const QString &k) {
            return changedHere(k) ? std::optional<RenameSequence>(my) : std::nullopt;
        },
        [&](const RenameSequence &entry) { return mineByKey.contains(key(entry.uuid)); });

    // The tree: theirs, with my folders, names and places laid over it.
    std::list<RenamerLayoutNode> top(theirs.layout.cbegin(), theirs.layout.cend());
    QHash<QString, std::list<RenamerLayoutNode>::iterator> topAt;
    for (auto it = top.begin(); it != top.end(); ++it) {
        const QString token = tokenOf(*it);
        if (!topAt.contains(token))
            topAt.insert(token, it);
    }
    QSet<QString> myTokens;
    for (const RenamerLayoutNode &node : mine.layout)
        myTokens.insert(tokenOf(node));
    QHash<QString, const RenamerLayoutNode *> myFolders;
    for (const RenamerLayoutNode &node : mine.layout) {
        if (node.isFolder() && !myFolders.contains(key(node.id)))
            myFolders.insert(key(node.id), &node);
    }
    const auto placedHere = [&](const QString &renamerID) { return changed(Part::renamerPlace, renamerID); };

    for (auto it = top.begin(); it != top.end();) {
        if (it->isFolder()) {
            const QString k = key(it->id);
            // Deleted here: its renamers were moved out by the deletion, and are placed below.
            if (changed(Part::folder, k) && !myFolders.contains(k)) {
                if (topAt.value(folderToken(k)) == it)
                    topAt.remove(folderToken(k));
                it = top.erase(it);
                continue;
            }
            if (changed(Part::folderName, k) && myFolders.contains(k))
                it->name = myFolders.value(k)->name;
            it->renamerIDs.removeIf(placedHere);
        } else if (placedHere(it->id)) {
            if (topAt.value(tokenOf(*it)) == it)
                topAt.remove(tokenOf(*it));
            it = top.erase(it);
            continue;
        }
        ++it;
    }
    // Folders to place: moved here, or made or changed here and missing there.
    QHash<QString, RenamerLayoutNode> foldersToPlace;
    for (auto it = myFolders.cbegin(); it != myFolders.cend(); ++it) {
        const QString k = it.key();
        const QString token = folderToken(k);
        if (const auto found = topAt.constFind(token); found != topAt.cend()) {
            if (changed(Part::folderPlace, k)) {
                foldersToPlace.insert(k, **found);
                top.erase(*found);
                topAt.remove(token);
            }
        } else if (changed(Part::folder, k) || changed(Part::folderName, k) || changed(Part::folderPlace, k)) {
            foldersToPlace.insert(k, RenamerLayoutNode::folder(it.value()->id, it.value()->name, {}));
        }
    }
    // Renamers that the tree holds now; mine that it lacks (changed here while deleted
    // there) go where mine has them.
    QSet<QString> inTree;
    for (const RenamerLayoutNode &node : top) {
        if (node.isRenamer())
            inTree.insert(key(node.id));
        for (const QString &id : node.renamerIDs)
            inTree.insert(key(id));
    }
    const auto toPlace = [&](const QString &id) {
        const QString k = key(id);
        if (inTree.contains(k) || !(placedHere(id) || renamerAt.contains(k)))
            return false;
        inTree.insert(k);
        return true;
    };
    layOver(
        top, topAt, mine.layout, tokenOf,
        [&](const RenamerLayoutNode &node, const QString &) -> std::optional<RenamerLayoutNode> {
            if (!node.isFolder())
                return toPlace(node.id) ? std::optional(RenamerLayoutNode::renamer(node.id)) : std::nullopt;
            const QString k = key(node.id);
            return foldersToPlace.contains(k) ? std::optional(foldersToPlace.take(k)) : std::nullopt;
        },
        [&](const RenamerLayoutNode &entry) { return myTokens.contains(tokenOf(entry)); });
    for (const RenamerLayoutNode &node : mine.layout) {
        if (!node.isFolder())
            continue;
        const auto found = topAt.constFind(folderToken(key(node.id)));
        if (found == topAt.cend())
            continue;
        QStringList &members = (*found)->renamerIDs;
        QSet<QString> myMembers;
        for (const QString &id : node.renamerIDs)
            myMembers.insert(key(id));
        std::list<QString> placed(members.cbegin(), members.cend());
        QHash<QString, std::list<QString>::iterator> placedAt;
        for (auto it = placed.begin(); it != placed.end(); ++it) {
            if (!placedAt.contains(key(*it)))
                placedAt.insert(key(*it), it);
        }
        const qsizetype before = members.size();
        layOver(
            placed, placedAt, node.renamerIDs, key,
            [&](const QString &id, const QString &) { return toPlace(id) ? std::optional(id) : std::nullopt; },
            [&](const QString &entry) { return myMembers.contains(key(entry)); });
        if (qsizetype(placed.size()) != before)
            members = QStringList(placed.cbegin(), placed.cend());
    }

    RenamerLibrary result;
    result.renamers = QList<RenameSequence>(renamers.cbegin(), renamers.cend());
    result.layout = LegacyStore::reconcileLayout(RenamerLayout(top.cbegin(), top.cend()), result.renamers);
    return result;
}
