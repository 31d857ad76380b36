#pragma once

#include "model/RenameSequence.h"
#include "model/RenamerLayoutNode.h"
#include "session/FileMove.h"
#include "session/RenameResultSummary.h"
#include "session/Scheduler.h"
#include "session/SessionEnvironment.h"
#include "model/RenamerStorage.h"
#include "model/RenamersFile.h"
#include "session/TaskRunner.h"
#include "model/RenamerTemplate.h"
#include "session/AINameCache.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class PreferencesStore;

// The session controller: one object on the main thread that owns the renamer library
// with its sidebar tree, the working list, the preview, the filters, the background work,
// the undo history and the saving of renamers. Views read its properties and call its
// operations; nothing else holds session state.
//
// Change signals are emitted once a step is complete (a public call, a timer tick or a
// background completion, including every operation such a step calls), each at most once
// per step and followed by stateChanged, so a view never sees half of a change.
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
    const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    QString statusMessageText() const { return m_statusMessage.value_or(QString()); }
    // The window dismisses the alert by setting the message back to none.
    void setStatusMessage(const std::optional<QString> &message);
    const std::optional<RenameResultSummary> &lastResult() const { return m_lastResult; }
    bool sortAscending() const { return m_sortAscending; }
    bool isRenameFromListPresented() const { return m_isRenameFromListPresented; }
    void setRenameFromListPresented(bool presented);

    // Filters. Each assignment runs its change handling.
    const QString &filterText() const { return m_filterText; }
    void setFilterText(const QString &text);
    const QSet<QString> &filterExtensions() const { return m_filterExtensions; }
    void setFilterExtensions(const QSet<QString> &extensions);
    bool filterAdjustedOnly() const { return m_filterAdjustedOnly; }
    void setFilterAdjustedOnly(bool on);
    const std::optional<QSet<QUuid>> &filterListIDs() const { return m_filterListIDs; }
    void setFilterListIDs(const std::optional<QSet<QUuid>> &ids);

    // Scan options.
    bool includeFolders() const { return m_includeFolders; }
    bool foldersOnly() const { return m_foldersOnly; }
    bool includeSubfolders() const { return m_includeSubfolders; }
    bool skipMissingInfo() const { return m_skipMissingInfo; }
    // Refused while a result is shown or a rename runs; otherwise stored, saved and the
    // preview recomputed.
    void setSkipMissingInfo(bool skip);

    const QList<FileMoves> &undoStack() const { return m_undoStack; }
    bool canUndo() const { return !m_undoStack.isEmpty(); }
    bool isRenaming() const { return m_isRenaming; }
    // True while a rename or an undo moves files.
    bool isMovingFiles() const;
    // Runs `action` now when no files are moving, else once the running rename or undo
    // has finished (before its result is applied).
    void whenFilesStopMoving(std::function<void()> action);

    std::shared_ptr<PreferencesStore> store() const { return m_store; }
    const SessionEnvironment &environment() const { return m_env; }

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
    // Takes one occurrence of the renamer out of the tree; does not save.
    void removeRenamerFromLayout(const QString &renamerID);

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
    bool isAIAvailable() const;
    // Asks the language model for a renamer; `done` gets true on the main thread once one
    // was added. The controller stays usable meanwhile.
    void createRenamerWithAI(const QString &request, std::function<void(bool)> done);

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
    void endAINamingUI();
    void stopAINaming();
    void resumeAINaming();
    int aiNamingCancelledCount() const;
    bool isAINamingActive() const { return m_isAINamingActive; }
    // (done, total) while the notice shows.
    const std::optional<QPair<int, int>> &aiNamingProgress() const { return m_aiNamingProgress; }
    const std::optional<QPair<int, int>> &aiProgressLatest() const { return m_aiProgressLatest; }
    bool isAINamingSuppressed() const { return m_aiNamingSuppressed; }
    // Recomputes the rows with the generated names known so far; `done` runs once the
    // result was applied or dropped.
    void refreshAIRows(std::function<void()> done = {});
    // --- end of own block -----------------------------------------------------------------

    // --- persistence, import and export ---------------------------------------------------
    void persistNow();
    // Saves 1.0 s after the last call.
    void schedulePersist();
    // Saves now when a save is pending (application quit or deactivation).
    void flushPendingPersist();
    bool isPersistPending() const { return m_persistDebounce.isPending(); }
    QList<LegacyStore::PortableRenamer> exportRenamers(const std::optional<QSet<QString>> &renamerIDs,
                                                       bool includeFolderNames) const;
    RenamerImportResult importRenamers(const QList<LegacyStore::PortableRenamer> &imported);
    void addToImportFolder(const QString &folderName, const QString &renamerID);

    // --- preview --------------------------------------------------------------------------
    void recomputePreview(bool showOverlay = false);
    int previewGeneration() const { return m_previewGeneration; }

