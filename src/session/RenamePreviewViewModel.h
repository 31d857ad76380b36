#pragma once

#include "engine/BatchResult.h"
#include "engine/DestinationPlanner.h"
#include "engine/FileSortField.h"
#include "engine/ProposedName.h"
#include "engine/RenameRow.h"
#include "engine/RenameSession.h"
#include "engine/RowFilter.h"
#include "model/FileItem.h"
#include "model/FileKind.h"
#include "model/RenameSequence.h"
#include "model/RenamerLayoutNode.h"
#include "model/RenamerLibrary.h"
#include "session/FileMove.h"
#include "session/RenameResultSummary.h"
#include "session/Scheduler.h"
#include "session/SessionEnvironment.h"
#include "model/RenamerStorage.h"
#include "model/RenamersFile.h"
#include "session/TaskRunner.h"
#include "model/RenamerTemplate.h"
#include "session/AINameCache.h"
#include "session/AIServices.h"
#include "session/VisibleRowsChange.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class FolderAccessManager;
class NamingRun;
class PreferencesStore;
class StoredLibrary;

// The session controller: one object on the main thread that owns the renamer library
// with its sidebar tree, the working list, the preview, the filters, the background work,
// the undo history and the saving of renamers. Views read its properties and call its
// operations; nothing else holds session state.
//
// Change signals are emitted once a step is complete (a public call, a timer tick or a
// background completion, including every operation such a step calls), each at most once
// per step and followed by stateChanged, so a view never sees half of a change. A signal
// goes out only when the values it stands for differ from those of its previous emission
// (a refused toggle is the one exception: it announces its kept value again, so that the
// control shows it). Changes made by a slot while the signals of a step go out are
// announced after them, in a round of their own, so every listener sees the notices in
// the order the changes happened.
//
// The operations that are steps of the controller's own pipeline (assigning rows,
// re-planning, the debounces, the end of a batch) are private: called from outside they
// could leave its state unbalanced. Tests reach them through ControllerTestAccess.
//
// The member functions are split over several source files by concern: state and
// start-up, the sidebar library, persistence with import and export, renamer operations
// and the preview.
class RenamePreviewViewModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString selectedRenamerID READ selectedRenamerIDText NOTIFY selectedRenamerChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString statusMessage READ statusMessageText NOTIFY statusMessageChanged)
    Q_PROPERTY(bool isRenameFromListPresented READ isRenameFromListPresented WRITE setRenameFromListPresented NOTIFY
                   isRenameFromListPresentedChanged)
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filtersChanged)
    Q_PROPERTY(bool filterAdjustedOnly READ filterAdjustedOnly WRITE setFilterAdjustedOnly NOTIFY filtersChanged)
    Q_PROPERTY(bool includeFolders READ includeFolders NOTIFY scanOptionsChanged)
    Q_PROPERTY(bool foldersOnly READ foldersOnly NOTIFY scanOptionsChanged)
    Q_PROPERTY(bool includeSubfolders READ includeSubfolders NOTIFY scanOptionsChanged)
    Q_PROPERTY(bool skipMissingInfo READ skipMissingInfo WRITE setSkipMissingInfo NOTIFY scanOptionsChanged)
    Q_PROPERTY(bool isRenaming READ isRenaming NOTIFY isRenamingChanged)
    Q_PROPERTY(bool isMovingFiles READ isMovingFiles NOTIFY isRenamingChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY undoStackChanged)
    Q_PROPERTY(int changedCount READ changedCount NOTIFY rowsChanged)
    Q_PROPERTY(int duplicateCount READ duplicateCount NOTIFY rowsChanged)
    Q_PROPERTY(int blockedNameCount READ blockedNameCount NOTIFY rowsChanged)
    Q_PROPERTY(int missingInfoCount READ missingInfoCount NOTIFY rowsChanged)
    Q_PROPERTY(QStringList missingInfoLabels READ missingInfoLabels NOTIFY rowsChanged)
    Q_PROPERTY(bool isPreviewIncomplete READ isPreviewIncomplete NOTIFY rowsChanged)
    Q_PROPERTY(bool hasActiveFilter READ hasActiveFilter NOTIFY filtersChanged)
    Q_PROPERTY(bool textFilterAffectsSequence READ textFilterAffectsSequence NOTIFY stateChanged)
    Q_PROPERTY(bool isAIAvailable READ isAIAvailable NOTIFY isAIAvailableChanged)

