// Adding files: background scans, the load overlay, Cancel and Clear List, and the scan
// options.
//
// A load is everything from the first scan request while nothing loads until no scan and
// no full preview runs any more. Cancel within a load puts back the list from before it;
// scanGeneration makes every scan started before a Cancel or a Clear List stale.
#include "session/RenamePreviewViewModel.h"

#include "engine/FileScanner.h"
#include "engine/RenamePreview.h"
#include "platform/PreferencesStore.h"
#include "platform/StoredBool.h"
#include "session/BackgroundFree.h"
#include "session/ScanSettingKeys.h"

#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <numeric>

namespace {

using namespace std::chrono_literals;

// Shorter loads never show the overlay, so they cause no flicker.
constexpr std::chrono::milliseconds revealDelay = 300ms;

} // namespace

std::optional<double> RenamePreviewViewModel::LoadStatus::fraction() const
{
    if (!total || *total < 1)
        return std::nullopt;
    return std::min(1.0, double(count) / double(*total));
}

void RenamePreviewViewModel::addFiles(const QList<QUrl> &urls)
{
    addURLs(urls, m_includeFolders, m_foldersOnly, m_includeSubfolders);
}

void RenamePreviewViewModel::addURLs(const QList<QUrl> &urls, bool includeFolders, bool foldersOnly,
                                     bool includeSubfolders)
{
    Step step(this);
    if (m_isRenaming || m_undoWorker || m_lastResult)
        return;

    // Only an option that differs from the current one was chosen here: the others are
    // what the file holds, and writing them again would undo a change another window (or a
    // hand) makes there meanwhile.
    if (m_store && (includeFolders != m_includeFolders || foldersOnly != m_foldersOnly ||
                    includeSubfolders != m_includeSubfolders)) {
        PreferencesStore::Batch batch(*m_store);
        if (includeFolders != m_includeFolders)
            m_store->setValue(ScanSettingKeys::includeFolders, includeFolders);
        if (foldersOnly != m_foldersOnly)
            m_store->setValue(ScanSettingKeys::foldersOnly, foldersOnly);
        if (includeSubfolders != m_includeSubfolders)
            m_store->setValue(ScanSettingKeys::includeSubfolders, includeSubfolders);
    }
    m_includeFolders = m_session.scanOptions.includeFolders = includeFolders;
    m_foldersOnly = m_session.scanOptions.foldersOnly = foldersOnly;
    m_includeSubfolders = m_session.scanOptions.includeSubfolders = includeSubfolders;
    markChanged(ScanOptionsChange);
    m_session.grantAccess(urls);
    m_aiNamingSuppressed = false;
    // The files join the list: a Rename waiting for the names of the list as it was ends.
    forgetWaitingRename();

    const ScanOptions options = m_session.scanOptions;
    // A list sorted by a date needs every file's dates before it can be shown in order: read
    // them here, off the window thread, rather than walk the list again afterwards.
    const bool readDates = m_sortField && RenamePreview::sortNeedsFileStatus(*m_sortField);
    const QUuid scanID = QUuid::createUuid();
    const int generation = m_scanGeneration;
    if (m_scanWorkers.isEmpty() && !m_mergeWorker && !m_previewWorker) {
        // A new load; a request while one is under way joins it and keeps its snapshot.
        m_loadSnapshot = m_session.items;
        m_scanFoundLatest = 0;
        m_scanProgressByID.clear();
        m_completedScanFound = 0;
    }

    QPointer<RenamePreviewViewModel> self(this);
    TaskRunner *tasks = m_tasks;
    m_scanWorkers.insert(scanID, runTask<QList<FileItem>>(
                                     *m_tasks,
                                     [=](const CancelToken &token) {
                                         const auto cancelled = [token] { return token.isCancelled(); };
                                         QList<FileItem> found = FileScanner::scan(
                                             urls, options,
                                             [=](qsizetype count) {
                                                 tasks->post([=] {
                                                     if (self)
                                                         self->reportScanProgress(count, generation, scanID);
                                                 });
                                             },
                                             cancelled);
                                         if (readDates)
                                             RenamePreview::loadFileStatuses(found, cancelled);
                                         return found;
                                     },
                                     [=](QList<FileItem> &&found, const CancelToken &token) {
                                         if (self)
                                             self->finishScan(std::move(found), generation, scanID, token);
                                     }));
    refreshBusy();
}

void RenamePreviewViewModel::reportScanProgress(qsizetype count, int generation, const QUuid &scanID)
{
    if (generation != m_scanGeneration || !m_scanWorkers.contains(scanID))
        return;
    Step step(this);
    m_scanProgressByID.insert(scanID, count);
    m_scanFoundLatest = m_completedScanFound + std::accumulate(m_scanProgressByID.cbegin(), m_scanProgressByID.cend(),
                                                               qsizetype(0));
    updateLoadOverlay();
}

