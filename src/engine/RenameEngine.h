#pragma once

#include "engine/BatchResult.h"

#include <QHash>
#include <QStringList>

class FileOperations;
class FolderListing;
class FolderOperations;

// Changing names on disk. Every physical move goes through FileOperations::move, which
// never replaces an existing item: no rename, temporary move, move back or undo overwrites.
namespace RenameEngine {

// Performs planned moves (full paths; each destination in its source's folder, already free
// of collisions). Pairs whose paths are equal as text are dropped; the rest run folder by
// folder, deepest folders first. Never stops at a failure.
BatchResult renameBatch(const MoveList &pairs, FileOperations &ops);
BatchResult renameBatch(const MoveList &pairs);

// The moves of one folder: blocked pairs fail, items that another must replace go to
// temporary names first, then every pair takes its new name; temporary moves are undone
// for pairs that fail.
void renameFolderGroup(const MoveList &pairs, const QString &folder, FileOperations &ops, BatchResult &result);

struct MoveReport
{
    ItemStamp stamp;                  // the item at its destination
    bool throughTemporaryName = false; // a same-item move (case-only change)
};

// Moves one item. A destination that is the same item under another spelling (a case-only
// change on a case-insensitive folder) is reached through a temporary name. Verifies the
// item is at its destination afterwards. `listing`, when given, is the caller's listing of
// the destination folder, which this keeps current. With a `report` the caller checks the
// stored spelling of same-item moves itself (once per folder); without one it is checked here.
std::optional<RenameError> moveItem(const QString &from, const QString &to, FileOperations &ops,
                                    FolderListing *listing = nullptr, MoveReport *report = nullptr);
// The same, with the destination folder already open: for many moves in one folder.
std::optional<RenameError> moveItem(const QString &from, const QString &to, FolderOperations &folder,
                                    FolderListing *listing = nullptr, MoveReport *report = nullptr);

// A free name beside the source: "stem (renaming 3F2A).ext", at most 255 bytes whenever the
// extension leaves room.
QString temporaryPath(const QString &sourcePath, FileOperations &ops);
QString temporaryPath(const QString &sourcePath, FolderOperations &folder);
// One such name, not checked: for a move that finds out itself whether the name is free.
QString temporaryCandidate(const QString &sourcePath);
// Whether a name (a last path component) has the form temporaryCandidate gives names:
// " (renaming ", four upper-case hexadecimal digits and ")" before the extension, if any.
bool isTemporaryName(const QString &name);

QHash<QString, MoveList> groupByFolder(const MoveList &pairs);
// True when `path` is exactly `folder`'s text, a slash and a name, so that `folder` (as
// PathText gives it) is the path's folder without working it out again.
bool isPlainlyIn(const QString &path, const QString &folder);
// More path components first; equal depths in ascending order of their scalars.
void sortFoldersDeepestFirst(QStringList &folders);

struct UndoResult
{
    MoveList moves; // the moves undo made, in order (from and to of the batch exchanged)
    int restored = 0; // items (files and folders) back under their names
    int failed = 0;   // items not restored, each with one failure
    // Each at the path where its item is now: where the batch left it, or for a stranded
    // file (its error says so) the temporary name it was left under.
    QList<Failure> failures;
    // Where in `performed` the moves that were not made back stand, in batch order, so that
    // a retry can try exactly those again.
    QList<qsizetype> failedPositions;
};

// Moves the items of a batch back, last move first. An item that is no longer the one the
// batch left there (see ItemStamp::changeFrom) is not moved and fails with the reason. Items
// whose moves share names (a swap, a cycle, a chain through temporary names) go back together
// or not at all: all of them are checked before any moves, and if a move back fails the moves
// already made for them are made again, so none is left under a temporary name.
UndoResult undoBatch(const MoveList &performed, const QList<ItemStamp> &stamps, FileOperations &ops);

} // namespace RenameEngine
