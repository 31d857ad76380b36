// The change signals: what a step changed is announced once the step is complete, and
// only where the values differ from those announced before; the notice of the visible
// rows; the language model's availability; the receiver of moved files.
#include "session/RenamePreviewViewModel.h"

#include "session/BackgroundFree.h"

#include <QPointer>

namespace {

// Texts by code units and actions with their ids: an action moved past an equal one, or a
// name retyped in another normalisation form, is a change a view must show.
bool sameRenamers(const QList<RenameSequence> &a, const QList<RenameSequence> &b)
{
    // Lists that share storage are equal without a look at their elements. takeAnnouncements keeps
    // its copy sharing with the model's list, so a renamers mark without an edit usually ends
    // here.
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const RenameSequence &x = a[i];
        const RenameSequence &y = b[i];
        if (x.name != y.name || x.uuid != y.uuid || x.actions.size() != y.actions.size())
            return false;
        for (qsizetype j = 0; j < x.actions.size(); ++j) {
            // The id is compared on its own because action equality ignores it. With two equal
            // actions whose ids are 1 and 2, swapping them leaves == true at both places, and only
            // the id test at j = 0 reports the move.
            if (x.actions[j].id != y.actions[j].id || !(x.actions[j] == y.actions[j]))
                return false;
        }
    }
    return true;
}

// A summary is replaced as a whole, never edited, and its failures carry new ids.
bool sameResult(const std::optional<RenameResultSummary> &a, const std::optional<RenameResultSummary> &b)
{
    // Two missing summaries are the same, one missing and one present are not. Below this point
    // both hold a value and can be dereferenced.
    if (!a || !b)
        return !a && !b;
    if (a->renamed != b->renamed || a->failed != b->failed || a->undoFailures != b->undoFailures
        || a->firstError != b->firstError || a->operations != b->operations || a->failures.size() != b->failures.size())
        return false;
    // The sizes were found equal above, so one index serves both lists. The ids stand for the
    // failures' contents, which holds only as long as a failure is never edited in place.
    for (qsizetype i = 0; i < a->failures.size(); ++i) {
        if (a->failures[i].id != b->failures[i].id)
            return false;
    }
    return true;
}

} // namespace

// What the views were last told, group by group.
struct RenamePreviewViewModel::Announced
{
    // The initial values count as already announced: the first time a group is marked, it is
    // signalled only if the model differs from these defaults, for example when sorting is no
    // longer ascending.
    QList<RenameSequence> renamers;
    RenamerLayout layout;
    std::optional<QString> selectedRenamerID;
    std::optional<RenamerRef> renamerJustUsed;
    bool isBusy = false;
    bool isBusyBeyondNaming = false;
    std::optional<QString> statusMessage;
    std::optional<QString> preferencesNotice;
    std::optional<RenameResultSummary> lastResult;
    QString filterText;
    QSet<FileKind> filterKinds;
    QSet<QString> filterExtensions;
    bool filterAdjustedOnly = false;
    std::optional<QSet<QUuid>> filterListIDs;
    bool isRenameFromListPresented = false;
    // Order: include folders, folders only, include subfolders, skip missing info.
    // takeAnnouncements fills the array in the same order.
    std::array<bool, 4> scanOptions{};
    QList<FileMoves> undoStack;
    bool canUndo = false;
    bool isRenaming = false;
    bool isMovingFiles = false;
    QList<RenameRow> visibleRows;
    // Order: changed, duplicate, blocked name, missing info.
    std::array<int, 4> counts{};
    QStringList missingInfoLabels;
    QList<KindFacet> kindFacets;
    QList<ExtensionFacet> extensionFacets;
    bool isPreviewIncomplete = false;
    std::optional<FileSortField> sortField;
    bool sortAscending = true;
    std::optional<LoadStatus> loadStatus;
    bool isAINamingActive = false;
    std::optional<QPair<int, int>> aiNamingProgress;
    std::optional<QPair<int, int>> aiProgressLatest;
    bool aiNamingSuppressed = false;
    std::optional<AINamingFailure> aiNamingFailure;
    bool isAIAvailable = false;
    std::optional<QString> renamersSaveError;
    bool renamersSaveWaitsForLock = false;
};

// Opens a step. Steps nest, since public methods call each other: addFilesIfAllowed raises the
// depth to 1 and the clearFiles and addURLs it calls each raise it to 2 and drop it back to 1, so
// views hear of the clearing and the new scan together, when the depth returns to 0.
RenamePreviewViewModel::Step::Step(RenamePreviewViewModel *model) : m_model(model)
{
    ++m_model->m_stepDepth;
}

// Closes the step, on early returns too, and announces once the outermost one ends. Slots run
// inside this call and may delete the model, so nothing may touch m_model after it. The model must
// still exist when a step closes.
RenamePreviewViewModel::Step::~Step()
{
    if (--m_model->m_stepDepth == 0)
        m_model->emitPendingChanges();
}

