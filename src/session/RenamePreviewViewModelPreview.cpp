// The preview pipeline: every name computed at once or range by range in the background,
// re-planning from known names, the debounces, and the restart of a waiting Rename.
//
// Each background job works on copies and captures previewGeneration when it starts;
// its progress and its result are applied only while that value is unchanged, so a newer
// request silently outdates everything started before it.
#include "session/RenamePreviewViewModel.h"
#include "session/NewNameOrder.h"

#include "engine/RenamePreview.h"
#include "model/MetadataNeed.h"
#include "session/BackgroundFree.h"

#include <QPointer>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds previewDelay = 250ms;

bool needsAINames(const std::optional<RenameSequence> &renamer)
{
    return renamer && neededMetadata(*renamer).contains(MetadataNeed::aiName);
}

struct FullInput
{
    QList<FileItem> items;
    std::optional<RenameSequence> renamer;
    std::optional<FileSortField> sortField;
    bool ascending = true;
    bool needsPhotos = false;
    bool needsDates = false; // some file's dates are still to be read for the sort
    bool sortsFirst = false; // the sort field orders by the files' own data, known already
    bool twoPhases = false;
    RowFilter filter;
    bool skipMissingInfo = false;
};

// Loads what the sort needs, sorts, names every item and makes every row. Sorting by new
// name names the list twice: once to learn the order, once more in that order so that
// sequence numbers follow it.
std::pair<QList<FileItem>, QList<RenameRow>> computePreview(FullInput in, const RenamePreview::Progress &progress,
                                                            const CancelToken &token)
{
    const qsizetype phases = in.twoPhases ? 2 : 1;
    const auto phase = [&](qsizetype number) {
        return [&progress, number, phases](qsizetype done, qsizetype total) {
            const auto [d, t] = RenamePreview::phaseProgress(done, total, number, phases);
            progress(d, t);
        };
    };
    const RenamePreview::IsCancelled isCancelled = [token] { return token.isCancelled(); };

    // Both namings of a sort by new name are one run: a pattern that ran out of time once
    // is not tried again.
    NamingRun run;
    QList<FileItem> items = std::move(in.items);
    if (in.needsDates)
        RenamePreview::loadFileStatuses(items, isCancelled);
    if (in.needsPhotos)
        items = RenamePreview::preloadImageProperties(items, phase(1), isCancelled);
    if ((in.needsPhotos || in.needsDates || in.sortsFirst) && !token.isCancelled())
        items = RenamePreview::sortItems(items, *in.sortField, in.ascending);
    auto named = RenamePreview::proposals(items, in.renamer, 0, RenamePreview::filterPositions(items, in.filter),
                                          std::nullopt, phase(in.needsPhotos ? 2 : 1), isCancelled,
                                          MetadataSource::files(), &run);

    if (in.sortField == FileSortField::newName && !token.isCancelled()) {
        items = itemsInNewNameOrder(
            named.items, RenamePreview::rows(named.items, named.names, in.skipMissingInfo, in.filter), in.ascending);
        named = RenamePreview::proposals(items, in.renamer, 0, RenamePreview::filterPositions(items, in.filter),
                                         std::nullopt, phase(2), isCancelled, MetadataSource::files(), &run);
    }
    QList<RenameRow> rows = RenamePreview::rows(named.items, named.names, in.skipMissingInfo, in.filter);
    return {std::move(named.items), std::move(rows)};
}

} // namespace

