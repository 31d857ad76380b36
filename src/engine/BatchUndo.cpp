// Undo of a batch: the performed moves taken back, newest first, without ever stranding an
// item under a temporary name.
#include "engine/NameRules.h"
#include "engine/RenameEngine.h"

#include "platform/FileOperations.h"
#include "platform/FolderListing.h"
#include "platform/PathText.h"

#include <QHash>

#include <memory>
#include <numeric>
#include <unordered_map>

namespace RenameEngine {
namespace {

// One folder during an undo: what its volume is like, its listing (a case-insensitive folder
// finds items by it) and the folder opened once.
struct UndoFolder
{
    UndoFolder(FileOperations &ops, const QString &path)
        : sensitive(ops.folderIsCaseSensitive(path))
        , inodesStable(ops.inodesAreStable(path))
        , listing(FolderListing::onDemand(path, ops, sensitive))
        , operations(ops, path)
    {
    }

    bool byListing() const { return !sensitive && listing.isValid(); }

    // The path under which the item recorded at `path` is found: on a case-insensitive folder
    // the spelling the folder stores, which someone may have changed since the batch.
    QString stored(const QString &path) const
    {
        if (!byListing())
            return path;
        const QString name = PathText::lastPathComponent(path);
        const std::optional<QString> entry = listing.entryFor(name);
        if (!entry || *entry == name || !path.endsWith(name))
            return path;
        return path.chopped(name.size()) + *entry;
    }

    bool present(const QString &path)
    {
        return byListing() ? listing.entryFor(PathText::lastPathComponent(path)).has_value() : operations.exists(path);
    }

    const bool sensitive;
    const bool inodesStable;
    FolderListing listing;
    FolderOperations operations;
};

// The moves of one batch that share names, so that none of them can be taken back without the
// others: a swap, a cycle or a chain through temporary names, or a single plain rename.
struct Group
{
    QList<qsizetype> items;
    QList<qsizetype> done; // moves taken back so far, in the order made
    bool stopped = false;  // refused before moving, or a move back failed
};

qsizetype root(QList<qsizetype> &parent, qsizetype k)
{
    while (parent.at(k) != k) {
        parent[k] = parent.at(parent.at(k));
        k = parent.at(k);
    }
    return k;
}

// Takes back the moves performed[lo..hi], all in one folder.
void undoSegment(const MoveList &performed, const QList<ItemStamp> &stamps, qsizetype lo, qsizetype hi,
                 UndoFolder &folder, UndoResult &result)
{
    const qsizetype n = hi - lo + 1;
    const auto moveAt = [&](qsizetype k) -> const Move & { return performed.at(lo + k); };

    // Items and groups. A move whose source is where an earlier move put an item moves that
    // item on; any other starts a new item. Moves that name one path (by key) are one group.
    QList<qsizetype> itemOf(n), parent(n), lastMove;
    std::iota(parent.begin(), parent.end(), qsizetype(0));
    struct PathUse
    {
        qsizetype firstMove;
        qsizetype itemThere; // -1 once its item has left
    };
    QHash<QString, PathUse> paths;
    paths.reserve(2 * n);
    for (qsizetype k = 0; k < n; ++k) {
        const Move &move = moveAt(k);
        const QString fromKey = comparisonKey(move.from, folder.sensitive);
        qsizetype item = -1;
        if (auto it = paths.find(fromKey); it != paths.end()) {
            parent[root(parent, k)] = root(parent, it->firstMove);
            item = std::exchange(it->itemThere, -1);
        } else {
            paths.insert(fromKey, {k, -1});
        }
        if (item < 0) {
            item = lastMove.size();
            lastMove.append(k);
        }
        itemOf[k] = item;
        lastMove[item] = k;
        const QString toKey = comparisonKey(move.to, folder.sensitive);
        if (auto it = paths.find(toKey); it != paths.end()) {
            parent[root(parent, k)] = root(parent, it->firstMove);
            it->itemThere = item;
        } else {
            paths.insert(toKey, {k, item});
        }
    }
    QList<qsizetype> groupOf(n);
    QHash<qsizetype, qsizetype> groupOfRoot;
    QList<Group> groups;
    for (qsizetype k = n - 1; k >= 0; --k) {
        const qsizetype r = root(parent, k);
        auto it = groupOfRoot.find(r);
        if (it == groupOfRoot.end()) {
            it = groupOfRoot.insert(r, groups.size());
            groups.append(Group{});
        }
        groupOf[k] = it.value();
        if (lastMove.at(itemOf.at(k)) == k)
            groups[it.value()].items.append(itemOf.at(k));
    }

    // Where the batch left an item.
    const auto placeOf = [&](qsizetype item) { return moveAt(lastMove.at(item)).to; };
    // Ends a group: its items stay as the batch left them (or, for an item whose move back
    // could not be reversed, where it is now), each reported where it is; its moves are tried
    // again by a retry.
    const auto fail = [&](Group &group, qsizetype culprit, const RenameError &reason,
                          const QHash<qsizetype, RenameError> &stranded = {}) {
        group.stopped = true;
        result.failed += int(group.items.size());
        const auto report = [&](qsizetype item, const RenameError &error) {
            const auto left = stranded.constFind(item);
            if (left != stranded.cend())
                result.failures.append(Failure{left->otherPath, *left});
            else
                result.failures.append(Failure{placeOf(item), error});
        };
        report(culprit, reason);
        for (const qsizetype item : std::as_const(group.items)) {
            if (item != culprit)
                report(item, RenameError::heldBack(placeOf(item), placeOf(culprit)));
        }
    };
    QList<bool> undone(n, false); // moves taken back for good

    // Every item of a group is checked before any of it moves: each must still be where the
    // batch left it and be the item it left there, and every name its moves back go to must be
    // free or held by an item of the group.
    for (Group &group : groups) {
        for (const qsizetype item : std::as_const(group.items)) {
            const Move &last = moveAt(lastMove.at(item));
            const auto info = folder.operations.itemInfo(folder.stored(last.to));
            if (!info) {
                fail(group, item, RenameError::system(ENOENT, last.to, last.from, false));
                break;
            }
            if (const auto change = stamps.value(lo + lastMove.at(item)).changeFrom(*info, folder.inodesStable)) {
                fail(group, item, RenameError::itemChanged(last.to, *change));
                break;
            }
        }
    }
    // A single plain rename needs no such look: its one move refuses a taken name by itself.
    QList<qsizetype> moveCount(groups.size(), 0);
    for (const qsizetype g : std::as_const(groupOf))
        ++moveCount[g];
    QHash<QString, qsizetype> heldBy; // the key of where an item of a larger group is -> its group
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (moveCount.at(g) > 1 && !groups.at(g).stopped) {
            for (const qsizetype item : std::as_const(groups.at(g).items))
                heldBy.insert(comparisonKey(placeOf(item), folder.sensitive), g);
        }
    }
    for (qsizetype k = n - 1; k >= 0; --k) {
        const qsizetype g = groupOf.at(k);
        if (moveCount.at(g) == 1 || groups.at(g).stopped)
            continue;
        const QString &target = moveAt(k).from;
        if (heldBy.value(comparisonKey(target, folder.sensitive), -1) != g && folder.present(target))
            fail(groups[g], itemOf.at(k), RenameError::destinationTaken(target));
    }