void RenamePreviewViewModel::finishScan(QList<FileItem> &&found, int generation, const QUuid &scanID,
                                        const CancelToken &token)
{
    if (generation != m_scanGeneration)
        return;
    Step step(this);
    m_scanWorkers.remove(scanID);
    m_scanProgressByID.remove(scanID);
    m_completedScanFound += found.size();
    m_scanFoundLatest = m_completedScanFound + std::accumulate(m_scanProgressByID.cbegin(), m_scanProgressByID.cend(),
                                                               qsizetype(0));
    if (token.isCancelled()) {
        refreshBusy();
        return;
    }
    // The files found join the list off the window thread; the load goes on until then.
    m_foundToMerge.append(std::move(found));
    startMerge();
}

void RenamePreviewViewModel::startMerge()
{
    if (m_mergeWorker || m_foundToMerge.isEmpty()) {
        refreshBusy();
        return;
    }
    const QList<QList<FileItem>> found = std::exchange(m_foundToMerge, {});
    const QList<FileItem> base = m_session.items;
    const int generation = m_scanGeneration;
    QPointer<RenamePreviewViewModel> self(this);
    m_mergeWorker = runTask<QList<FileItem>>(
        *m_tasks,
        [base, found](const CancelToken &) {
            RenameSession merged;
            merged.items = base;
            for (const QList<FileItem> &batch : found)
                merged.addItems(batch);
            return merged.items;
        },
        [self, generation, base, found](QList<FileItem> &&merged, const CancelToken &token) mutable {
            if (self)
                self->finishMerge(std::move(merged), std::move(base), std::move(found), generation, token);
        });
    refreshBusy();
}

void RenamePreviewViewModel::finishMerge(QList<FileItem> &&merged, QList<FileItem> base,
                                         QList<QList<FileItem>> found, int generation, const CancelToken &token)
{
    // The list the merge started from is freed off the window thread, whatever happens.
    const auto freeBase = qScopeGuard([&base] { freeInBackground(std::move(base)); });
    // Cancel and Clear List make every merge of the load stale.
    if (generation != m_scanGeneration || token.isCancelled()) {
        freeInBackground(std::move(merged));
        return;
    }
    Step step(this);
    m_mergeWorker.reset();
    if (!m_session.items.isSharedWith(base)) {
        // The list changed meanwhile (files were removed): merge into the list as it is.
        m_foundToMerge = found + m_foundToMerge;
        startMerge();
        return;
    }
    takeItems(std::move(merged));
    // More files found meanwhile join first; the preview follows the last merge.
    if (!m_foundToMerge.isEmpty()) {
        startMerge();
        return;
    }
    recomputePreview(true);
}

void RenamePreviewViewModel::updateLoadOverlay()
{
    std::optional<LoadStatus> status;
    const bool computing = m_previewWorker || m_lazyPreviewWorker || m_replanWorker;
    // A load lasts until its files are in the list and its first rows are shown.
    const bool loading = !m_scanWorkers.isEmpty() || m_mergeWorker || (m_loadSnapshot && m_lazyRowsPending);
    if (loading)
        status = LoadStatus{LoadStatus::Kind::scanning, m_scanFoundLatest, std::nullopt, std::nullopt};
    else if (m_computeOverlayEnabled && computing)
        status = LoadStatus{LoadStatus::Kind::calculating, m_calcDoneLatest, m_calcTotalLatest, m_calcItemTotalLatest};

    if (!status) {
        m_loadRevealTask.cancel();
        m_loadRevealPresent = false;
        setLoadStatus(std::nullopt);
        m_loadStatusLatest.reset();
        // The load is over: Cancel can no longer take it back.
        if (!m_previewWorker)
            m_loadSnapshot.reset();
        return;
    }
    m_loadStatusLatest = status;
    if (m_loadStatus) {
        setLoadStatus(status);
        return;
    }
    if (m_loadRevealPresent)
        return;
    m_loadRevealPresent = true;
    QPointer<RenamePreviewViewModel> self(this);
    m_loadRevealTask.schedule(*m_env.scheduler, revealDelay, [self] {
        if (!self || !self->m_loadStatusLatest)
            return;
        Step step(self.data());
        self->setLoadStatus(self->m_loadStatusLatest);
    });
}

void RenamePreviewViewModel::setLoadStatus(const std::optional<LoadStatus> &status)
{
    if (status == m_loadStatus)
        return;
    m_loadStatus = status;
    markChanged(LoadStatusChange);
}