public:
    // One entry of the sidebar: a folder with its renamers resolved, or a top-level renamer.
    struct SidebarItem
    {
        enum class Kind { folder, renamer };
        Kind kind = Kind::renamer;
        // Folders.
        QString folderID;
        QString folderName;
        QList<RenameSequence> renamers;
        // Top-level renamers.
        RenameSequence renamer;

        // "folder:" and the folder's id, or the renamer's uuid.
        QString id() const;
    };

    // A folder for menus and pickers.
    struct FolderRef
    {
        QString id;
        QString name;
        bool operator==(const FolderRef &) const = default;
    };

    // Where a renamer stands: in a folder (folderID) or at the top level, at `index` of
    // that list.
    struct Placement
    {
        std::optional<QString> folderID;
        qsizetype index = 0;
        bool operator==(const Placement &) const = default;
    };

    struct RenamerImportResult
    {
        int added = 0;
        int alreadyHad = 0;
        bool operator==(const RenamerImportResult &) const = default;
    };

    // The load overlay: files found by the running scans, or names computed so far.
    struct LoadStatus
    {
        enum class Kind { scanning, calculating };
        Kind kind = Kind::scanning;
        qsizetype count = 0;
        std::optional<qsizetype> total;     // calculating only
        std::optional<qsizetype> itemTotal; // calculating only: files in the list

        // count / total capped at 1; none without a total of at least 1.
        std::optional<double> fraction() const;
        bool operator==(const LoadStatus &) const = default;
    };

    struct KindFacet
    {
        FileKind kind;
        int count = 0;
        bool operator==(const KindFacet &) const = default;
    };

    struct ExtensionFacet
    {
        QString ext; // lower case; empty for files without an extension
        int count = 0;
        bool operator==(const ExtensionFacet &) const = default;
    };

    struct RenamerRef
    {
        QString id;
        QString name;
        bool operator==(const RenamerRef &) const = default;
    };

    // The application's controller: loads the renamers from the environment's standard
    // store and saves to it.
    explicit RenamePreviewViewModel(SessionEnvironment env = SessionEnvironment::production(), QObject *parent = nullptr);
    // With renamers: those renamers in memory only, no store. Without: as above.
    RenamePreviewViewModel(std::optional<QList<RenameSequence>> renamers, SessionEnvironment env,
                           QObject *parent = nullptr);
    // The designated start-up: renamers given or loaded from the standard store, and the
    // store (if any) that scan settings are read from and renamers are saved to.
    RenamePreviewViewModel(std::optional<QList<RenameSequence>> renamers, std::shared_ptr<PreferencesStore> store,
                           SessionEnvironment env, QObject *parent = nullptr);
    ~RenamePreviewViewModel() override;

    // --- state --------------------------------------------------------------------------
    const QList<RenameSequence> &renamers() const { return m_renamers; }
    const RenamerLayout &layout() const { return m_layout; }
    const std::optional<QString> &selectedRenamerID() const { return m_selectedRenamerID; }
    QString selectedRenamerIDText() const { return m_selectedRenamerID.value_or(QString()); }
    // The selected renamer, when the selection names one.
    std::optional<RenameSequence> selectedRenamer() const;
    const std::optional<RenamerRef> &renamerJustUsed() const { return m_renamerJustUsed; }
    bool isBusy() const { return m_isBusy; }
    // Work runs that a Rename cannot wait for: a load until its first rows show, a batch, an
    // undo, or Keep Files in List waiting for the list at the files' new places. Names being
    // computed are not such work: a Rename asked for meanwhile waits for them.
    bool isBusyBeyondNaming() const;
    const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    QString statusMessageText() const { return m_statusMessage.value_or(QString()); }
    // The window dismisses the alert by setting the message back to none.
    void setStatusMessage(const std::optional<QString> &message);
    // What became of a preferences file that could not be read (at start, or found damaged
    // while the window ran): where it was kept and what was done instead. Shown apart from
    // the status message, as the application's own alert, and set back to none the same way.
    const std::optional<QString> &preferencesNotice() const { return m_preferencesNotice; }
    void setPreferencesNotice(const std::optional<QString> &notice);
    const std::optional<RenameResultSummary> &lastResult() const { return m_lastResult; }
    bool sortAscending() const { return m_sortAscending; }
    bool isRenameFromListPresented() const { return m_isRenameFromListPresented; }
    void setRenameFromListPresented(bool presented);

    // Filters. Each assignment runs its change handling.
    const QString &filterText() const { return m_filterText; }
    void setFilterText(const QString &text);
    const QSet<FileKind> &filterKinds() const { return m_filterKinds; }
    void setFilterKinds(const QSet<FileKind> &kinds);
    const QSet<QString> &filterExtensions() const { return m_filterExtensions; }
    void setFilterExtensions(const QSet<QString> &extensions);
    bool filterAdjustedOnly() const { return m_filterAdjustedOnly; }
    void setFilterAdjustedOnly(bool on);
    const std::optional<QSet<QUuid>> &filterListIDs() const { return m_filterListIDs; }
    void setFilterListIDs(const std::optional<QSet<QUuid>> &ids);

    void toggleKindFilter(FileKind kind);
    void toggleExtensionFilter(const QString &ext);
    void clearFilters();
    RowFilter currentRowFilter() const;
    // Read from the filter's parts, not by building the filter: the file table asks this
    // for every cell it paints, and the filter of "adjusted only" with a pasted list
    // intersects two sets of up to every row.
    bool hasActiveFilter() const;
    // A search is typed and the selected renamer numbers files: the numbers also count
    // the files the search hides.
    bool textFilterAffectsSequence() const;

    // --- rows and counts ------------------------------------------------------------------
    const QList<RenameRow> &rows() const { return m_rows; }
    // The rows shown. From filterInBackgroundFrom rows on, the rows that pass an active
    // filter are worked out by a background job once the rows or the filter change
    // (searching 100,000 names takes longer than the window may wait): until it is back,
    // these are the rows worked out last, with their counts. Shorter lists, and every list
    // without an active filter, are filtered at once.
    const QList<RenameRow> &visibleRows() const { return m_visibleRows; }
    static constexpr qsizetype filterInBackgroundFrom = 2000;
    // A job works out the rows shown (see visibleRows).
    bool isFilteringRows() const { return m_visibleRowsWorker.has_value(); }
    // What the latest rowsChanged did to visibleRows, against the visible rows of the
    // rowsChanged before it: the same files in the same order with a range of changed
    // rows, or a new list (see VisibleRowsChange). Read it in a slot of rowsChanged.
    const VisibleRowsChange &visibleRowsChange() const { return m_visibleRowsChange; }
    int changedCount() const { return m_changedCount; }
    int duplicateCount() const { return m_duplicateCount; }
    int blockedNameCount() const { return m_blockedNameCount; }
    int missingInfoCount() const { return m_missingInfoCount; }
    const QStringList &missingInfoLabels() const { return m_missingInfoLabels; }
    const QList<KindFacet> &kindFacets() const { return m_kindFacets; }
    const QList<ExtensionFacet> &extensionFacets() const { return m_extensionFacets; }

    // --- the working list -----------------------------------------------------------------
    const RenameSession &session() const { return m_session; }
    // Scans the urls in the background with the current scan options.
    void addFiles(const QList<QUrl> &urls);
    // Takes the options as the current ones, saving those that differ from them (the user
    // chose them), then scans. Refused while files move or a result is shown.
    void addURLs(const QList<QUrl> &urls, bool includeFolders, bool foldersOnly, bool includeSubfolders);
    // The overlay's Cancel: stops the load and puts back the list from before it.
    void cancelLoading();
    void clearFiles(bool keepUndoHistory = false);
    const std::optional<LoadStatus> &loadStatus() const { return m_loadStatus; }

    // Scan options.
    // Stored and saved; nothing is recomputed.
    void setIncludeSubfolders(bool include);
    // The menu bar's name for the same setter.
    void toggleIncludeSubfolders(bool include) { setIncludeSubfolders(include); }
    bool includeFolders() const { return m_includeFolders; }
    bool foldersOnly() const { return m_foldersOnly; }
    bool includeSubfolders() const { return m_includeSubfolders; }
    bool skipMissingInfo() const { return m_skipMissingInfo; }
    // Refused while a result is shown or a rename runs; otherwise stored, saved and the
    // preview recomputed.
    void setSkipMissingInfo(bool skip);

    const QList<FileMoves> &undoStack() const { return m_undoStack; }
    // Something to undo, and no batch, undo or scan running.
    bool canUndo() const;
    bool isRenaming() const { return m_isRenaming; }
    // True while a rename or an undo moves files.
    bool isMovingFiles() const;
    // Keep Files in List was asked for and waits until the list at the files' new places
    // is worked out (a second or so after a batch of 100,000 files).
    bool isKeepingFiles() const { return m_keepWhenFollowed; }
    // Runs `action` now when no files are moving, else once the running rename or undo
    // has finished (before its result is applied).
    void whenFilesStopMoving(std::function<void()> action);

    std::shared_ptr<PreferencesStore> store() const { return m_store; }
    const SessionEnvironment &environment() const { return m_env; }
    // Who is told which files every batch and every undo moved. The application hands in
    // its preview window's sink once that exists; none: nobody follows the moves.
    void setMovedFilesSink(std::shared_ptr<MovedFilesSink> sink);

    // --- sidebar library ------------------------------------------------------------------
    QList<SidebarItem> sidebarItems() const;
    QList<FolderRef> sidebarFolders() const;
    std::optional<QString> folderOfRenamer(const QString &renamerID) const;
    std::optional<Placement> renamerPlacement(const QString &renamerID) const;
    QStringList folderRenamerIDs(const QString &folderID) const;
    QString folderName(const QString &folderID) const;
    QString newFolder(const QString &name);
    void renameFolder(const QString &folderID, const QString &name);
    void deleteFolder(const QString &folderID);
    void moveRenamer(const QString &renamerID, const std::optional<QString> &folderID,
                     std::optional<qsizetype> index = std::nullopt);
    void moveFolder(const QString &folderID, qsizetype index);

    // --- renamer operations ---------------------------------------------------------------
    void selectRenamer(const std::optional<QString> &renamerID);

    // --- renamer operations, action edits, naming by content (own block) ------------------
    // Index in the library of the selected renamer; none when nothing or nothing known is
    // selected.
    std::optional<qsizetype> selectedRenamerIndex() const;
    std::optional<QString> renamerName(const QString &renamerID) const;
    // Appends an empty renamer (blank: "New Renamer"), selects it and returns its uuid.
    QString newRenamer(const QString &name);
    void duplicateRenamer(const QString &renamerID);
    void renameRenamer(const QString &renamerID, const QString &name);
    void deleteRenamer(const QString &renamerID);
    void deleteSelectedRenamer();
    void addRenamerFromTemplate(const RenamerTemplate &renamerTemplate);
    // Whether a language model answers; isAIAvailableChanged when that turns.
    bool isAIAvailable() const;
    // Asks the language model for a renamer; `done` gets, on the main thread,
    // AIFailure::none once one was added, else why none was (a blank request counts as an
    // unusable answer). The model is asked whatever availability was last found. The
    // controller stays usable meanwhile.
    void createRenamerWithAI(const QString &request, std::function<void(AIFailure)> done);

    // A card's two-way binding of one action of one renamer.
    struct ActionBinding
    {
        std::function<RenameAction()> get;
        std::function<void(const RenameAction &)> set;
    };
    void addAction(RenameActionType type);
    ActionBinding actionBinding(const QString &renamerID, const QUuid &actionID);
    void setAction(const QString &renamerID, const QUuid &actionID, const RenameAction &action);
    void removeAction(const QUuid &actionID);
    // `offset` is an insertion point in the list before the move.
    void moveAction(const QUuid &actionID, qsizetype offset);

    void startAINaming();
    void stopAINaming();
    void resumeAINaming();
    int aiNamingCancelledCount() const;
    bool isAINamingActive() const { return m_isAINamingActive; }
    // (done, total) while the notice shows.
    const std::optional<QPair<int, int>> &aiNamingProgress() const { return m_aiNamingProgress; }
    const std::optional<QPair<int, int>> &aiProgressLatest() const { return m_aiProgressLatest; }
    bool isAINamingSuppressed() const { return m_aiNamingSuppressed; }
    // Files of the list that keep their names because no generated name could be had, and
    // why: after naming runs in which the model failed them, and, while the selected
    // renamer needs generated names and no model answers, every file still without one.
    // None while naming runs, after a cancel, without such a renamer, or with no failure.
    struct AINamingFailure
    {
        int count = 0;
        AIFailure reason = AIFailure::none;
        // The model server as configured, when the reason is that it is not on this
        // computer.
        QString endpoint;
        bool operator==(const AINamingFailure &) const = default;
    };
    std::optional<AINamingFailure> aiNamingFailure() const;
    // Asks again for the names of those files, once a model is found to answer (it is
    // probed again first when the last finding was no).
    void retryAINaming();
    // --- end of own block -----------------------------------------------------------------

    // --- persistence, import and export ---------------------------------------------------
    // Saves now when a save is pending (application quit or deactivation).
    void flushPendingPersist();
    bool isPersistPending() const { return m_persistDebounce.isPending(); }
    // Why the latest renamers could not be saved (a full disk, a read-only folder...):
    // present from a write of them that failed until one that succeeds. The store tries
    // again with the next change; renamersSaveErrorChanged when it turns.
    const std::optional<QString> &renamersSaveError() const { return m_renamersSaveError; }
    // The renamers wait for another process that holds the preferences (renamersSaveError
    // says who): the store saves them by itself once it lets go, with no change needed.
    bool renamersSaveWaitsForLock() const { return m_renamersSaveError && m_renamersSaveWaitsForLock; }
    // Writes the renamers again after a save that failed, without waiting for it.
    void retrySavingRenamers();
    // At quit: writes what is pending and waits for the disk; the reason when the renamers
    // are still not saved, none when they are (or there is nothing to save).
    std::optional<QString> saveRenamersBeforeQuit();
    // The same for a window that must keep answering: the write runs on a thread of its
    // own (the disk may take seconds), and `done` gets the answer on this object's thread:
    // at once when the write ends within a moment, else later. Another process that holds
    // the preferences is waited for only a moment: a quit cannot wait for it to let go.
    // `done` is called also when this object is gone by then.
    void saveRenamersBeforeQuit(std::function<void(const std::optional<QString> &)> done);
    QList<LegacyStore::PortableRenamer> exportRenamers(const std::optional<QSet<QString>> &renamerIDs,
                                                       bool includeFolderNames) const;
    RenamerImportResult importRenamers(const QList<LegacyStore::PortableRenamer> &imported);

    // --- preview --------------------------------------------------------------------------
    const std::optional<FileSortField> &sortField() const { return m_sortField; }
    void setSort(const std::optional<FileSortField> &field, bool ascending);
    // Manual reordering: the sort is turned off first.
    void moveFiles(const QSet<qsizetype> &offsets, qsizetype destination);
    // Asks the ranges to go on until the first `count` names are known.
    void requestLazyNames(qsizetype count, bool showOverlay);
    void requestAllNames(bool showOverlay = false) { requestLazyNames(m_session.items.size(), showOverlay); }
    bool isPreviewIncomplete() const;
    int previewGeneration() const { return m_previewGeneration; }

    // --- rename ---------------------------------------------------------------------------
    // Waits for names still being computed, then renames the visible rows in the
    // background; the outcome becomes lastResult and an undo entry.
    void rename();

    // ===== Batches on disk, undo, the result screen and list edits =======================
    // Takes the newest batch back (also Retry Undo after a partial undo). Refused while a
    // batch, an undo or a scan runs.
    void undoLastRename();
    // Files among the moves, each counted once however many temporary names it went
    // through.
    static int movedFileCount(const FileMoves &moves);
    // Where the moved files ended, in batch order, without temporary names.
    static QStringList finalDestinations(const FileMoves &moves);
    // Shows at most 50 renamed files of the result in the file manager.
    void revealInFileManager();
    static constexpr qsizetype revealLimit = 50;
    // The result screen's Keep Files in List and Done.
    void keepFilesInList();
    void closeRename();

    // Files handed over by the system (open requests): added, or refused with a message
    // while files move or an undo is unfinished. With `options` (files the user chose in
    // the Add Files panel) they are added as addURLs adds them, with those options.
    void addFilesIfAllowed(const QList<QUrl> &urls, const std::optional<ScanOptions> &options = std::nullopt);
    // List edits; each is refused while files move or a result is shown.
    void removeFiles(const QSet<QUuid> &ids);
    void renameRowInline(const std::optional<QString> &name, const QUuid &id);
    void resetNames(const QSet<QUuid> &ids);
    void applyListNames(const QHash<QUuid, QString> &names);
    // Every file of the list with its name, in list order, for Rename from List.
    QList<QPair<QUuid, QString>> fileNamesForList() const;
    // The row and item the preview pane shows, as listed (its dates may be unread: see
    // FileItem::isStatusLoaded); none while files move or a result is shown.
    std::optional<QPair<RenameRow, FileItem>> rowAndItem(const std::optional<QUuid> &id);

    // The position of the element with `id`: the hint itself when it still points at it,
    // else the first match, which becomes the new hint.
    template <class T>
    static std::optional<qsizetype> indexWithHint(const QUuid &id, const QList<T> &list, qsizetype &hint)
    {
        if (hint >= 0 && hint < list.size() && list.at(hint).id == id)
            return hint;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).id == id) {
                hint = i;
                return i;
            }
        }
        return std::nullopt;
    }

