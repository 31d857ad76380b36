#include "engine/RenamePreview.h"

#include "model/MetadataNeed.h"
#include "model/RenamePlanner.h"
#include "platform/NameCollator.h"
#include "platform/ParallelRanges.h"
#include "platform/PathText.h"
#include "platform/Text.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

namespace RenamePreview {
namespace {

// Made once: building a date in a named zone is slow, and rows need it for every file
// without a date.
const QDateTime &distantPast()
{
    static const QDateTime date = FileItem::distantPast();
    return date;
}

qsizetype progressStep(qsizetype n)
{
    return n < 100 ? 1 : n / 100;
}

// The fields every kind of row shares.
RenameRow baseRow(const FileItem &item)
{
    RenameRow row;
    row.id = item.id;
    row.url = item.url();
    row.oldName = item.originalName;
    row.isDirectory = item.isDirectory;
    row.dateAdded = item.dateAdded;
    row.dateModified = item.dateModified.value_or(distantPast());
    row.dateTaken = dateTakenOf(item);
    return row;
}

// The folder of an item's path, shared with the previous item's when it is the same folder:
// a list is mostly runs of one folder, and the planner recognises a folder it saw last by
// its text's address.
class FolderOfPath
{
public:
    const QString &operator()(const QString &path)
    {
        if (!PathText::nameDirectlyIn(path, m_folder))
            m_folder = PathText::deletingLastPathComponent(path);
        return m_folder;
    }

private:
    QString m_folder;
};

// The last component of a path in `folder` (as FolderOfPath gives it), without a copy when
// the path is the folder, one slash and a name.
QStringView nameInFolder(const QString &path, const QString &folder)
{
    return PathText::nameDirectlyIn(path, folder).value_or(QStringView());
}

// `passesFilter`: the filter is inactive or the item with its name passes it.
// `path`: the item's path as text; `folder` its folder.
RenameRow makeRow(const FileItem &item, const QString &path, const QString &folder, const ProposedName &name,
                  bool passesFilter, bool skipMissingInfo, RenameEngine::DestinationPlanner &planner)
{
    RenameRow row = baseRow(item);
    row.missingInfo = name.missingInfo;
    row.proposedName = name.name;
    row.isManualName = item.manualName.has_value();

    const QStringView fastName = nameInFolder(path, folder);
    auto currentName = [&] { return fastName.isNull() ? PathText::lastPathComponent(path) : fastName.toString(); };
    auto keepCurrentName = [&] {
        row.newName = currentName();
        row.rejectedName = RenameEngine::sanitizedName(name.name);
    };

    if (!passesFilter) {
        row.newName = currentName();
        row.isOutsideFilter = true;
        return row;
    }
    if (skipMissingInfo && !name.missingInfo.isEmpty()) {
        keepCurrentName();
        row.isSkippedForMissingInfo = true;
        row.isManualName = false;
        return row;
    }
    const auto problem = fastName.isNull() ? RenameEngine::nameProblem(name.name, currentName())
                                           : RenameEngine::nameProblem(name.name, fastName);
    if (problem) {
        keepCurrentName();
        row.nameProblem = problem;
        return row;
    }
    if (item.hasUndecodablePath()) {
        // The path is not text: the file is shown but keeps its name, and its lossy path
        // text must not reserve a name that belongs to no file.
        keepCurrentName();
        return row;
    }
    const QString sanitized = RenameEngine::sanitizedName(name.name);
    const RenameEngine::PlannedDestination planned = planner.plan(sanitized, folder, path, false);
    if (planned.problem) {
        // Every numbered form of the taken name is longer than the system allows.
        keepCurrentName();
        row.nameProblem = planned.problem;
        return row;
    }
    // A name planned as wanted is the sanitized name joined to the folder: keep that text
    // rather than a copy cut from the path.
    const bool plainJoin = !planned.hadCollision && !sanitized.isEmpty() && folder.size() > 1
        && planned.path.size() == folder.size() + 1 + sanitized.size();
    row.newName = plainJoin ? sanitized : PathText::lastPathComponent(planned.path);
    row.isDuplicate = planned.hadCollision;
    return row;
}

QList<RenameRow> makeRows(const QList<FileItem> &items, const QList<ProposedName> &names, bool skipMissingInfo,
                          const RowFilter &filter, RenameEngine::DestinationPlanner &planner, bool announceVacating)
{
    const qsizetype n = std::min(items.size(), names.size());
    // The filter is asked once per item: the text search is the slow part.
    std::vector<bool> passes(size_t(n), true);
    if (filter.isActive()) {
        RowFilter::Matcher matcher(filter);
        for (qsizetype i = 0; i < n; ++i)
            passes[size_t(i)] = matcher.matches(items[i], names[i].name);
    }
    // Tell the planner how many names each folder is about to get, run by run.
    {
        FolderOfPath folderOf;
        QString runFolder;
        qsizetype runLength = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const QString &folder = folderOf(items[i].path());
            if (folder.constData() != runFolder.constData() || folder.size() != runFolder.size()) {
                if (runLength > 0)
                    planner.expectPlans(runFolder, runLength);
                runFolder = folder;
                runLength = 0;
            }
            ++runLength;
        }
        if (runLength > 0)
            planner.expectPlans(runFolder, runLength);
    }
    if (announceVacating) {
        for (qsizetype i = 0; i < n; ++i) {
            const bool offered = (!skipMissingInfo || names[i].missingInfo.isEmpty()) && passes[size_t(i)]
                && !items[i].hasUndecodablePath();
            if (offered)
                planner.markVacating(items[i].path(), names[i].name);
        }
    }
    QList<RenameRow> result;
    result.reserve(n);
    FolderOfPath folderOf;
    for (qsizetype i = 0; i < n; ++i) {
        const QString &path = items[i].path();
        result.append(makeRow(items[i], path, folderOf(path), names[i], passes[size_t(i)], skipMissingInfo, planner));
    }
    return result;
}

} // namespace

