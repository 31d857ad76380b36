// The Rename command: its wait for names still being computed, the choice of rows, the
// write-access check, the background batch and its completion.
#include "session/RenamePreviewViewModel.h"

#include "engine/FolderAccessManager.h"
#include "engine/RenameEngine.h"
#include "engine/FollowRenames.h"
#include "platform/FileOperations.h"
#include "platform/PathText.h"

#include <QPointer>

#include <algorithm>
#include <numeric>

struct RenamePreviewViewModel::BatchExecution
{
    int renamed = 0;
    int failed = 0;
    std::optional<QString> firstError;
    FileMoves operations;
    QList<RenameEngine::ItemStamp> stamps; // one per operation
    QList<RenameResultSummary::Failure> failures;
    // Nothing was renamed: the message says why.
    std::optional<QString> refusal;
    // No row shown had a name to take: nothing was tried, and nothing is said.
    bool nothingShown = false;
};

struct RenamePreviewViewModel::RenamePlan
{
    FileMoves pairs; // deepest first
    QList<RenameResultSummary::Failure> obstacles;
    // Nothing starts: the message says why.
    std::optional<QString> refusal;
};

namespace {

bool isCandidate(const RenameRow &row)
{
    return !row.nameProblem && !row.isNamePending && !row.isOutsideFilter && !row.newName.isEmpty();
}

QString folderOf(const RenameRow &row)
{
    return PathText::deletingLastPathComponent(row.path());
}

} // namespace

void RenamePreviewViewModel::rename()
{
    Step step(this);
    // The rows must reflect the last edit.
    flushPendingPreview();
    // Files whose rows are still being made count: the Rename waits for them below.
    if ((m_rows.isEmpty() && m_session.items.isEmpty()) || m_lastResult)
        return;
    // Refused before any wait: what a load brings, a batch or an undo changes the list
    // under it. The window offers no Rename meanwhile.
    if (isBusyBeyondNaming())
        return;
    // Names still being computed are waited for; the pipeline calls again once they are
    // all known, however often it has to compute them anew meanwhile.
    if (waitForNames())
        return;
    if (std::any_of(m_rows.cbegin(), m_rows.cend(), [](const RenameRow &row) { return row.isNamePending; })) {
        recomputePreview(false);
        m_renameAfterPreview = true;
        requestLazyNames(m_session.items.size(), true);
        return;
    }

    // The rows renamed are those shown. While a job still works them out for the filter as
    // it stands, the batch's own job filters the rows. A Rename that waited for the names
    // has the filter of its press: any change of a filter ended the wait.
    std::optional<RowFilter> refilter;
    if (m_visibleRowsWorker)
        refilter = currentRowFilter();
    else if (std::none_of(m_visibleRows.cbegin(), m_visibleRows.cend(), isCandidate))
        return;

    // The moves are planned, the folders checked and the batch run off the window thread:
    // a long list takes a while to walk, and the check writes to the disk. On Linux the
    // check asks the user nothing, so it can run there; a refusal comes back as the message.
    m_isRenaming = true;
    markChanged(RenamingChange);
    const std::shared_ptr<FolderAccessManager> access = m_env.folderAccess;
    QPointer<RenamePreviewViewModel> self(this);
    m_renameWorker = runTask<BatchExecution>(
        *m_tasks,
        [rows = refilter ? m_rows : m_visibleRows, refilter, access, ops = fileOperations()](const CancelToken &) {
            const QList<RenameRow> shown = refilter ? refilter->filter(rows) : rows;
            if (std::none_of(shown.cbegin(), shown.cend(), isCandidate)) {
                BatchExecution none;
                none.nothingShown = true;
                return none;
            }
            RenamePlan plan = planRename(shown, *access);
            if (plan.refusal || (plan.pairs.isEmpty() && plan.obstacles.isEmpty())) {
                BatchExecution refused;
                refused.refusal = plan.refusal;
                return refused;
            }
            return performBatch(plan.pairs, plan.obstacles, *ops);
        },
        [self, guard = m_env.terminationGuard](BatchExecution &&batch, const CancelToken &) {
            if (self)
                self->finishRename(std::move(batch));
            else
                guard->enable(); // the files have stopped moving, with nobody left to say so
        });
    m_env.terminationGuard->disable();
    refreshBusy();
}