void RenamePreviewViewModel::cancelScans()
{
    ++m_scanGeneration;
    for (const CancelToken &token : std::as_const(m_scanWorkers))
        token.cancel();
    m_scanWorkers.clear();
    if (m_mergeWorker)
        m_mergeWorker->cancel();
    m_mergeWorker.reset();
    m_foundToMerge.clear();
    m_scanProgressByID.clear();
    m_completedScanFound = 0;
}

void RenamePreviewViewModel::cancelLoading()
{
    Step step(this);
    cancelScans();
    m_renameAfterPreview = false;

    // Names of a list that was not just loaded go on being computed; only the overlay goes.
    if (!m_loadSnapshot && (isPreviewIncomplete() || m_replanWorker)) {
        m_computeOverlayEnabled = false;
        refreshBusy();
        return;
    }
    ++m_previewGeneration;
    if (m_previewWorker)
        m_previewWorker->cancel();
    m_previewWorker.reset();
    resetLazyPreview();
    if (m_loadSnapshot) {
        const QList<FileItem> snapshot = *std::exchange(m_loadSnapshot, std::nullopt);
        takeItems(snapshot);
        recomputePreview(false);
        return;
    }
    refreshBusy();
}

void RenamePreviewViewModel::clearFiles(bool keepUndoHistory)
{
    Step step(this);
    if (m_isRenaming || m_undoWorker)
        return;
    cancelScans();
    forgetItemsAfterResult();

    ++m_previewGeneration;
    if (m_previewWorker)
        m_previewWorker->cancel();
    m_previewWorker.reset();
    resetLazyPreview();
    m_renameAfterPreview = false;
    m_computeOverlayEnabled = false;
    m_loadSnapshot.reset();

    cancelAINamingRun();
    endAINamingUI();
    m_aiNamingSuppressed = false;

    freeInBackground(std::exchange(m_session.items, {}));
    m_session.clear();
    setRows(QList<RenameRow>());

    if (keepUndoHistory) {
        // The list no longer holds the last batch's files at their old paths.
        if (!m_undoListAtNewPaths.isEmpty())
            m_undoListAtNewPaths.last() = true;
    } else if (!m_undoStack.isEmpty() || !m_undoListAtNewPaths.isEmpty()) {
        m_undoStack.clear();
        m_undoListAtNewPaths.clear();
        m_undoStamps.clear();
        markChanged(UndoChange);
    }
    if (m_renamerJustUsed) {
        m_renamerJustUsed.reset();
        markChanged(JustUsedChange);
    }
    clearFilters();
    setStatusMessage(std::nullopt);
    refreshBusy();
}

void RenamePreviewViewModel::setIncludeSubfolders(bool include)
{
    Step step(this);
    m_includeSubfolders = m_session.scanOptions.includeSubfolders = include;
    markChanged(ScanOptionsChange);
    if (m_store)
        m_store->setValue(ScanSettingKeys::includeSubfolders, include);
}

void RenamePreviewViewModel::readScanSettings()
{
    if (m_store) {
        m_includeFolders = storedBool(*m_store, ScanSettingKeys::includeFolders).value_or(false);
        m_foldersOnly = storedBool(*m_store, ScanSettingKeys::foldersOnly).value_or(false);
        m_includeSubfolders = storedBool(*m_store, ScanSettingKeys::includeSubfolders).value_or(true);
        m_skipMissingInfo = storedBool(*m_store, ScanSettingKeys::skipMissingInfo).value_or(false);
    }
    m_session.scanOptions.includeSubfolders = m_includeSubfolders;
    m_session.scanOptions.includeFolders = m_includeFolders;
    m_session.scanOptions.foldersOnly = m_foldersOnly;
}

void RenamePreviewViewModel::takeInScanSettings(const QStringList &keys)
{
    const QStringList ours{ScanSettingKeys::includeFolders, ScanSettingKeys::foldersOnly,
                           ScanSettingKeys::includeSubfolders, ScanSettingKeys::skipMissingInfo};
    if (std::none_of(keys.cbegin(), keys.cend(), [&](const QString &key) { return ours.contains(key); }))
        return;
    Step step(this);
    const bool skipped = m_skipMissingInfo;
    // The store holds the file's values now, or this window's own changes it has not
    // written yet: either way what this window shows and uses.
    readScanSettings();
    markChanged(ScanOptionsChange);
    // A rename under way or a result shown keeps its rows; the next computation uses the
    // value.
    if (m_skipMissingInfo != skipped && !m_lastResult && !m_isRenaming)
        recomputePreview(false);
}
