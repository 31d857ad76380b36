// Undo of the newest batch, and the result screen's Reveal, Keep Files in List and Done.
#include "session/RenamePreviewViewModel.h"

#include "engine/FollowRenames.h"
#include "engine/RenameEngine.h"
#include "platform/FileManager.h"
#include "platform/FileOperations.h"
#include "session/UndoLeftovers.h"

#include <QPointer>

#include <algorithm>

struct RenamePreviewViewModel::UndoExecution
{
    FileMoves undone; // the moves the undo made, in the order made
    FileMoves failed; // batch moves not taken back, in batch order
    QList<RenameEngine::ItemStamp> failedStamps;
    std::optional<QString> firstError;
    // The files not restored, each where it is now, with the name it should get back.
    QList<RenameResultSummary::Failure> left;
    // With the list at the batch's paths: the list before the undo, and at the paths the
    // undo gave the files back.
    QList<FileItem> itemsBefore;
    QList<FileItem> itemsAfter;
};


bool RenamePreviewViewModel::canUndo() const
{
    // A scan started before an undo would add files at paths that the undo then gives to
    // other files (an undone swap), so no undo while one runs.
    return !m_undoStack.isEmpty() && !m_isRenaming && !m_undoWorker && m_scanWorkers.isEmpty() &&
           !m_mergeWorker && !m_keepWhenFollowed;
}

void RenamePreviewViewModel::noteUndoAvailability()
{
    if (canUndo() == m_canUndoShown)
        return;
    m_canUndoShown = canUndo();
    markChanged(UndoChange);
}

void RenamePreviewViewModel::undoLastRename()
{
    Step step(this);
    if (!canUndo())
        return;
    // The files move back: a Rename waiting for the names of the list as it was ends.
    forgetWaitingRename();
    const FileMoves moves = m_undoStack.last();
    const QList<RenameEngine::ItemStamp> stamps = m_undoStamps.value(m_undoStamps.size() - 1);
    const bool atNewPaths = !m_undoListAtNewPaths.isEmpty() && m_undoListAtNewPaths.last();

    // The list follows the files back when it holds them at their new paths; that is
    // worked out with the undo, off the window thread.
    const QList<FileItem> items = atNewPaths ? m_session.items : QList<FileItem>();
    QPointer<RenamePreviewViewModel> self(this);
    m_undoWorker = runTask<UndoExecution>(
        *m_tasks,
        [moves, stamps, items, atNewPaths, ops = fileOperations()](const CancelToken &) {
            UndoExecution undo = performUndo(moves, stamps, *ops);
            if (atNewPaths) {
                undo.itemsBefore = items;
                undo.itemsAfter = RenamePreview::itemsAfterRenames(items, undo.undone);
            }
            return undo;
        },
        [self, atNewPaths, guard = m_env.terminationGuard](UndoExecution &&undo, const CancelToken &) {
            if (self)
                self->finishUndo(std::move(undo), atNewPaths);
            else
                guard->enable(); // the files have stopped moving, with nobody left to say so
        });
    // isMovingFiles turns with it.
    markChanged(RenamingChange);
    m_env.terminationGuard->disable();
    refreshBusy();
}

std::shared_ptr<FileOperations> RenamePreviewViewModel::fileOperations() const
{
    if (m_env.fileOperations)
        return m_env.fileOperations;
    // The system's instance lives for the whole process.
    return std::shared_ptr<FileOperations>(&FileOperations::system(), [](FileOperations *) {});
}

RenamePreviewViewModel::UndoExecution RenamePreviewViewModel::performUndo(const FileMoves &moves,
                                                                          const QList<RenameEngine::ItemStamp> &stamps,
                                                                          FileOperations &ops)
{
    // The engine never moves onto an existing item and leaves alone an item that is no
    // longer the one the batch put there.
    const RenameEngine::UndoResult result = RenameEngine::undoBatch(moves, stamps, ops);
    UndoExecution undo;
    undo.undone = result.moves;
    for (qsizetype position : result.failedPositions) {
        undo.failed.append(moves.at(position));
        undo.failedStamps.append(stamps.value(position));
    }
    if (!result.failures.isEmpty())
        undo.firstError = result.failures.first().error.text();
    undo.left = filesLeftByUndo(undo.failed, result.failures, undo.firstError);
    return undo;
}