void RenamePreviewViewModel::recomputePreview(bool showOverlay)
{
    Step step(this);
    m_previewDebounce.cancel();
    m_replanDebounce.cancel();
    m_computeOverlayEnabled = showOverlay;

    const std::optional<RenameSequence> renamer = selectedRenamer();
    m_session.renamer = renamer;
    if (!needsAINames(renamer)) {
        cancelAINamingRun();
        endAINamingUI();
    }

    ++m_previewGeneration;
    if (m_previewWorker)
        m_previewWorker->cancel();
    resetLazyPreview();
    m_renameAfterPreview = false;

    if (m_session.items.isEmpty()) {
        m_previewWorker.reset();
        setRows(QList<RenameRow>());
        refreshBusy();
        startAINaming();
        return;
    }

    const bool needsPhotos = m_sortField && RenamePreview::needsImagePropertiesForSort(m_session.items, *m_sortField);
    // Dates still to be read are read in the background, like photo properties.
    const bool needsDates = m_sortField && RenamePreview::sortNeedsFileStatus(*m_sortField)
                         && RenamePreview::anyFileStatusPending(m_session.items);
    const bool byNewName = m_sortField && FileSortFields::isNewName(*m_sortField);
    // Sorting by a file's own data needs no names: the job that starts the preview sorts,
    // so that placeholder rows already stand in their final order.
    const bool sortsFirst = m_sortField && !byNewName && !needsPhotos && !needsDates;

    if (byNewName || needsPhotos || needsDates || needsAINames(renamer))
        startFullPreview(needsPhotos, needsDates, sortsFirst);
    else
        startLazyPreview(sortsFirst ? m_sortField : std::nullopt);
}

void RenamePreviewViewModel::recomputePreviewKeepingRename(bool showOverlay)
{
    const bool waiting = m_renameAfterPreview;
    recomputePreview(showOverlay);
    // The Rename was asked for names that are still to come: those of this computation.
    // An empty list leaves nothing to wait for, nor to rename.
    if (waiting)
        waitForNames();
}

void RenamePreviewViewModel::startFullPreview(bool needsPhotos, bool needsDates, bool sortsFirst)
{
    FullInput in;
    in.items = m_session.items;
    in.renamer = m_session.renamer;
    in.sortField = m_sortField;
    in.ascending = m_sortAscending;
    in.needsPhotos = needsPhotos;
    in.needsDates = needsDates;
    in.sortsFirst = sortsFirst;
    in.twoPhases = needsPhotos || (m_sortField && FileSortFields::isNewName(*m_sortField));
    in.filter = currentRowFilter();
    in.skipMissingInfo = m_skipMissingInfo;

    const qsizetype n = in.items.size();
    m_calcDoneLatest = 0;
    m_calcItemTotalLatest = n;
    m_calcTotalLatest = in.twoPhases ? n * 2 : n;

    const int generation = m_previewGeneration;
    QPointer<RenamePreviewViewModel> self(this);
    TaskRunner *tasks = m_tasks;
    RenamePreview::Progress progress = [self, generation, tasks](qsizetype done, qsizetype total) {
        tasks->post([self, generation, done, total] {
            if (!self || self->m_previewGeneration != generation)
                return;
            Step step(self.data());
            self->m_calcDoneLatest = done;
            self->m_calcTotalLatest = total;
            self->updateLoadOverlay();
        });
    };
    m_previewWorker = runTask<PreviewComputation>(
        *m_tasks,
        [in = std::move(in), progress, base = m_rows, baseVisible = m_visibleRows](const CancelToken &token) {
            auto [items, rows] = computePreview(in, progress, token);
            return PreviewComputation{std::move(items), prepareRows(std::move(rows), base, baseVisible, in.filter)};
        },
        [self, generation](PreviewComputation &&result, const CancelToken &token) {
            if (self)
                self->finishPreview(std::move(result), generation, token);
        });
    refreshBusy();
}

void RenamePreviewViewModel::finishPreview(PreviewComputation &&result, int generation, const CancelToken &token)
{
    if (generation != m_previewGeneration || token.isCancelled())
        return;
    Step step(this);
    m_previewWorker.reset();
    takeItems(std::move(result.items));
    setRows(std::move(result.rows));
    refreshBusy();
    startAINaming();
    if (m_renameAfterPreview) {
        m_renameAfterPreview = false;
        // Naming by content that has just started comes first; the user renames after it.
        if (!m_isAINamingActive)
            rename();
    }
}

void RenamePreviewViewModel::startLazyPreview(std::optional<FileSortField> sortFirst)
{
    m_computeOverlayEnabled = false;
    const qsizetype n = m_session.items.size();
    m_lazyPreviewNames = QList<std::optional<ProposedName>>(n);
    // The rows shown stay until the first range brings the new list, placeholders and all:
    // that job sorts and makes every row, off the window thread.
    m_lazyRowsPending = true;
    m_lazySortFirst = sortFirst;
    m_previewWorker.reset();
    refreshBusy();
    m_lazyPreviewRequestedCount = std::max(m_lazyPreviewRequestedCount, n);
    startLazyChunk();
}