namespace {

// Stores `now` in `kept` and tells whether it differed.
template <class T>
bool update(T &kept, const T &now)
{
    // Relies on the type's own ==. A type whose equality overlooks something views must show needs
    // its own comparison instead, as the renamers have.
    if (kept == now)
        return false;
    kept = now;
    return true;
}

} // namespace

// Turns marks into the signals to send. A mark only says that a group may have changed; the group
// is compared with the values announced last, which are then brought up to date. A flag that went
// from false to true and back within one step therefore stays silent, while a change whose group
// was never marked goes unnoticed until something marks it.
quint32 RenamePreviewViewModel::takeAnnouncements(quint32 marked, quint32 forced)
{
    if (!m_announced)
        m_announced = std::make_shared<Announced>();
    Announced &a = *m_announced;
    quint32 changed = 0;
    const auto note = [&](Change bit, bool differs) {
        if (differs)
            changed |= bit;
    };

    if (marked & RenamersChange) {
        const bool differs = !sameRenamers(a.renamers, m_renamers);
        // Stored even when nothing differs, so that both lists share storage again and the next
        // comparison can take the short way.
        a.renamers = m_renamers;
        note(RenamersChange, differs);
    }
    if (marked & LayoutChange)
        note(LayoutChange, update(a.layout, m_layout));
    if (marked & SelectionChange)
        note(SelectionChange, update(a.selectedRenamerID, m_selectedRenamerID));
    if (marked & JustUsedChange)
        note(JustUsedChange, update(a.renamerJustUsed, m_renamerJustUsed));
    if (marked & BusyChange) {
        bool differs = update(a.isBusy, m_isBusy);
        // The |= matters here and in the groups below: || would skip the later updates once one
        // value differed, leaving stale copies that would be announced as changes at a later mark.
        differs |= update(a.isBusyBeyondNaming, isBusyBeyondNaming());
        note(BusyChange, differs);
    }
    if (marked & StatusChange)
        note(StatusChange, update(a.statusMessage, m_statusMessage));
    if (marked & ResultChange) {
        const bool differs = !sameResult(a.lastResult, m_lastResult);
        a.lastResult = m_lastResult;
        note(ResultChange, differs);
    }
    if (marked & FiltersChange) {
        bool differs = update(a.filterText, m_filterText);
        differs |= update(a.filterKinds, m_filterKinds);
        differs |= update(a.filterExtensions, m_filterExtensions);
        differs |= update(a.filterAdjustedOnly, m_filterAdjustedOnly);
        differs |= update(a.filterListIDs, m_filterListIDs);
        note(FiltersChange, differs);
    }
    if (marked & RenameFromListChange)
        note(RenameFromListChange, update(a.isRenameFromListPresented, m_isRenameFromListPresented));
    if (marked & ScanOptionsChange)
        note(ScanOptionsChange,
             update(a.scanOptions, std::array<bool, 4>{m_includeFolders, m_foldersOnly, m_includeSubfolders,
                                                       m_skipMissingInfo}));
    if (marked & UndoChange) {
        bool differs = update(a.undoStack, m_undoStack);
        differs |= update(a.canUndo, canUndo());
        note(UndoChange, differs);
    }
    if (marked & RenamingChange) {
        bool differs = update(a.isRenaming, m_isRenaming);
        differs |= update(a.isMovingFiles, isMovingFiles());
        note(RenamingChange, differs);
    }
    if (marked & RowsChange) {
        // Rows made off the window thread bring the change already worked out against the
        // rows announced last, when those are still the ones it was worked out from.
        std::optional<VisibleRowsHint> hint = std::exchange(m_visibleRowsHint, std::nullopt);
        // The hint is used only if both ends still share storage with the lists it was worked out
        // from. If the rows were replaced or edited since, its change would describe other rows,
        // and the difference is worked out afresh here.
        if (hint && a.visibleRows.isSharedWith(hint->before) && m_visibleRows.isSharedWith(hint->after))
            m_visibleRowsChange = hint->change;
        else
            m_visibleRowsChange = VisibleRowsChange::between(a.visibleRows, m_visibleRows);
        freeInBackground(std::move(hint));
        // Takes over the new rows and hands the old ones away to be freed, which can take long for
        // a long list. It has to follow the comparison above, which still needs the old rows.
        freeInBackground(std::exchange(a.visibleRows, m_visibleRows));
        bool differs = !m_visibleRowsChange.isEmpty() || std::exchange(m_rowsDiffer, false);
        differs |= update(a.counts, std::array<int, 4>{m_changedCount, m_duplicateCount, m_blockedNameCount,
                                                       m_missingInfoCount});
        differs |= update(a.missingInfoLabels, m_missingInfoLabels);
        differs |= update(a.kindFacets, m_kindFacets);
        differs |= update(a.extensionFacets, m_extensionFacets);
        differs |= update(a.isPreviewIncomplete, isPreviewIncomplete());
        note(RowsChange, differs);
    }
    if (marked & SortChange) {
        bool differs = update(a.sortField, m_sortField);
        differs |= update(a.sortAscending, m_sortAscending);
        note(SortChange, differs);
    }
    if (marked & LoadStatusChange)
        note(LoadStatusChange, update(a.loadStatus, m_loadStatus));
    if (marked & AINamingChange) {
        bool differs = update(a.isAINamingActive, m_isAINamingActive);
        differs |= update(a.aiNamingProgress, m_aiNamingProgress);
        differs |= update(a.aiProgressLatest, m_aiProgressLatest);
        differs |= update(a.aiNamingSuppressed, m_aiNamingSuppressed);
        differs |= update(a.aiNamingFailure, aiNamingFailure());
        note(AINamingChange, differs);
    }
    if (marked & AIAvailableChange)
        note(AIAvailableChange, update(a.isAIAvailable, isAIAvailable()));
    if (marked & PreferencesNoticeChange)
        note(PreferencesNoticeChange, update(a.preferencesNotice, m_preferencesNotice));
    if (marked & SaveErrorChange) {
        bool differs = update(a.renamersSaveError, m_renamersSaveError);
        differs |= update(a.renamersSaveWaitsForLock, renamersSaveWaitsForLock());
        note(SaveErrorChange, differs);
    }
    // Forced groups go out whether or not a difference was found or the group was marked.
    return changed | forced;
}