private:
    // A batch or an undo has ended: the termination guard is released, and once neither
    // runs the actions waiting for files to stop moving run.
    void filesStoppedMoving();
    struct BatchExecution;
    struct UndoExecution;
    struct RenamePlan;
    // The moves of a Rename, or why none can be made, from the visible rows; runs in the
    // batch's background job.
    static RenamePlan planRename(const QList<RenameRow> &visibleRows, FolderAccessManager &folderAccess);
    void followResult(const FileMoves &moves);
    void finishFollowingResult(QList<FileItem> &&items, const CancelToken &token);
    static BatchExecution performBatch(const FileMoves &pairs, const QList<RenameResultSummary::Failure> &obstacles,
                                       FileOperations &ops);
    void finishRename(BatchExecution &&batch);
    static UndoExecution performUndo(const FileMoves &moves, const QList<RenameEngine::ItemStamp> &stamps,
                                     FileOperations &ops);
    // The environment's file operations, or the system's.
    std::shared_ptr<FileOperations> fileOperations() const;
    void finishUndo(UndoExecution &&undo, bool atNewPaths);
    // While files move or a result is shown the list stays as it is.
    bool refusesListEdits() const { return m_isRenaming || m_undoWorker || m_lastResult; }
    // Marks the undo change when canUndo turned; called wherever busy work starts or ends.
    void noteUndoAvailability();

    // Parallel to m_undoStack: what each move left at its destination, so that an undo
    // never moves back an item that has changed since.
    QList<QList<RenameEngine::ItemStamp>> m_undoStamps;
    bool m_canUndoShown = false;

