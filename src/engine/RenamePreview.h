#pragma once

#include "engine/DestinationPlanner.h"
#include "engine/FileSortField.h"
#include "engine/ProposedName.h"
#include "engine/RenameRow.h"
#include "engine/RowFilter.h"
#include "model/FileItem.h"
#include "model/NamingRun.h"
#include "model/RenameSequence.h"

#include <QList>

#include <functional>
#include <optional>
#include <span>
#include <utility>

class FileOperations;

// The list-wide work that turns the working list and a renamer into the rows of the
// preview: every file's new name, sequence positions under a kind or extension filter and
// shared by name, one row per file with its collision number, placeholder rows while names
// are computed, sorting, and progress over two phases.
//
// Everything here is synchronous and keeps nothing between calls; the long loops report
// progress and stop when asked. Callbacks are called on the calling thread, between items.
namespace RenamePreview {

// (done, total)
using Progress = std::function<void(qsizetype, qsizetype)>;
using IsCancelled = std::function<bool()>;
// One entry per item: its position among the items that pass the filter's kinds and
// extensions, or none for an item that fails them.
using FilterPositions = QList<std::optional<qsizetype>>;

struct Proposals
{
    QList<FileItem> items; // with the metadata the renamer needed loaded
    QList<ProposedName> names;
};

// The new name of every item, in list order. An item's sequence position is its filter
// position when `positions` fits the list (one entry per item), else its index plus
// `offset`. Items with a manual name or outside the filter positions keep their name and
// load nothing. A cancellation returns the items as given and every current name.
// The names belong to `run` when one is given (the ranges of one preview share one), else
// to a run of this call alone: a regular expression that runs out of time is tried once
// per run, not once per name.
Proposals proposals(const QList<FileItem> &items, const std::optional<RenameSequence> &renamer, qsizetype offset,
                    const std::optional<FilterPositions> &positions,
                    const std::optional<QList<qsizetype>> &sharedIndices, const Progress &progress,
                    const IsCancelled &isCancelled, const MetadataSource &metadata = MetadataSource::files(),
                    NamingRun *run = nullptr);

// None when the filter has neither kinds nor extensions: the search text and the id
// restriction never change sequence numbers.
std::optional<FilterPositions> filterPositions(const QList<FileItem> &items, const RowFilter &filter);

// Files that differ only in their extension (and letter case) share one number, counted
// from 0 in order of first appearance; an item outside the filter positions gets 0.
QList<qsizetype> sharedSequenceIndices(const QList<FileItem> &items, const std::optional<FilterPositions> &positions);

// The items in the order of the sort field (by their current names for `newName`). A sort
// by a date reads the status of the items that have not read theirs yet (see
// loadFileStatuses; callers on the window thread load them in the background first).
QList<FileItem> sortItems(const QList<FileItem> &items, FileSortField field, bool ascending);

// Sorting by date taken while some file that is not a folder lacks its photo properties.
bool needsImagePropertiesForSort(const QList<FileItem> &items, FileSortField field);

// Loads the photo properties of every item that is not a directory. A cancellation
// returns the items as given.
QList<FileItem> preloadImageProperties(const QList<FileItem> &items, const Progress &progress,
                                       const IsCancelled &isCancelled,
                                       const MetadataSource &metadata = MetadataSource::files());

// The sort field orders by dates that come from the files' status.
bool sortNeedsFileStatus(FileSortField field);
// Some item has not read its status yet.
bool anyFileStatusPending(const QList<FileItem> &items);

// Reads the status of every item that has not read it yet, a large list by a few threads at
// once (each lookup waits on the kernel or a server, not on the others). Stops early, with
// the items read so far, when asked to.
void loadFileStatuses(QList<FileItem> &items, const IsCancelled &isCancelled = {});

// One phase's (done, total) on the scale of all phases: phase counts from 1.
std::pair<qsizetype, qsizetype> phaseProgress(qsizetype done, qsizetype total, qsizetype phase, qsizetype phases);

// The date a row shows as taken: the photo's date taken, else the creation date, else the
// distant past.
QDateTime dateTakenOf(const FileItem &item);

// The row of one item with its computed name. Only a planned row reserves a name in the
// planner.
RenameRow row(const FileItem &item, const ProposedName &name, const RowFilter &filter, bool skipMissingInfo,
              RenameEngine::DestinationPlanner &planner);

// Every row with one fresh planner: first each name that will be offered is announced as
// vacated, so swaps and chains plan without numbers; then the rows in list order, so a name
// that two files want goes to the first. Items and names pair by index.
QList<RenameRow> rows(const QList<FileItem> &items, const QList<ProposedName> &names, bool skipMissingInfo,
                      const RowFilter &filter, FileOperations *ops = nullptr);

// The rows of one range with the planner carried from the previous range. Nothing is
// announced as vacated: later ranges are not named yet.
QList<RenameRow> chunkRows(const QList<FileItem> &items, const QList<ProposedName> &names, bool skipMissingInfo,
                           const RowFilter &filter, RenameEngine::DestinationPlanner &planner);

// A placeholder row per item: the name is pending.
QList<RenameRow> pendingRows(std::span<const FileItem> items);

} // namespace RenamePreview
