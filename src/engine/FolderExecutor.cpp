// The per-folder executor of the batch engine: swaps, chains, cycles and case-only changes
// in one folder, with temporary names, and every pair ending renamed or with one failure.
#include "engine/NameRules.h"
#include "engine/RenameEngine.h"

#include "platform/FileOperations.h"
#include "platform/FolderListing.h"
#include "platform/PathText.h"

#include <QHash>

namespace RenameEngine {
namespace {

// Pairs in one folder above which reading the folder once costs less than a lookup per pair.
constexpr qsizetype kSnapshotThreshold = 32;

} // namespace

namespace {

// The pairs with each source named as the case-insensitive folder stores it ("A.txt" for a
// pair written "a.txt"), so that lookups, the listing and the moves recorded for undo all name
// the item as it is. A pair whose stored name already is its destination has nothing to do.
MoveList pairsByStoredName(const MoveList &pairs, const FolderListing &listing)
{
    MoveList out;
    out.reserve(pairs.size());
    for (const Move &pair : pairs) {
        const QString name = PathText::lastPathComponent(pair.from);
        const std::optional<QString> stored = listing.entryFor(name);
        if (!stored || *stored == name || !pair.from.endsWith(name)) {
            out.append(pair);
            continue;
        }
        const QString from = pair.from.chopped(name.size()) + *stored;
        if (from != pair.to)
            out.append(Move{from, pair.to});
    }
    return out;
}

} // namespace

void renameFolderGroup(const MoveList &givenPairs, const QString &folder, FileOperations &ops, BatchResult &result)
{
    if (givenPairs.isEmpty())
        return;
    // 1. Keys.
    const bool sensitive = ops.folderIsCaseSensitive(folder);
    // Every move and lookup below names items inside this one folder, opened once.
    FolderOperations folderOps(ops, folder);
    // On a case-insensitive folder the listing answers the existence questions (see
    // FolderListing::entryFor); it is read when first asked and then kept current by the
    // moves below. Elsewhere a lookup by name in the open folder answers, which costs less
    // than reading a large folder and keeping its listing current.
    FolderListing listing = FolderListing::onDemand(folder, ops, sensitive);
    const MoveList pairs = sensitive || !listing.isValid() ? givenPairs : pairsByStoredName(givenPairs, listing);
    const qsizetype n = pairs.size();
    if (n == 0)
        return;
    const auto present = [&](const QString &path) {
        return sensitive ? folderOps.exists(path) : listing.entryFor(PathText::lastPathComponent(path)).has_value();
    };
    const auto performed = [&](const QString &from, const QString &to) {
        if (listing.isRead())
            listing.moved(PathText::lastPathComponent(from), PathText::lastPathComponent(to));
        result.addPerformed(Move{from, to}, ItemStamp::of(folderOps.itemInfo(to)));
    };
    // A staged item's stamp is read where it next lands (its final name, or its own name
    // again), since a move keeps what a stamp holds: one lookup per item rather than two.
    QList<qsizetype> stagedAt(n, -1); // the staging move's place in `performed`, until stamped
    const auto stampStaged = [&](qsizetype s, const ItemStamp &stamp) {
        if (stagedAt.at(s) >= 0)
            result.stamps[stagedAt.at(s)] = stamp;
        stagedAt[s] = -1;
    };

    QList<QString> sourceKey(n), destinationKey(n);
    QHash<QString, qsizetype> sourceIndex;
    sourceIndex.reserve(n);
    // Backwards, so that the first pair with a key is the one its entry keeps.
    for (qsizetype i = n - 1; i >= 0; --i) {
        sourceKey[i] = comparisonKey(pairs.at(i).from, sensitive);
        destinationKey[i] = comparisonKey(pairs.at(i).to, sensitive);
        sourceIndex.insert(sourceKey.at(i), i);
    }

    // 2. Destinations held now, and by whom. In a large case-sensitive group one reading of the
    // folder answers instead of a lookup per pair.
    const std::optional<FolderSnapshot> before =
        sensitive && n > kSnapshotThreshold ? folderOps.snapshot() : std::nullopt;
    const auto heldNow = [&](const QString &path) {
        const std::optional<bool> listed = before ? before->holds(path) : std::nullopt;
        return listed ? *listed : present(path);
    };
    QList<bool> occupied(n, false), blocked(n, false);
    QList<qsizetype> waitsFor(n, -1); // the pair whose source holds the destination
    QList<qsizetype> work;
    for (qsizetype i = 0; i < n; ++i) {
        const Move &pair = pairs.at(i);
        if (destinationKey.at(i) == sourceKey.at(i) || !heldNow(pair.to))
            continue;
        const qsizetype q = sourceIndex.value(destinationKey.at(i), -1);
        // A name held by another pair's source waits for it whatever the item is, so the
        // identity question is left for names held by items that stay.
        if ((q < 0 || q == i) && ops.isSameItem(pair.to, pair.from, &listing))
            continue;
        occupied[i] = true;
        if (q >= 0 && q != i) {
            waitsFor[i] = q;
        } else {
            blocked[i] = true;
            work.append(i);
        }
    }

    // 3. An item that stays keeps holding the name of every pair waiting for it, down the chain.
    // The waiters of pair m are waiters[start[m]] up to waiters[start[m + 1]], worked out only
    // when something stays.
    QList<qsizetype> start, waiters;
    if (!work.isEmpty()) {
        start.fill(0, n + 1);
        for (const qsizetype q : std::as_const(waitsFor)) {
            if (q >= 0)
                ++start[q + 1];
        }
        for (qsizetype m = 0; m < n; ++m)
            start[m + 1] += start.at(m);
        QList<qsizetype> filled = start;
        waiters.resize(start.at(n));
        for (qsizetype i = 0; i < n; ++i) {
            if (waitsFor.at(i) >= 0)
                waiters[filled[waitsFor.at(i)]++] = i;
        }
    }
    while (!work.isEmpty()) {
        const qsizetype m = work.takeLast();
        for (qsizetype k = start.at(m); k < start.at(m + 1); ++k) {
            const qsizetype w = waiters.at(k);
            if (occupied.at(w) && !blocked.at(w)) {
                blocked[w] = true;
                work.append(w);
            }
        }
    }

    // 4. Blocked pairs fail before anything moves.
    for (qsizetype i = 0; i < n; ++i) {
        if (blocked.at(i))
            result.recordFailure(pairs.at(i).from, RenameError::destinationTaken(pairs.at(i).to));
    }

    // 5, 6. The remaining pairs and who is to take which name.
    QList<qsizetype> remaining;
    remaining.reserve(n);
    QList<QString> current(n);
    QHash<QString, qsizetype> destinationIndex;
    destinationIndex.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        if (blocked.at(i))
            continue;
        remaining.append(i);
        current[i] = pairs.at(i).from;
    }
    for (auto i = remaining.crbegin(); i != remaining.crend(); ++i) // the first pair wins, as above
        destinationIndex.insert(destinationKey.at(*i), *i);