void RenamePreviewViewModel::startLazyChunk()
{
    const qsizetype start = m_lazyPreviewComputedCount;
    if (!m_lazyPreviewWorker && start < m_lazyPreviewRequestedCount) {
        // The first range is small so that names appear at once; later ones are an eighth
        // of the list, so any list is named in at most nine ranges.
        const qsizetype slotCount = m_lazyPreviewNames.size();
        const qsizetype step = start == 0 ? m_lazyPreviewChunkSize : std::max<qsizetype>(slotCount, 2000) / 8;
        const qsizetype end = std::min(start + step, m_lazyPreviewRequestedCount);
        if (end <= start || m_session.items.size() < end)
            return;

        const QList<FileItem> all = m_session.items;
        // Only the job that brings the first rows sorts.
        const std::optional<FileSortField> sortFirst = m_lazyRowsPending ? m_lazySortFirst : std::nullopt;
        const bool ascending = m_sortAscending;
        const std::optional<RenameSequence> renamer = selectedRenamer();
        const bool skip = m_skipMissingInfo;
        const RowFilter filter = currentRowFilter();
        RenameEngine::DestinationPlanner planner = m_lazyPreviewPlanner;
        if (!m_lazyNamingRun)
            m_lazyNamingRun = std::make_shared<NamingRun>();
        const std::shared_ptr<NamingRun> run = m_lazyNamingRun;
        const QList<RenameRow> exact = m_lazyExactRows;
        // The search text or a list filter changed since the named rows were planned.
        const bool replanNamed = start > 0 && m_lazyPlanFilter != filter;
        const QList<std::optional<ProposedName>> knownNames = replanNamed ? m_lazyPreviewNames
                                                                          : QList<std::optional<ProposedName>>();
        const QList<RenameRow> base = m_rows;
        const QList<RenameRow> baseVisible = m_visibleRows;
        const int generation = m_previewGeneration;
        QPointer<RenamePreviewViewModel> self(this);
        TaskRunner *tasks = m_tasks;
        RenamePreview::Progress progress = [self, generation, tasks, start](qsizetype done, qsizetype) {
            tasks->post([self, generation, start, done] {
                if (!self || self->m_previewGeneration != generation || !self->m_computeOverlayEnabled)
                    return;
                Step step(self.data());
                self->m_calcDoneLatest = start + done;
                self->updateLoadOverlay();
            });
        };
        m_lazyPreviewWorker = runTask<LazyPreviewChunk>(
            *m_tasks,
            [=](const CancelToken &token) mutable {
                RenameSession list;
                list.items = sortFirst ? RenamePreview::sortItems(all, *sortFirst, ascending) : all;
                const qsizetype length = end - start;
                const auto allPositions = RenamePreview::filterPositions(list.items, filter);
                std::optional<RenamePreview::FilterPositions> positions;
                if (allPositions)
                    positions = allPositions->mid(start, length);
                std::optional<QList<qsizetype>> shared;
                if (renamer && renamer->sharesSequenceByName())
                    shared = RenamePreview::sharedSequenceIndices(list.items, allPositions).mid(start, length);
                auto proposed = RenamePreview::proposals(list.items.mid(start, length), renamer, start, positions,
                                                         shared, progress, [token] { return token.isCancelled(); },
                                                         MetadataSource::files(), run.get());
                // The rows named so far, and the whole list as it shows next: those, and
                // placeholders for the rest. Named rows planned under another filter are
                // planned again under this one, front to back as their ranges were.
                QList<RenameRow> named;
                if (replanNamed) {
                    QList<ProposedName> known;
                    known.reserve(start);
                    for (qsizetype i = 0; i < start && i < knownNames.size() && knownNames[i]; ++i)
                        known.append(*knownNames[i]);
                    planner = RenameEngine::DestinationPlanner();
                    named = RenamePreview::chunkRows(list.items, known, skip, filter, planner);
                } else {
                    named = exact;
                }
                named.append(RenamePreview::chunkRows(proposed.items, proposed.names, skip, filter, planner));
                QList<RenameRow> rows = named;
                rows.append(RenamePreview::pendingRows(std::span<const FileItem>(list.items).subspan(end)));
                list.mergeLoadedMetadata(proposed.items);
                return LazyPreviewChunk{all,
                                        std::move(list.items),
                                        std::move(proposed.names),
                                        end,
                                        std::move(named),
                                        std::move(planner),
                                        prepareRows(std::move(rows), base, baseVisible, filter),
                                        filter};
            },
            [self, generation, start](LazyPreviewChunk &&chunk, const CancelToken &token) {
                if (self)
                    self->mergeLazyChunk(std::move(chunk), generation, start, token);
            });
        refreshBusy();
        return;
    }

    // Nothing to start: a Rename that waited for the names may go on once they are all
    // known and nothing else is still computing rows.
    const bool allKnown = m_lazyPreviewComputedCount >= m_lazyPreviewNames.size();
    if (!m_lazyPreviewWorker && allKnown && m_renameAfterPreview && !m_previewWorker && !m_replanWorker) {
        m_renameAfterPreview = false;
        rename();
    }
}