signals:
    void renamersChanged();
    void layoutChanged();
    void selectedRenamerChanged();
    void renamerJustUsedChanged();
    void isBusyChanged();
    void statusMessageChanged();
    void lastResultChanged();
    void filtersChanged();
    void isRenameFromListPresentedChanged();
    void scanOptionsChanged();
    void undoStackChanged();
    void isRenamingChanged();
    void rowsChanged();
    // After every step that changed anything, after the specific signals.
    void stateChanged();

private:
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

    void markChanged(quint32 changes) { m_pendingChanges |= changes; }
    void emitPendingChanges();
    void setSelectedRenamerID(const std::optional<QString> &id);
    void setRenamers(const QList<RenameSequence> &renamers);
    void setLayout(const RenamerLayout &layout);
    const RenameSequence *findRenamer(const QString &renamerID) const;
    qsizetype folderIndex(const QString &folderID) const;
    QStringList folderNames(const std::optional<QString> &exceptFolderID = std::nullopt) const;
    // Runs the actions waiting for files to stop moving, in order, each once.
    void runFilesStoppedMovingActions();

    // Change handling of the filters; the visible-row rules hook in here.
    void filterTextChanged(const QString &oldText);
    void adjustedOnlyChanged(bool oldValue);
    void listFilterChanged(const std::optional<QSet<QUuid>> &oldIDs);
    void filterExtensionsChanged(const QSet<QString> &oldExtensions);

    SessionEnvironment m_env;
    std::unique_ptr<TaskRunner> m_ownTaskRunner;
    TaskRunner *m_tasks = nullptr;

    int m_stepDepth = 0;
    quint32 m_pendingChanges = 0;

    QList<RenameSequence> m_renamers;
    RenamerLayout m_layout;
    std::optional<QString> m_selectedRenamerID;
    std::optional<RenamerRef> m_renamerJustUsed;
    bool m_isBusy = false;
    std::optional<QString> m_statusMessage;
    std::optional<RenameResultSummary> m_lastResult;
    bool m_sortAscending = true;
    QString m_filterText;
    QSet<QString> m_filterExtensions;
    bool m_filterAdjustedOnly = false;
    QSet<QUuid> m_adjustedIDs;
    std::optional<QSet<QUuid>> m_filterListIDs;
    bool m_isRenameFromListPresented = false;
    QList<QPair<QString, int>> m_extensionFacets;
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
    QHash<QUuid, CancelToken> m_scanWorkers;
    int m_scanGeneration = 0;
    std::optional<CancelToken> m_previewWorker;
    Debounce m_previewDebounce;
    Debounce m_replanDebounce;
    std::optional<CancelToken> m_replanWorker;
    std::optional<CancelToken> m_lazyPreviewWorker;
    int m_previewGeneration = 0;
    qsizetype m_lazyPreviewComputedCount = 0;
    qsizetype m_lazyPreviewRequestedCount = 0;
    bool m_renameAfterPreview = false;
    qsizetype m_lazyPreviewChunkSize = 250;
    std::optional<CancelToken> m_renameWorker;
    std::optional<CancelToken> m_undoWorker;
    bool m_isRenaming = false;
    bool m_computeOverlayEnabled = false;
    qsizetype m_scanFoundLatest = 0;
    QHash<QUuid, qsizetype> m_scanProgressByID;
    qsizetype m_completedScanFound = 0;
    qsizetype m_calcDoneLatest = 0;
    qsizetype m_calcTotalLatest = 0;
    qsizetype m_calcItemTotalLatest = 0;
    Debounce m_loadRevealTask;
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
    qsizetype m_previewedRowHint = 0;
    qsizetype m_previewedItemHint = 0;
    QList<std::function<void()>> m_filesStoppedMovingActions;
    Debounce m_persistDebounce;

    // --- renamer operations, action edits, naming by content (own block) ------------------
    void appendAndSelect(const RenameSequence &renamer);
    // Recomputes the preview 0.25 s after the last call.
    void schedulePreview();
    RenameSequence *findRenamerMutable(const QString &renamerID);
    struct AINamingRun;
    void takeAINamingAnswer(const std::shared_ptr<AINamingRun> &run, const std::optional<QPair<QUuid, QString>> &answer);
    void startNamingRequest(const std::shared_ptr<AINamingRun> &run);
    void finishAINamingRun(const std::shared_ptr<AINamingRun> &run);
    void scheduleAIRowsRefresh();
    std::shared_ptr<AINameCache> m_aiNameCache;
    std::shared_ptr<AINamingRun> m_aiNamingTask;
    // --- end of own block -----------------------------------------------------------------
};