// Sends the signals in rounds until nothing is pending. A step that closes inside a slot comes
// back here, finds m_emitting set and returns at once; its marks are picked up by the loop below.
// Slots that keep changing values in answer to each other would keep the loop going.
void RenamePreviewViewModel::emitPendingChanges()
{
    // A slot that changes the controller while a round goes out has its changes announced
    // in the next round, after every listener has heard this one.
    if (m_emitting)
        return;
    m_emitting = true;
    QPointer<RenamePreviewViewModel> self(this);
    while (self && (m_pendingChanges || m_forcedChanges)) {
        // Both masks are emptied before any signal goes out, so whatever a slot marks belongs to
        // the next round and is not lost.
        const quint32 changes =
            takeAnnouncements(std::exchange(m_pendingChanges, 0), std::exchange(m_forcedChanges, 0));
        // Nothing differed, so stateChanged is not sent either. The loop ends by its own
        // condition, as both masks are now zero unless something was marked meanwhile.
        if (!changes)
            continue;
        if (changes & RenamersChange)
            emit renamersChanged();
        // Any slot may delete the model, which turns the QPointer null. It is therefore tested
        // again before each further signal; emitting from a deleted object would be undefined
        // behaviour.
        if (self && (changes & LayoutChange))
            emit layoutChanged();
        if (self && (changes & SelectionChange))
            emit selectedRenamerChanged();
        if (self && (changes & JustUsedChange))
            emit renamerJustUsedChanged();
        if (self && (changes & BusyChange))
            emit isBusyChanged();
        if (self && (changes & StatusChange))
            emit statusMessageChanged();
        if (self && (changes & ResultChange))
            emit lastResultChanged();
        if (self && (changes & FiltersChange))
            emit filtersChanged();
        if (self && (changes & RenameFromListChange))
            emit isRenameFromListPresentedChanged();
        if (self && (changes & ScanOptionsChange))
            emit scanOptionsChanged();
        if (self && (changes & UndoChange))
            emit undoStackChanged();
        if (self && (changes & RenamingChange))
            emit isRenamingChanged();
        if (self && (changes & RowsChange))
            emit rowsChanged();
        if (self && (changes & SortChange))
            emit sortChanged();
        if (self && (changes & LoadStatusChange))
            emit loadStatusChanged();
        if (self && (changes & AINamingChange))
            emit aiNamingChanged();
        if (self && (changes & AIAvailableChange))
            emit isAIAvailableChanged();
        if (self && (changes & SaveErrorChange))
            emit renamersSaveErrorChanged();
        if (self && (changes & PreferencesNoticeChange))
            emit preferencesNoticeChanged();
        // Comes last and once a round, after the signals of the single groups, for listeners that
        // care about any change.
        if (self)
            emit stateChanged();
    }
    // The flag is a member, so it is reset only while the model still exists.
    if (self)
        m_emitting = false;
}

// Brings the model in line with a change in whether a language model can be used. When none is
// available, only the announcement remains to be done.
void RenamePreviewViewModel::aiAvailabilityChanged()
{
    Step step(this);
    // The naming group is marked too because its failure value comes from a function, not a stored
    // field. Marking costs only a comparison if nothing changed, and the early return below still
    // announces through the step.
    markChanged(AIAvailableChange | AINamingChange);
    if (!isAIAvailable())
        return;
    addPendingSmartRename();
    // A model that starts answering names the files that wait for generated names, and
    // those that no model answered for before, unless a preview is being computed (its
    // end starts naming) or files are moving.
    if (mayStartAINamingNow()) {
        forgetAINamingFailures({AIFailure::notAnswering});
        startAINaming();
    }
}

void RenamePreviewViewModel::setMovedFilesSink(std::shared_ptr<MovedFilesSink> sink)
{
    m_env.movedFiles = sink ? std::move(sink) : std::make_shared<NullMovedFilesSink>();
}