void RenamePreviewViewModel::mergeLazyChunk(LazyPreviewChunk &&chunk, int generation, qsizetype start,
                                            const CancelToken &token)
{
    if (generation != m_previewGeneration || token.isCancelled())
        return;
    Step step(this);
    m_lazyPreviewWorker.reset();
    // The job's list (sorted, with what it loaded) replaces the list it started from. A
    // list changed meanwhile without a new preview cannot take it: it is named anew.
    if (!m_session.items.isSharedWith(chunk.startItems)) {
        recomputePreviewKeepingRename(m_computeOverlayEnabled);
        return;
    }
    takeItems(chunk.items);
    for (qsizetype i = 0; i < chunk.names.size() && start + i < m_lazyPreviewNames.size(); ++i)
        m_lazyPreviewNames[start + i] = chunk.names[i];
    m_lazyPreviewComputedCount = chunk.endIndex;
    m_lazyPreviewPlanner = std::move(chunk.planner);
    m_lazyExactRows = std::move(chunk.namedRows);
    m_lazyPlanFilter = chunk.filter;
    m_lazyRowsPending = false;
    m_lazySortFirst.reset();
    setRows(std::move(chunk.prepared));
    const qsizetype endIndex = chunk.endIndex;
    freeInBackground(std::move(chunk));

    m_calcDoneLatest = endIndex;
    if (endIndex == m_lazyPreviewNames.size())
        finishLazyPreview();
    // The next range starts before the overlay is worked out again: a calculating status
    // that went between two ranges would wait anew to be revealed, and with ranges shorter
    // than that delay never show.
    startLazyChunk();
    refreshBusy();
}

void RenamePreviewViewModel::finishLazyPreview()
{
    // Ranges are planned front to back without knowing which names later ranges give up,
    // so a numbered row may not need its number: plan the whole list once more.
    const bool anyNumbered = std::any_of(m_lazyExactRows.cbegin(), m_lazyExactRows.cend(),
                                         [](const RenameRow &row) { return row.isDuplicate; });
    // The filter changed while the last range was named: its rows and those before follow
    // the new one only once planned again, and a re-plan waiting for the change has nothing
    // left to do.
    const bool filterChanged = m_lazyPlanFilter != currentRowFilter();
    if (filterChanged)
        m_replanDebounce.cancel();
    if (anyNumbered || filterChanged)
        startReplanWorker({m_session.items, {}, m_lazyPreviewNames});
}

void RenamePreviewViewModel::requestLazyNames(qsizetype count, bool showOverlay)
{
    Step step(this);
    if (m_lazyPreviewNames.isEmpty())
        return;
    const qsizetype slotCount = m_lazyPreviewNames.size();
    m_lazyPreviewRequestedCount = std::max(m_lazyPreviewRequestedCount, std::min(count, slotCount));
    if (showOverlay) {
        m_computeOverlayEnabled = true;
        m_calcDoneLatest = m_lazyPreviewComputedCount;
        m_calcTotalLatest = m_calcItemTotalLatest = slotCount;
        // Shown from now on, not only from the running range's next progress report.
        updateLoadOverlay();
    }
    startLazyChunk();
}