    // 7. Items whose name another item is to take move out of the way first.
    QList<qsizetype> stagingFailed;
    QHash<qsizetype, RenameError> stagingErrors; // why each of those could not move
    for (const qsizetype s : remaining) {
        const qsizetype taker = destinationIndex.value(sourceKey.at(s), -1);
        if (taker < 0 || taker == s)
            continue;
        const QString &from = pairs.at(s).from;
        // The move refuses a taken name, so a fresh temporary name is tried instead of looked up.
        QString temp;
        int rc = EEXIST;
        for (int attempt = 0; rc == EEXIST && attempt < 8; ++attempt) {
            temp = temporaryCandidate(from);
            rc = folderOps.move(from, temp);
        }
        if (rc) {
            stagingFailed.append(s);
            const RenameError error = RenameError::system(rc, from, pairs.at(s).to, folderOps.exists(from));
            stagingErrors.insert(s, error);
            result.noteFirstError(error);
        } else {
            if (listing.isRead())
                listing.moved(PathText::lastPathComponent(from), PathText::lastPathComponent(temp));
            stagedAt[s] = result.performed.size();
            result.addPerformed(Move{from, temp}, ItemStamp{});
            current[s] = temp;
        }
    }

    // 8. A source that could not leave keeps its name: the pair that was to take it cannot,
    // nor the pair that was to take that pair's name.
    // Each such pair fails for the reason the first item of its chain could not move.
    QList<bool> failed(n, false);
    QHash<qsizetype, qsizetype> blockedBy; // pair -> the item that could not make way for it
    while (!stagingFailed.isEmpty()) {
        const qsizetype q = stagingFailed.takeLast();
        const qsizetype w = destinationIndex.value(sourceKey.at(q), -1);
        if (w >= 0 && w != q && !failed.at(w)) {
            failed[w] = true;
            blockedBy.insert(w, stagingErrors.contains(q) ? q : blockedBy.value(q, q));
            stagingFailed.append(w);
        }
    }
    const auto reasonFor = [&](qsizetype p) {
        // A pair whose own item could not move fails for that; the others for their blocker.
        if (const auto own = stagingErrors.constFind(p); own != stagingErrors.cend())
            return own.value();
        const qsizetype q = blockedBy.value(p);
        return RenameError::waitedFor(pairs.at(p).from, pairs.at(p).to, pairs.at(q).from, stagingErrors.value(q));
    };