Proposals proposals(const QList<FileItem> &items, const std::optional<RenameSequence> &renamer, qsizetype offset,
                    const std::optional<FilterPositions> &positions,
                    const std::optional<QList<qsizetype>> &sharedIndices, const Progress &progress,
                    const IsCancelled &isCancelled, const MetadataSource &metadata, NamingRun *run)
{
    const qsizetype n = items.size();
    const bool usePositions = positions && positions->size() == n;
    Proposals result;
    result.names.reserve(n);

    if (!renamer || renamer->actions.isEmpty()) {
        if (progress)
            progress(n, n);
        result.items = items;
        for (const FileItem &item : items)
            result.names.append({item.manualName.value_or(item.currentName), {}});
        return result;
    }

    const MetadataNeeds needs = neededMetadata(*renamer);
    const bool needsStatus = needsFileStatus(*renamer);
    const qsizetype step = progressStep(n);
    std::optional<QList<qsizetype>> shared;
    if (renamer->sharesSequenceByName()) {
        shared = sharedIndices && sharedIndices->size() == n
                     ? *sharedIndices
                     : sharedSequenceIndices(items, usePositions ? positions : std::nullopt);
    }

    NamingRun ownRun;
    if (!run)
        run = &ownRun;
    result.items = items;
    // The dates of all items at once, by a few threads, before the first name.
    if (needsStatus && anyFileStatusPending(result.items))
        loadFileStatuses(result.items, isCancelled);
    for (qsizetype i = 0; i < n; ++i) {
        if (isCancelled && isCancelled()) {
            Proposals cancelled{items, {}};
            cancelled.names.reserve(n);
            for (const FileItem &item : items)
                cancelled.names.append({item.currentName, {}});
            return cancelled;
        }
        // Only a renamer that reads metadata changes the items (and copies the list); the
        // statuses it needed are read above.
        const FileItem &item = needs.isEmpty() ? std::as_const(result.items)[i] : result.items[i];
        std::optional<qsizetype> position = i + offset;
        if (usePositions)
            position = (*positions)[i];
        if (!position) {
            result.names.append({item.currentName, {}});
        } else if (item.manualName) {
            result.names.append({*item.manualName, {}});
        } else {
            if (!needs.isEmpty())
                result.items[i].loadMetadata(needs, metadata);
            const std::optional<qint64> sharedIndex = shared ? std::optional<qint64>((*shared)[i]) : std::nullopt;
            RenamePlanner::NewName name = RenamePlanner::proposedName(item, *renamer, *position, sharedIndex, run);
            result.names.append({std::move(name.name), std::move(name.missingInfo)});
        }
        if (progress && ((i + 1) % step == 0 || i + 1 == n))
            progress(i + 1, n);
    }
    return result;
}