bool RenamePreviewViewModel::isPreviewIncomplete() const
{
    return !m_lazyPreviewNames.isEmpty() && m_lazyPreviewComputedCount < m_lazyPreviewNames.size();
}

void RenamePreviewViewModel::replan()
{
    Step step(this);
    if (m_lastResult || m_isRenaming || m_isAINamingActive)
        return;
    // Recomputing in place of a re-plan is the pipeline's choice, not an edit of the
    // renamer or the list: a waiting Rename goes on waiting.
    if (m_previewWorker || m_previewDebounce.isPending()) {
        recomputePreviewKeepingRename(false);
        return;
    }
    // Names still being computed range by range are not computed again: none of them
    // depends on the search text or a list filter. The next range's job plans the rows
    // named so far again under the filter as it stands then, and a change under the last
    // range is planned after it (finishLazyPreview).
    if (isPreviewIncomplete()) {
        if (!m_lazyPreviewWorker)
            recomputePreviewKeepingRename(false);
        return;
    }
    // The names come from the rows shown; the job finds them (or finds a row without one,
    // and the list is named anew).
    startReplanWorker({m_session.items, m_rows, {}});
}

void RenamePreviewViewModel::startReplanWorker(ReplanInput &&input)
{
    if (m_replanWorker)
        m_replanWorker->cancel();
    ++m_previewGeneration;
    const int generation = m_previewGeneration;
    const bool skip = m_skipMissingInfo;
    const RowFilter filter = currentRowFilter();
    QPointer<RenamePreviewViewModel> self(this);
    m_replanWorker = runTask<PreviewComputation>(
        *m_tasks,
        [in = std::move(input), skip, filter, base = m_rows, baseVisible = m_visibleRows](const CancelToken &) {
            QList<ProposedName> names;
            names.reserve(in.items.size());
            if (in.rows.isEmpty()) {
                for (const std::optional<ProposedName> &name : in.names) {
                    if (name)
                        names.append(*name);
                }
            } else {
                QHash<QUuid, const RenameRow *> byID;
                byID.reserve(in.rows.size());
                for (const RenameRow &row : in.rows) {
                    if (!byID.contains(row.id))
                        byID.insert(row.id, &row);
                }
                for (const FileItem &item : in.items) {
                    const RenameRow *row = byID.value(item.id);
                    if (!row || row->isNamePending || !row->proposedName)
                        break;
                    names.append({*row->proposedName, row->missingInfo});
                }
            }
            PreviewComputation result;
            result.items = in.items;
            // A name missing: the rows cannot be planned from the names known. The rows
            // shown are named anew; names of a preview's own ranges are left as they are.
            if (names.size() != in.items.size()) {
                result.planned = false;
                result.incomplete = !in.rows.isEmpty();
                return result;
            }
            result.rows = prepareRows(RenamePreview::rows(in.items, names, skip, filter), base, baseVisible, filter);
            return result;
        },
        [self, generation](PreviewComputation &&result, const CancelToken &token) {
            if (self)
                self->finishReplan(std::move(result), generation, token);
        });
}

void RenamePreviewViewModel::finishReplan(PreviewComputation &&result, int generation, const CancelToken &token)
{
    if (generation != m_previewGeneration || token.isCancelled())
        return;
    Step step(this);
    m_replanWorker.reset();
    if (result.incomplete) {
        recomputePreviewKeepingRename(false);
        return;
    }
    if (result.planned) {
        if (!m_lazyExactRows.isEmpty())
            m_lazyExactRows = result.rows.rows;
        setRows(std::move(result.rows));
    }
    refreshBusy();
    // Also when nothing was planned: the Rename goes through its checks again rather than
    // wait for a computation that nothing started.
    if (m_renameAfterPreview) {
        m_renameAfterPreview = false;
        rename();
    }
}