public:
    // ===== end of batches, undo, result screen and list edits ============================


signals:
    void renamersChanged();
    void layoutChanged();
    void selectedRenamerChanged();
    void renamerJustUsedChanged();
    void isBusyChanged();
    void statusMessageChanged();
    void preferencesNoticeChanged();
    void lastResultChanged();
    void filtersChanged();
    void isRenameFromListPresentedChanged();
    void scanOptionsChanged();
    void undoStackChanged();
    void isRenamingChanged();
    // Rows, visible rows, counts, labels, facets and whether the preview is incomplete.
    void rowsChanged();
    void sortChanged();
    void loadStatusChanged();
    // Whether naming by content runs, its progress, and whether the user stopped it.
    void aiNamingChanged();
    // Whether a language model answers turned (a local model server started or stopped
    // answering).
    void isAIAvailableChanged();
    void renamersSaveErrorChanged();
    // After every step that changed anything, after the specific signals.
    void stateChanged();

private:
    friend struct ControllerTestAccess;

    enum Change : quint32 {
        RenamersChange = 1u << 0,
        LayoutChange = 1u << 1,
        SelectionChange = 1u << 2,
        JustUsedChange = 1u << 3,
        BusyChange = 1u << 4,
        StatusChange = 1u << 5,
        ResultChange = 1u << 6,
        FiltersChange = 1u << 7,
        RenameFromListChange = 1u << 8,
        ScanOptionsChange = 1u << 9,
        UndoChange = 1u << 10,
        RenamingChange = 1u << 11,
        RowsChange = 1u << 12,
        SortChange = 1u << 13,
        LoadStatusChange = 1u << 14,
        AINamingChange = 1u << 15,
        AIAvailableChange = 1u << 16,
        SaveErrorChange = 1u << 17,
        PreferencesNoticeChange = 1u << 18,
    };

    // Opened by every public operation, timer tick and completion; the outermost one
    // emits the signals of everything that changed inside it.
    class Step
    {
    public:
        explicit Step(RenamePreviewViewModel *model);
        ~Step();
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;

    private:
        RenamePreviewViewModel *m_model;
    };
    friend class Step;

    // Marks what a step may have changed; the signal goes out when the values differ from
    // those last announced.
    void markChanged(quint32 changes) { m_pendingChanges |= changes; }
    // Announces again even an unchanged value: a refused toggle.
    void reannounce(quint32 changes) { m_forcedChanges |= changes; }
    void emitPendingChanges();
    // Keeps of each marked group what it is now; the bits whose values changed, and the
    // forced ones, are returned.
    quint32 takeAnnouncements(quint32 marked, quint32 forced);
    struct Announced;
    std::shared_ptr<Announced> m_announced; // shared_ptr: the type is complete in one file only
    quint32 m_forcedChanges = 0;
    bool m_emitting = false;
    // setRows changed the rows since the last rowsChanged.
    bool m_rowsDiffer = false;
    VisibleRowsChange m_visibleRowsChange;
    // The language model's availability turned.
    void aiAvailabilityChanged();
    AIServices::ListenerID m_aiListener = 0;

    void setSelectedRenamerID(const std::optional<QString> &id);
    const RenameSequence *findRenamer(const QString &renamerID) const;
    // Takes one occurrence of the renamer out of the tree; does not save.
    void removeRenamerFromLayout(const QString &renamerID);
    // Puts an imported renamer into the folder of that name, made when missing.
    void addToImportFolder(const QString &folderName, const QString &renamerID);
    // Saving: now, or 1.0 s after the last call.
    void persistNow();
    void schedulePersist();
    // Hands renamers and layout to the store, if any, which writes them on its own thread.
    void writeRenamers();
    // A write of the store ended (on the main thread); a file found damaged was kept aside
    // by it when `keptAsidePath` is given.
    void storeSaved(quint64 revision, const QString &error, bool waitsForLock, const QString &keptAsidePath = {},
                    const QString &keptAsideReason = {});
    // The renamers are not saved, for this reason.
    void setRenamersSaveError(const QString &error, bool waitsForLock);
    // Reads the scan options and the skip option from the store (defaults for what it
    // lacks), into the working list's options too.
    void readScanSettings();
    // The store took in `keys` from its file (another window or a hand changed them): the
    // scan settings among them are shown and used from now on, and never written back.
    void takeInScanSettings(const QStringList &keys);
    // Notes what changed in the library since it was last noted (see m_libraryChanges);
    // answers whether anything had.
    bool recordLibraryChanges();
    // The preferences file holds `fileHolds` now (after a write of this controller's
    // changes up to `writtenGeneration`, or changed by another window or a hand): the
    // library takes in every part that this controller has not changed since.
    void takeInStoredLibrary(const RenamerLibrary &fileHolds, std::optional<quint64> writtenGeneration);
    qsizetype folderIndex(const QString &folderID) const;
    QStringList folderNames(const std::optional<QString> &exceptFolderID = std::nullopt) const;
    // Runs the actions waiting for files to stop moving, in order, each once.
    void runFilesStoppedMovingActions();

    // What the window thread would otherwise work out from a list of rows: the facets of
    // every row, and the visible rows with their counts under the filter named.
    struct RowsDigest
    {
        RowFilter filter;
        QList<KindFacet> kindFacets;
        QList<ExtensionFacet> extensionFacets;
        QList<RenameRow> visibleRows;
        int changedCount = 0;
        int duplicateCount = 0;
        int blockedNameCount = 0;
        int missingInfoCount = 0;
        QStringList missingInfoLabels;
    };
    // The change of the visible rows from `before` to `after`, worked out off the thread.
    struct VisibleRowsHint
    {
        QList<RenameRow> before;
        QList<RenameRow> after;
        VisibleRowsChange change;
    };
    // Rows made by a background job, with their digest and how they differ from the rows
    // the job started from (`base`, with `base`'s visible rows), all worked out there.
    struct PreparedRows
    {
        QList<RenameRow> rows;
        QList<RenameRow> base;
        bool differsFromBase = true;
        RowsDigest digest;
        VisibleRowsHint visibleRowsHint;
    };
    static void countFacets(const QList<RenameRow> &rows, RowsDigest &digest);
    static void countVisible(RowsDigest &digest);
    static RowsDigest digestRows(const QList<RenameRow> &rows, const RowFilter &filter);
    // Runs in a background job.
    static PreparedRows prepareRows(QList<RenameRow> rows, const QList<RenameRow> &base,
                                    const QList<RenameRow> &baseVisible, const RowFilter &filter);
    // Assigns the rows: facets, pruned filters, visible rows and counts follow.
    void setRows(const QList<RenameRow> &rows);
    // The same for prepared rows, using what was worked out as long as it still holds.
    void setRows(PreparedRows &&prepared);
    // Puts `items` in the working list; the list it replaces is freed off the window thread.
    void takeItems(QList<FileItem> items);
    // Drops what Keep Files in List would have taken, freeing it off the window thread.
    void forgetItemsAfterResult();
    void takeFacets(const RowsDigest &digest);
    void takeVisible(const RowsDigest &digest);
    std::optional<VisibleRowsHint> m_visibleRowsHint;
    // Change handling of the filters.
    // Every filter change (`changed`: spaces around the search text are none) ends a
    // waiting Rename.
    void noteFilterChange(bool changed);
    void filterTextChanged(const QString &oldText);
    void adjustedOnlyChanged(bool oldValue);
    void listFilterChanged(const std::optional<QSet<QUuid>> &oldIDs);
    // The visible rows and counts for the rows and filter as they are now: at once, or by
    // a job for a long list under an active filter.
    void recomputeVisibleRows();
    struct FilteredRows
    {
        QList<RenameRow> rows; // the rows the job filtered
        RowsDigest digest;
        VisibleRowsHint hint;
        bool cancelled = false;
    };
    void startVisibleRowsWorker(const RowFilter &filter);
    void finishVisibleRows(FilteredRows &&result, int generation, const CancelToken &token);
    // Outdates a running job of the visible rows.
    void dropVisibleRowsWorker();
    std::optional<CancelToken> m_visibleRowsWorker;
    int m_visibleRowsGeneration = 0;
    void scheduleReplan(bool changed);
    void previewAfterFilterChange(bool changed);

    // The preview pipeline.
    // Every name again: all at once, or placeholder rows first and names range by range.
    // What ends in it is an edit of the renamer or of the list, so a waiting Rename is
    // forgotten.
    void recomputePreview(bool showOverlay = false);
    // The same for a reason that no such edit gave (the pipeline's own, or the debounce of
    // a filter, whose change ended a waiting Rename when it was made): a waiting Rename
    // waits for the new names.
    void recomputePreviewKeepingRename(bool showOverlay = false);
    // A Rename waits while names are being computed: the names still to come are asked
    // for, and the calculating status may show. False when nothing is being computed.
    bool waitForNames();
    // The user changed what a waiting Rename would rename (the renamer, the list or a
    // filter): it is forgotten, and the calculating status shown for it goes.
    void forgetWaitingRename();
    // recomputePreviewKeepingRename 0.25 s after the last call. An edit of the renamer or
    // of a filter that schedules it forgets a waiting Rename itself.
    void schedulePreview();
    // The destinations planned again from the names already known.
    void replan();
    // Runs a pending preview or replan debounce now.
    void flushPendingPreview();
    struct PreviewComputation
    {
        QList<FileItem> items;
        PreparedRows rows;
        // Replanning only: a row shown had no name to plan from (the list is named anew),
        // or nothing was planned.
        bool incomplete = false;
        bool planned = true;
    };
    struct LazyPreviewChunk
    {
        QList<FileItem> startItems; // the list the job started from
        QList<FileItem> items;      // the same list, sorted when asked, with what the range loaded
        QList<ProposedName> names;
        qsizetype endIndex = 0;
        QList<RenameRow> namedRows; // the rows of every range named so far, this one's included
        RenameEngine::DestinationPlanner planner;
        PreparedRows prepared; // every row of the list
        RowFilter filter;      // every named row is planned under it
    };
    // What a replan plans from: the names of the rows shown, or those of a preview's ranges.
    struct ReplanInput
    {
        QList<FileItem> items;
        QList<RenameRow> rows;
        QList<std::optional<ProposedName>> names;
    };
    void startFullPreview(bool needsPhotos, bool needsDates, bool sortsFirst);
    void finishPreview(PreviewComputation &&result, int generation, const CancelToken &token);
    void startLazyPreview(std::optional<FileSortField> sortFirst);
    void startLazyChunk();
    void mergeLazyChunk(LazyPreviewChunk &&chunk, int generation, qsizetype start, const CancelToken &token);
    void finishLazyPreview();
    void startReplanWorker(ReplanInput &&input);
    void finishReplan(PreviewComputation &&result, int generation, const CancelToken &token);
    void resetLazyPreview();
    void refreshBusy();

    // The load.
    void reportScanProgress(qsizetype count, int generation, const QUuid &scanID);
    void finishScan(QList<FileItem> &&found, int generation, const QUuid &scanID, const CancelToken &token);
    // Adds the files found to the list in a background job, one batch after another.
    void startMerge();
    void finishMerge(QList<FileItem> &&merged, QList<FileItem> base, QList<QList<FileItem>> found, int generation,
                     const CancelToken &token);
    void updateLoadOverlay();
    void setLoadStatus(const std::optional<LoadStatus> &status);
    void cancelScans();


    SessionEnvironment m_env;
    std::unique_ptr<TaskRunner> m_ownTaskRunner;
    TaskRunner *m_tasks = nullptr;

    int m_stepDepth = 0;
    quint32 m_pendingChanges = 0;

    QList<RenameRow> m_rows;
    QList<RenameSequence> m_renamers;
    RenamerLayout m_layout;
    std::optional<QString> m_selectedRenamerID;
    std::optional<RenamerRef> m_renamerJustUsed;
    bool m_isBusy = false;
    std::optional<QString> m_statusMessage;
    std::optional<QString> m_preferencesNotice;
    std::optional<RenameResultSummary> m_lastResult;
    std::optional<FileSortField> m_sortField = FileSortField::dateModified;
    bool m_sortAscending = true;
    QString m_filterText;
    QSet<FileKind> m_filterKinds;
    QSet<QString> m_filterExtensions;
    bool m_filterAdjustedOnly = false;
    QSet<QUuid> m_adjustedIDs;
    std::optional<QSet<QUuid>> m_filterListIDs;
    bool m_isRenameFromListPresented = false;
    QList<KindFacet> m_kindFacets;
    QList<ExtensionFacet> m_extensionFacets;
    QList<RenameRow> m_visibleRows;
    int m_changedCount = 0;
    int m_duplicateCount = 0;
    int m_blockedNameCount = 0;
    int m_missingInfoCount = 0;
    QStringList m_missingInfoLabels;
    bool m_includeFolders = false;
    bool m_foldersOnly = false;
    bool m_includeSubfolders = true;
    bool m_skipMissingInfo = false;
    QList<FileMoves> m_undoStack;
    QList<bool> m_undoListAtNewPaths;
    RenameSession m_session;
    QHash<QUuid, CancelToken> m_scanWorkers;
    // Files found by scans that have ended, waiting to join the list, in the order found.
    QList<QList<FileItem>> m_foundToMerge;
    std::optional<CancelToken> m_mergeWorker;
    int m_scanGeneration = 0;
    std::optional<CancelToken> m_previewWorker;
    Debounce m_previewDebounce;
    Debounce m_replanDebounce;
    std::optional<CancelToken> m_replanWorker;
    std::optional<CancelToken> m_lazyPreviewWorker;
    int m_previewGeneration = 0;
    QList<std::optional<ProposedName>> m_lazyPreviewNames;
    qsizetype m_lazyPreviewComputedCount = 0;
    qsizetype m_lazyPreviewRequestedCount = 0;
    RenameEngine::DestinationPlanner m_lazyPreviewPlanner;
    std::shared_ptr<NamingRun> m_lazyNamingRun; // shared by the ranges of one preview
    QList<RenameRow> m_lazyExactRows;
    // A preview's first range is under way: the rows shown are still those from before.
    bool m_lazyRowsPending = false;
    // The sort by the files' own data that the first range's job applies.
    std::optional<FileSortField> m_lazySortFirst;
    // The filter every row of m_lazyExactRows was planned under. A range started after the
    // search text or a list filter changed plans the named rows again under the new one.
    RowFilter m_lazyPlanFilter;
    // A Rename waits for the names, and goes on once they are all known (see rename).
    bool m_renameAfterPreview = false;
    qsizetype m_lazyPreviewChunkSize = 250;
    std::optional<CancelToken> m_renameWorker;
    // The list as the last batch's result found it, and the same list at the batch's
    // destinations, worked out in the background (m_followWorker): Keep Files in List
    // takes the latter while the list is still the former, and waits for it when asked
    // before it is ready (m_keepWhenFollowed).
    QList<FileItem> m_itemsBeforeResult;
    QList<FileItem> m_itemsAfterResult;
    std::optional<CancelToken> m_followWorker;
    bool m_keepWhenFollowed = false;
    std::optional<CancelToken> m_undoWorker;
    bool m_isRenaming = false;
    std::optional<LoadStatus> m_loadStatus;
    bool m_computeOverlayEnabled = false;
    qsizetype m_scanFoundLatest = 0;
    QHash<QUuid, qsizetype> m_scanProgressByID;
    qsizetype m_completedScanFound = 0;
    qsizetype m_calcDoneLatest = 0;
    qsizetype m_calcTotalLatest = 0;
    qsizetype m_calcItemTotalLatest = 0;
    std::optional<LoadStatus> m_loadStatusLatest;
    Debounce m_loadRevealTask;
    // The reveal stays "present" after it has fired, until the load is idle.
    bool m_loadRevealPresent = false;
    std::optional<QList<FileItem>> m_loadSnapshot;
    std::shared_ptr<PreferencesStore> m_store;
    int m_aiRowsRefreshToken = 0;
    std::optional<QPair<int, int>> m_aiNamingProgress;
    bool m_isAINamingActive = false;
    std::optional<QPair<int, int>> m_aiProgressLatest;
    Debounce m_aiPanelRevealTask;
    Debounce m_aiRowsRefreshTask;
    bool m_aiRowsRefreshScheduled = false;
    int m_aiNamingConcurrency = 3;
    bool m_aiNamingSuppressed = false;
    // Files whose naming failed and that keep their names, each with its reason.
    QHash<QUuid, AIFailure> m_aiFailures;
    // Asks again for the names that failed for one of `reasons` (all when empty).
    void forgetAINamingFailures(const QList<AIFailure> &reasons = {});
    // This run seeded the default renamers while no model answered: Smart Rename joins
    // them when one answers before the program ends.
    bool m_smartRenamePending = false;
    void addPendingSmartRename();
    qsizetype m_previewedRowHint = 0;
    qsizetype m_previewedItemHint = 0;
    QList<std::function<void()>> m_filesStoppedMovingActions;
    Debounce m_persistDebounce;
    // The store's revision that holds the latest renamers, and the latest one a write put
    // on disk; the renamers are unsaved while the first is above the second.
    quint64 m_renamersRevision = 0;
    quint64 m_savedRevision = 0;
    std::optional<QString> m_renamersSaveError;
    bool m_renamersSaveWaitsForLock = false;
    // Why the store waits for another process's lock, from its report that it does until
    // one that it wrote or failed otherwise; renamers that come to wait meanwhile say so.
    std::optional<QString> m_lockHeldError;
    int m_saveObserver = 0;
    int m_changeObserver = 0;
    // The library's side of the store's file, and what this controller changed in the
    // library that the file may not hold yet: noted against the library as it was last
    // noted (m_recordedLibrary), at every save and before the file's library is taken in,
    // each change with its generation. A write that holds the changes up to a generation
    // lets go of them.
    std::shared_ptr<StoredLibrary> m_storedLibrary;
    RenamerLibrary m_recordedLibrary;
    RenamerLibraryChanges m_libraryChanges;
    quint64 m_libraryGeneration = 0;
    // --- renamer operations, action edits, naming by content (own block) ------------------
    void appendAndSelect(const RenameSequence &renamer);
    // Cancels the running naming run, if any; its requests end on their own.
    void cancelAINamingRun();
    RenameSequence *findRenamerMutable(const QString &renamerID);
    struct AINamingRun;
    void takeAINamingAnswer(const std::shared_ptr<AINamingRun> &run, const std::optional<QPair<QUuid, QString>> &answer,
                            AIFailure failure, bool unasked);
    // The server is found gone during the run: no further file is asked for.
    void loseServer(AINamingRun &run, AIFailure reason);
    // Asks the services again whether a model answers (a server may have come since "none
    // answers" was found), and starts naming when one does.
    void askForModelBeforeNaming();
    bool m_aiRecheckPending = false;
    bool mayStartAINamingNow() const;
    void startNamingRequest(const std::shared_ptr<AINamingRun> &run);
    void finishAINamingRun(const std::shared_ptr<AINamingRun> &run);
    void scheduleAIRowsRefresh();
    // Recomputes the rows with the generated names known so far; `done` runs once the
    // result was applied or dropped.
    void refreshAIRows(std::function<void()> done = {});
    void endAINamingUI();
    // The runner of naming requests: the injected one, else a pool of aiNamingConcurrency
    // threads of their own, made on first use.
    TaskRunner &namingTasks();
    class AINameCacheSlot;
    std::shared_ptr<AINameCacheSlot> m_aiNameCache;
    std::shared_ptr<AINamingRun> m_aiNamingTask;
    std::unique_ptr<TaskRunner> m_ownNamingTasks;
    // --- end of own block -----------------------------------------------------------------
};