QDateTime dateTakenOf(const FileItem &item)
{
    if (item.imageProperties && item.imageProperties->dateTaken)
        return *item.imageProperties->dateTaken;
    return item.dateCreated.value_or(distantPast());
}

std::optional<FilterPositions> filterPositions(const QList<FileItem> &items, const RowFilter &filter)
{
    if (filter.kinds.isEmpty() && filter.extensions.isEmpty())
        return std::nullopt;
    FilterPositions positions;
    positions.reserve(items.size());
    qsizetype passing = 0;
    for (const FileItem &item : items) {
        const QString ext = Text::lower(PathText::pathExtension(item.path()));
        const bool passes = (filter.kinds.isEmpty() || filter.kinds.contains(FileKinds::forExtension(ext, item.isDirectory)))
            && (filter.extensions.isEmpty() || filter.extensions.contains(ext));
        positions.append(passes ? std::optional(passing++) : std::nullopt);
    }
    return positions;
}

QList<qsizetype> sharedSequenceIndices(const QList<FileItem> &items, const std::optional<FilterPositions> &positions)
{
    // Positions that do not fit the list are ignored, as everywhere else.
    const bool usePositions = positions && positions->size() == items.size();
    QHash<QString, qsizetype> indexOfKey;
    QList<qsizetype> indices;
    indices.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (usePositions && !(*positions)[i]) {
            indices.append(0);
            continue;
        }
        const QString key =
            Text::lower(PathText::deletingPathExtension(PathText::standardizing(items[i].path())));
        const auto it = indexOfKey.constFind(key);
        if (it != indexOfKey.cend()) {
            indices.append(it.value());
        } else {
            const qsizetype index = indexOfKey.size();
            indexOfKey.insert(key, index);
            indices.append(index);
        }
    }
    return indices;
}

QList<FileItem> sortItems(const QList<FileItem> &given, FileSortField field, bool ascending)
{
    if (given.size() < 2)
        return given;
    QList<FileItem> loaded;
    if (sortNeedsFileStatus(field) && anyFileStatusPending(given)) {
        loaded = given;
        loadFileStatuses(loaded);
    }
    const QList<FileItem> &items = loaded.isEmpty() ? given : loaded;
    QList<RenameRow> rows;
    rows.reserve(items.size());
    for (const FileItem &item : items) {
        RenameRow row;
        row.id = item.id;
        row.oldName = item.originalName;
        row.newName = item.currentName;
        row.isDirectory = item.isDirectory;
        row.dateAdded = item.dateAdded;
        row.dateModified = item.dateModified.value_or(distantPast());
        row.dateTaken = dateTakenOf(item);
        rows.append(std::move(row));
    }
    const QList<qsizetype> order = FileSortFields::sortedOrder(rows, field, ascending, NameCollator::current());
    // Ranks by identifier, the first rank winning, so items that share an id stay together
    // in their list order.
    QHash<QUuid, qsizetype> rank;
    rank.reserve(order.size());
    for (qsizetype r = 0; r < order.size(); ++r)
        if (!rank.contains(rows[order[r]].id))
            rank.insert(rows[order[r]].id, r);
    QList<qsizetype> byRank(items.size());
    std::iota(byRank.begin(), byRank.end(), qsizetype(0));
    std::stable_sort(byRank.begin(), byRank.end(),
                     [&](qsizetype a, qsizetype b) { return rank.value(items[a].id) < rank.value(items[b].id); });
    QList<FileItem> sorted;
    sorted.reserve(items.size());
    for (qsizetype i : byRank)
        sorted.append(items[i]);
    return sorted;
}

bool sortNeedsFileStatus(FileSortField field)
{
    // Date taken falls back to the creation date.
    return field == FileSortField::dateAdded || field == FileSortField::dateModified
        || field == FileSortField::dateTaken;
}