void RenamePreviewViewModel::resetLazyPreview()
{
    if (m_lazyPreviewWorker)
        m_lazyPreviewWorker->cancel();
    if (m_replanWorker)
        m_replanWorker->cancel();
    m_lazyPreviewWorker.reset();
    m_replanWorker.reset();
    if (!m_lazyPreviewNames.isEmpty())
        markChanged(RowsChange); // isPreviewIncomplete may change
    freeInBackground(std::exchange(m_lazyPreviewNames, {}));
    freeInBackground(std::exchange(m_lazyExactRows, {}));
    m_lazyPreviewComputedCount = 0;
    m_lazyPreviewRequestedCount = 0;
    m_lazyPreviewPlanner = RenameEngine::DestinationPlanner();
    m_lazyNamingRun.reset();
    m_lazyPlanFilter = RowFilter();
    m_lazyRowsPending = false;
    m_lazySortFirst.reset();
}

void RenamePreviewViewModel::schedulePreview()
{
    Step step(this);
    QPointer<RenamePreviewViewModel> self(this);
    m_previewDebounce.schedule(*m_env.scheduler, previewDelay, [self] {
        if (!self)
            return;
        Step step(self.data());
        self->recomputePreviewKeepingRename(false);
    });
}

void RenamePreviewViewModel::flushPendingPreview()
{
    Step step(this);
    if (m_previewDebounce.cancel())
        recomputePreviewKeepingRename(false);
    else if (m_replanDebounce.cancel())
        replan();
}

void RenamePreviewViewModel::setSort(const std::optional<FileSortField> &field, bool ascending)
{
    Step step(this);
    m_sortField = field;
    m_sortAscending = ascending;
    markChanged(SortChange);
    recomputePreview(true);
}

void RenamePreviewViewModel::moveFiles(const QSet<qsizetype> &offsets, qsizetype destination)
{
    Step step(this);
    // A manual order only lasts without a sort.
    m_sortField.reset();
    markChanged(SortChange);
    m_session.moveItems(offsets, destination);
    recomputePreview(true);
}

void RenamePreviewViewModel::refreshBusy()
{
    // A replan does not count: it only re-plans names already shown.
    m_isBusy = !m_scanWorkers.isEmpty() || m_mergeWorker || m_previewWorker || m_lazyPreviewWorker ||
               m_renameWorker || m_undoWorker || m_keepWhenFollowed;
    // Announced only when it, or what of it a Rename cannot wait for, differs.
    markChanged(BusyChange);
    noteUndoAvailability();
    updateLoadOverlay();
}

bool RenamePreviewViewModel::isBusyBeyondNaming() const
{
    // A load lasts until its first rows show: the rows until then are those from before it.
    const bool loading =
        !m_scanWorkers.isEmpty() || m_mergeWorker || (m_loadSnapshot && (m_lazyRowsPending || m_previewWorker));
    return loading || m_renameWorker || m_undoWorker || m_keepWhenFollowed;
}

bool RenamePreviewViewModel::waitForNames()
{
    if (isPreviewIncomplete()) {
        m_renameAfterPreview = true;
        requestLazyNames(m_session.items.size(), true);
        return true;
    }
    if (m_previewWorker || m_replanWorker) {
        m_renameAfterPreview = true;
        m_computeOverlayEnabled = true;
        updateLoadOverlay();
        return true;
    }
    return false;
}

void RenamePreviewViewModel::forgetWaitingRename()
{
    if (!std::exchange(m_renameAfterPreview, false))
        return;
    m_computeOverlayEnabled = false;
    updateLoadOverlay();
}

void RenamePreviewViewModel::takeItems(QList<FileItem> items)
{
    freeInBackground(std::exchange(m_session.items, std::move(items)));
}

void RenamePreviewViewModel::forgetItemsAfterResult()
{
    if (m_followWorker)
        m_followWorker->cancel();
    m_followWorker.reset();
    m_keepWhenFollowed = false;
    freeInBackground(std::exchange(m_itemsBeforeResult, {}));
    freeInBackground(std::exchange(m_itemsAfterResult, {}));
}