RenamePreviewViewModel::RenamePlan RenamePreviewViewModel::planRename(const QList<RenameRow> &visibleRows,
                                                                      FolderAccessManager &folderAccess)
{
    RenamePlan plan;
    QList<RenameRow> candidates;
    std::copy_if(visibleRows.cbegin(), visibleRows.cend(), std::back_inserter(candidates), isCandidate);
    if (candidates.isEmpty())
        return plan;

    // Only folders whose files really change are checked, so a list without changes asks
    // nothing of the system.
    QStringList changing;
    for (const RenameRow &row : std::as_const(candidates)) {
        if (row.willRename())
            changing.append(row.path());
    }
    const FolderAccessManager::WriteAccess access = folderAccess.checkWriteAccess(changing);
    if (access.declined) {
        plan.refusal = QStringLiteral("Renaming needs access to the files\u2019 folder. No files were changed.");
        return plan;
    }

    if (!access.obstacles.isEmpty()) {
        for (const RenameRow &row : std::as_const(candidates)) {
            const QString folder = folderOf(row);
            const auto obstacle = access.obstacles.constFind(folder);
            if (row.willRename() && obstacle != access.obstacles.cend())
                plan.obstacles.append({PathText::lastPathComponent(row.path()), folder,
                                       FolderAccessManager::obstacleMessage(folder, *obstacle)});
        }
        candidates.removeIf([&](const RenameRow &row) { return access.obstacles.contains(folderOf(row)); });
        if (std::none_of(candidates.cbegin(), candidates.cend(), [](const RenameRow &row) { return row.willRename(); })) {
            QStringList folders = access.obstacles.keys();
            std::sort(folders.begin(), folders.end());
            QStringList texts;
            for (const QString &folder : folders.mid(0, 3))
                texts.append(FolderAccessManager::obstacleMessage(folder, access.obstacles.value(folder)));
            plan.refusal = texts.join(u'\n') + QStringLiteral("\nNo files were changed.");
            return plan;
        }
    }

    // The contents of a folder move before the folder; equal depths keep the list's order.
    QList<qsizetype> depth;
    depth.reserve(candidates.size());
    for (const RenameRow &row : std::as_const(candidates))
        depth.append(PathText::pathComponents(row.path()).size());
    QList<qsizetype> order(candidates.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return depth.at(a) > depth.at(b); });

    plan.pairs.reserve(order.size());
    for (qsizetype index : std::as_const(order)) {
        const RenameRow &row = candidates.at(index);
        plan.pairs.append({row.path(), PathText::appendingPathComponent(folderOf(row), row.newName)});
    }
    return plan;
}

RenamePreviewViewModel::BatchExecution
RenamePreviewViewModel::performBatch(const FileMoves &pairs, const QList<RenameResultSummary::Failure> &obstacles,
                                     FileOperations &ops)
{
    const RenameEngine::BatchResult result = RenameEngine::renameBatch(pairs, ops);

    BatchExecution batch;
    batch.renamed = result.renamed;
    batch.failed = result.failed + int(obstacles.size());
    for (const RenameEngine::Failure &failure : result.failures)
        batch.failures.append({PathText::lastPathComponent(failure.path),
                               PathText::deletingLastPathComponent(failure.path), failure.error.text()});
    batch.failures.append(obstacles);
    if (result.firstError)
        batch.firstError = result.firstError->text();
    else if (!obstacles.isEmpty())
        batch.firstError = obstacles.first().reason;
    batch.operations = result.performed;
    batch.stamps = result.stamps;
    return batch;
}

void RenamePreviewViewModel::finishRename(BatchExecution &&batch)
{
    Step step(this);
    m_renameWorker.reset();
    filesStoppedMoving();
    m_isRenaming = false;
    markChanged(RenamingChange);
    refreshBusy();

    if (batch.nothingShown)
        return;
    if (batch.refusal) {
        setStatusMessage(batch.refusal);
        return;
    }
    if (batch.renamed == 0 && batch.failed == 0) {
        setStatusMessage(QStringLiteral("Nothing to rename: the new names match the old ones."));
        return;
    }
    if (!batch.operations.isEmpty()) {
        m_undoStack.append(batch.operations);
        m_undoStamps.append(batch.stamps);
        m_undoListAtNewPaths.append(false);
        markChanged(UndoChange);
    }
    RenameResultSummary summary;
    summary.renamed = batch.renamed;
    summary.failed = batch.failed;
    summary.firstError = batch.firstError;
    summary.operations = batch.operations;
    summary.failures = std::move(batch.failures);
    m_lastResult = std::move(summary);
    markChanged(ResultChange);
    noteUndoAvailability();
    if (!batch.operations.isEmpty()) {
        m_env.movedFiles->filesMoved(batch.operations);
        followResult(batch.operations);
    }
}

void RenamePreviewViewModel::followResult(const FileMoves &moves)
{
    // What the list becomes if the user keeps the files, worked out while the result is
    // read: following 100,000 files takes a second or more.
    forgetItemsAfterResult();
    m_itemsBeforeResult = m_session.items;
    QPointer<RenamePreviewViewModel> self(this);
    m_followWorker = runTask<QList<FileItem>>(
        *m_tasks,
        [items = m_session.items, moves](const CancelToken &) { return RenamePreview::itemsAfterRenames(items, moves); },
        [self](QList<FileItem> &&items, const CancelToken &token) {
            if (self)
                self->finishFollowingResult(std::move(items), token);
        });
}

void RenamePreviewViewModel::finishFollowingResult(QList<FileItem> &&items, const CancelToken &token)
{
    // Given up: the result was closed, or another batch ran.
    if (!m_followWorker || !(*m_followWorker == token))
        return;
    Step step(this);
    m_followWorker.reset();
    m_itemsAfterResult = std::move(items);
    if (std::exchange(m_keepWhenFollowed, false)) {
        refreshBusy();
        keepFilesInList();
    }
}

void RenamePreviewViewModel::filesStoppedMoving()
{
    m_env.terminationGuard->enable();
    if (!m_renameWorker && !m_undoWorker)
        runFilesStoppedMovingActions();
}