bool anyFileStatusPending(const QList<FileItem> &items)
{
    return std::any_of(items.cbegin(), items.cend(), [](const FileItem &item) { return !item.isStatusLoaded(); });
}

void loadFileStatuses(QList<FileItem> &items, const IsCancelled &isCancelled)
{
    // Small lists are not worth a thread; a thread asks for cancellation every so often.
    constexpr qsizetype perThread = 2048;
    constexpr qsizetype checkEvery = 256;
    constexpr unsigned maxThreads = 4;
    const qsizetype n = items.size();
    if (n == 0)
        return;
    FileItem *const data = items.data(); // each range is written by one thread only
    std::atomic<bool> stop{false};
    const std::thread::id caller = std::this_thread::get_id();
    const auto loadRange = [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            if ((i - begin) % checkEvery == 0) {
                if (stop.load(std::memory_order_relaxed))
                    return;
                // Asked on the calling thread only: a caller's test need not be thread-safe.
                if (isCancelled && std::this_thread::get_id() == caller && isCancelled()) {
                    stop.store(true, std::memory_order_relaxed);
                    return;
                }
            }
            data[i].loadStatus();
        }
    };
    runInRanges(n, perThread, maxThreads, loadRange);
}

bool needsImagePropertiesForSort(const QList<FileItem> &items, FileSortField field)
{
    if (field != FileSortField::dateTaken)
        return false;
    return std::any_of(items.cbegin(), items.cend(),
                       [](const FileItem &item) { return !item.isDirectory && !item.imageProperties; });
}

QList<FileItem> preloadImageProperties(const QList<FileItem> &items, const Progress &progress,
                                       const IsCancelled &isCancelled, const MetadataSource &metadata)
{
    const qsizetype n = items.size();
    const qsizetype step = progressStep(n);
    QList<FileItem> loaded = items;
    for (qsizetype i = 0; i < n; ++i) {
        if (isCancelled && isCancelled())
            return items;
        if (!loaded[i].isDirectory)
            loaded[i].loadMetadata({MetadataNeed::imageProperties}, metadata);
        if (progress && ((i + 1) % step == 0 || i + 1 == n))
            progress(i + 1, n);
    }
    return loaded;
}

std::pair<qsizetype, qsizetype> phaseProgress(qsizetype done, qsizetype total, qsizetype phase, qsizetype phases)
{
    total = std::max<qsizetype>(total, 0);
    phases = std::max<qsizetype>(phases, 1);
    phase = std::clamp<qsizetype>(phase, 1, phases);
    done = std::clamp<qsizetype>(done, 0, total);
    const qsizetype all = phases * total;
    return {std::min((phase - 1) * total + done, all), all};
}

RenameRow row(const FileItem &item, const ProposedName &name, const RowFilter &filter, bool skipMissingInfo,
              RenameEngine::DestinationPlanner &planner)
{
    const QString folder = PathText::deletingLastPathComponent(item.path());
    return makeRow(item, item.path(), folder, name, !filter.isActive() || filter.matches(item, name.name),
                   skipMissingInfo, planner);
}

QList<RenameRow> rows(const QList<FileItem> &items, const QList<ProposedName> &names, bool skipMissingInfo,
                      const RowFilter &filter, FileOperations *ops)
{
    RenameEngine::DestinationPlanner planner(ops);
    return makeRows(items, names, skipMissingInfo, filter, planner, true);
}

QList<RenameRow> chunkRows(const QList<FileItem> &items, const QList<ProposedName> &names, bool skipMissingInfo,
                           const RowFilter &filter, RenameEngine::DestinationPlanner &planner)
{
    return makeRows(items, names, skipMissingInfo, filter, planner, false);
}

QList<RenameRow> pendingRows(std::span<const FileItem> items)
{
    QList<RenameRow> result;
    result.reserve(qsizetype(items.size()));
    for (const FileItem &item : items) {
        RenameRow row = baseRow(item);
        row.isNamePending = true;
        result.append(std::move(row));
    }
    return result;
}

} // namespace RenamePreview