    // Puts a staged item back under its own name and records why its pair failed.
    const auto failStaged = [&](qsizetype p, const RenameError &reason) {
        const QString &from = pairs.at(p).from;
        const QString temp = current.at(p);
        if (present(from)) {
            result.recordFailure(from, RenameError::stranded(from, temp, reason));
        } else if (folderOps.move(temp, from) == 0) {
            performed(temp, from);
            stampStaged(p, result.stamps.constLast());
            current[p] = from;
            result.recordFailure(from, reason);
        } else {
            result.recordFailure(from, RenameError::stranded(from, temp, reason));
        }
    };

    // 9. Those pairs fail; staged ones go back first.
    for (qsizetype p = 0; p < n; ++p) {
        if (!failed.at(p))
            continue;
        const RenameError reason = reasonFor(p);
        if (current.at(p) == pairs.at(p).from)
            result.recordFailure(pairs.at(p).from, reason);
        else
            failStaged(p, reason);
    }

    // 10. Final moves, in list order.
    QList<qsizetype> sameItemMoves;
    for (const qsizetype r : remaining) {
        if (failed.at(r))
            continue;
        const Move &pair = pairs.at(r);
        const QString c = current.at(r);
        std::optional<RenameError> reason;
        // On a case-sensitive folder the move itself finds out whether the name is taken
        // (it never replaces), which saves a lookup per file.
        if (sensitive || !present(pair.to) || ops.isSameItem(pair.to, c, &listing)) {
            MoveReport report;
            const auto error = moveItem(c, pair.to, folderOps, &listing, &report);
            if (!error) {
                result.addPerformed(Move{c, pair.to}, report.stamp);
                stampStaged(r, report.stamp);
                ++result.renamed;
                if (report.throughTemporaryName)
                    sameItemMoves.append(r);
                continue;
            }
            if (!(error->kind == RenameError::Kind::system && error->code == EEXIST))
                reason = *error;
        }
        if (!reason)
            reason = RenameError::destinationTaken(pair.to);
        if (c == pair.from)
            result.recordFailure(pair.from, *reason);
        else
            failStaged(r, *reason);
    }

    // Items left at their temporary names (stranded) are stamped where they are.
    for (qsizetype s = 0; s < n; ++s) {
        if (stagedAt.at(s) >= 0)
            stampStaged(s, ItemStamp::of(folderOps.itemInfo(current.at(s))));
    }

    // The spelling the volume stored for case-only changes, from one fresh listing.
    if (!sameItemMoves.isEmpty()) {
        const FolderListing stored = FolderListing::read(folder, ops);
        for (const qsizetype r : sameItemMoves) {
            const QString wanted = PathText::lastPathComponent(pairs.at(r).to);
            if (!stored.isValid() || stored.contains(wanted))
                continue;
            --result.renamed;
            result.recordFailure(pairs.at(r).from,
                                 RenameError::caseChangeNotApplied(wanted, stored.storedSpelling(wanted).value_or(wanted)));
        }
    }
}

} // namespace RenameEngine