void RenamePreviewViewModel::finishUndo(UndoExecution &&undo, bool atNewPaths)
{
    Step step(this);
    m_undoWorker.reset();
    forgetItemsAfterResult();
    markChanged(RenamingChange);
    filesStoppedMoving();
    refreshBusy();

    if (!undo.undone.isEmpty())
        m_env.movedFiles->filesMoved(undo.undone);
    if (atNewPaths) {
        if (m_session.items.isSharedWith(undo.itemsBefore))
            takeItems(undo.itemsAfter);
        else
            takeItems(RenamePreview::itemsAfterRenames(m_session.items, undo.undone));
    }

    if (!undo.failed.isEmpty()) {
        m_undoStack.last() = undo.failed;
        m_undoStamps.last() = undo.failedStamps;
        markChanged(UndoChange);
        const int n = movedFileCount(undo.failed);
        RenameResultSummary summary;
        summary.renamed = n;
        summary.firstError = undo.firstError;
        summary.operations = undo.failed;
        summary.undoFailures = n;
        summary.failures = std::move(undo.left);
        m_lastResult = std::move(summary);
        markChanged(ResultChange);
        setStatusMessage(QString::number(n) + (n == 1 ? QStringLiteral(" file") : QStringLiteral(" files")) +
                         QStringLiteral(" could not be restored. Fix the conflict and choose Retry Undo."));
    } else {
        m_undoStack.removeLast();
        m_undoStamps.removeLast();
        if (!m_undoListAtNewPaths.isEmpty())
            m_undoListAtNewPaths.removeLast();
        markChanged(UndoChange);
        if (m_lastResult) {
            m_lastResult.reset();
            markChanged(ResultChange);
        }
        if (!m_selectedRenamerID && m_renamerJustUsed && findRenamer(m_renamerJustUsed->id))
            setSelectedRenamerID(m_renamerJustUsed->id);
        if (m_renamerJustUsed) {
            m_renamerJustUsed.reset();
            markChanged(JustUsedChange);
        }
    }
    noteUndoAvailability();
    recomputePreview(false);
}

int RenamePreviewViewModel::movedFileCount(const FileMoves &moves)
{
    QSet<QString> destinations;
    int count = 0;
    for (const FileMove &move : moves) {
        if (!destinations.contains(move.from))
            ++count;
        destinations.insert(move.to);
    }
    return count;
}

QStringList RenamePreviewViewModel::finalDestinations(const FileMoves &moves)
{
    QSet<QString> sources;
    QStringList taken;
    for (qsizetype i = moves.size() - 1; i >= 0; --i) {
        const FileMove &move = moves.at(i);
        if (!sources.contains(move.to))
            taken.append(move.to);
        sources.insert(move.from);
    }
    std::reverse(taken.begin(), taken.end());
    return taken;
}

void RenamePreviewViewModel::revealInFileManager()
{
    if (!m_lastResult)
        return;
    const QStringList destinations = finalDestinations(m_lastResult->operations);
    if (destinations.isEmpty())
        return;
    const QStringList shown = destinations.mid(0, revealLimit);
    QPointer<RenamePreviewViewModel> self(this);
    auto failed = [self] {
        if (self)
            self->setStatusMessage(FileRevealer::failureMessage());
    };
    if (m_env.fileRevealer)
        m_env.fileRevealer->reveal(shown, failed);
    else
        FileManager::showItems(shown, failed);
}

void RenamePreviewViewModel::keepFilesInList()
{
    Step step(this);
    if (!m_lastResult || m_lastResult->undoFailures > 0 || m_isRenaming || m_undoWorker)
        return;
    // The list at the files' new places is still being worked out: keep them once it is.
    if (m_followWorker && m_session.items.isSharedWith(m_itemsBeforeResult)) {
        m_keepWhenFollowed = true;
        refreshBusy();
        return;
    }
    // Worked out while the result was shown, unless the list changed since.
    if (m_session.items.isSharedWith(m_itemsBeforeResult) && !m_followWorker)
        takeItems(m_itemsAfterResult);
    else
        takeItems(RenamePreview::itemsAfterRenames(m_session.items, m_lastResult->operations));
    forgetItemsAfterResult();
    if (!m_undoListAtNewPaths.isEmpty())
        m_undoListAtNewPaths.last() = true;
    m_lastResult.reset();
    markChanged(ResultChange);
    setFilterListIDs(std::nullopt);
    if (const std::optional<RenameSequence> renamer = selectedRenamer()) {
        flushPendingPersist();
        m_renamerJustUsed = RenamerRef{renamer->uuid, renamer->name};
        markChanged(JustUsedChange);
        setSelectedRenamerID(std::nullopt);
    }
    recomputePreview(false);
}

void RenamePreviewViewModel::closeRename()
{
    Step step(this);
    // Done while an undo still runs would drop the result but keep the list.
    if (m_isRenaming || m_undoWorker)
        return;
    if (m_lastResult) {
        m_lastResult.reset();
        markChanged(ResultChange);
    }
    forgetItemsAfterResult();
    clearFiles(false);
}