    // The moves back, newest first. A move that fails stops its group, whose moves already
    // taken back are made again, so that it ends as the batch left it.
    for (qsizetype k = n - 1; k >= 0; --k) {
        Group &group = groups[groupOf.at(k)];
        if (group.stopped)
            continue;
        const Move &move = moveAt(k);
        const auto error = moveItem(folder.stored(move.to), move.from, folder.operations, &folder.listing);
        if (!error) {
            group.done.append(k);
            undone[k] = true;
            result.moves.append(Move{move.to, move.from});
            continue;
        }
        QHash<qsizetype, RenameError> stranded;
        for (auto d = group.done.crbegin(); d != group.done.crend(); ++d) {
            // An item whose move again failed is not where its next move would take it from:
            // that path may by now hold another item of the group.
            if (stranded.contains(itemOf.at(*d)))
                continue;
            const Move &again = moveAt(*d);
            if (const auto redo = moveItem(again.from, again.to, folder.operations, &folder.listing)) {
                stranded.insert(itemOf.at(*d), RenameError::stranded(placeOf(itemOf.at(*d)), again.from, *redo));
                continue;
            }
            undone[*d] = false;
            result.moves.append(again);
        }
        fail(group, itemOf.at(k), *error, stranded);
    }

    for (qsizetype k = 0; k < n; ++k) {
        if (groups.at(groupOf.at(k)).stopped && !undone.at(k))
            result.failedPositions.append(lo + k);
    }
    for (const Group &group : std::as_const(groups)) {
        if (!group.stopped)
            result.restored += int(group.items.size());
    }
}

} // namespace

UndoResult undoBatch(const MoveList &performed, const QList<ItemStamp> &stamps, FileOperations &ops)
{
    UndoResult result;
    std::unordered_map<QString, std::unique_ptr<UndoFolder>> folders;
    // Folder by folder as the batch went (each folder's moves are one run), newest first.
    for (qsizetype hi = performed.size() - 1; hi >= 0;) {
        const QString folder = PathText::deletingLastPathComponent(performed.at(hi).from);
        qsizetype lo = hi;
        while (lo > 0 && isPlainlyIn(performed.at(lo - 1).from, folder))
            --lo;
        auto it = folders.find(folder);
        if (it == folders.end())
            it = folders.emplace(folder, std::make_unique<UndoFolder>(ops, folder)).first;
        undoSegment(performed, stamps, lo, hi, *it->second, result);
        hi = lo - 1;
    }
    std::sort(result.failedPositions.begin(), result.failedPositions.end());
    return result;
}

} // namespace RenameEngine
