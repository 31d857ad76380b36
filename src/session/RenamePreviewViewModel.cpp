#include "session/RenamePreviewViewModel.h"

#include "engine/FolderAccessManager.h"
#include "platform/PreferencesStore.h"
#include "platform/Text.h"
#include "session/ScanSettingKeys.h"
#include "session/StoredLibrary.h"
#include "session/ThreadPoolTaskRunner.h"
#include "session/TimerScheduler.h"

#include <QPointer>

namespace {

// The notice for a preferences file that its store could not read when it opened it (too
// large, holding too many values, damaged, not a regular file, or not readable at all),
// naming why and where the file is now; none when the file was read or did not exist.
std::optional<QString> keptAsideNotice(const PreferencesStore &store)
{
    const QString kept = store.keptAsidePath();
    if (kept.isEmpty())
        return std::nullopt;
    QString reason = store.keptAsideReason();
    if (!reason.isEmpty() && !reason.endsWith(u'.'))
        reason += u'.';
    if (!reason.isEmpty())
        reason = u' ' + reason;
    if (store.filePath().isEmpty())
        return QStringLiteral("The preferences file \u201c%1\u201d could not be read.%2 It was left as it is, and "
                              "changes made now will not be saved.")
            .arg(kept, reason);
    return QStringLiteral("The preferences file could not be read.%2 It was kept as \u201c%1\u201d, and "
                          "Quorvantile started with its default settings and renamers.")
        .arg(kept, reason);
}

// Fills in the services a caller left out with the application's own.
SessionEnvironment completed(SessionEnvironment env)
{
    if (!env.standardStore)
        env.standardStore = PreferencesStore::standard();
    if (!env.scheduler)
        env.scheduler = std::make_shared<TimerScheduler>();
    if (!env.terminationGuard)
        env.terminationGuard = std::shared_ptr<TerminationGuard>(&TerminationGuard::shared(), [](TerminationGuard *) {});
    if (!env.movedFiles)
        env.movedFiles = std::make_shared<NullMovedFilesSink>();
    if (!env.ai)
        env.ai = std::make_shared<AIServices>();
    if (!env.folderAccess)
        env.folderAccess = std::make_shared<FolderAccessManager>();
    return env;
}

} // namespace

RenamePreviewViewModel::RenamePreviewViewModel(SessionEnvironment env, QObject *parent)
    : RenamePreviewViewModel(std::nullopt, std::move(env), parent)
{
}

RenamePreviewViewModel::RenamePreviewViewModel(std::optional<QList<RenameSequence>> renamers, SessionEnvironment env,
                                               QObject *parent)
    // `env` is copied, not moved: the arguments are made in no fixed order, and a moved-from
    // environment would give the application's own store in place of the one passed.
    : RenamePreviewViewModel(renamers, renamers ? nullptr : completed(env).standardStore, env, parent)
{
}

RenamePreviewViewModel::RenamePreviewViewModel(std::optional<QList<RenameSequence>> renamers,
                                               std::shared_ptr<PreferencesStore> store, SessionEnvironment env,
                                               QObject *parent)
    : QObject(parent), m_env(completed(std::move(env))), m_store(std::move(store))
{
    Step step(this);
    // The first announcement takes every value as the baseline later ones compare with.
    markChanged(~0u);
    if (m_env.taskRunner) {
        m_tasks = m_env.taskRunner.get();
    } else {
        auto own = std::make_unique<ThreadPoolTaskRunner>();
        m_tasks = own.get();
        m_ownTaskRunner = std::move(own);
    }

    // Renamers and their sidebar tree. Seeding and loading always use the standard store,
    // whatever store settings are read from and saved to.
    std::optional<RenamerLibrary> loaded;
    if (renamers) {
        m_renamers = *renamers;
        m_layout = LegacyStore::reconcileLayout({}, m_renamers);
    } else {
        PreferencesStore &standard = *m_env.standardStore;
        m_smartRenamePending =
            LegacyStore::seedDefaultRenamers(standard) == LegacyStore::Seeding::withoutSmartRename;
        loaded.emplace();
        loaded->renamers = LegacyStore::loadRenamers(standard);
        loaded->layout = LegacyStore::loadLayout(standard);
        m_renamers = loaded->renamers;
        m_layout = LegacyStore::reconcileLayout(loaded->layout, m_renamers);
    }
    // What the store holds of the library, against which this controller's changes are
    // noted: the library just loaded from it, else what it holds.
    if (m_store) {
        m_recordedLibrary = loaded && m_store == m_env.standardStore
                                ? *loaded
                                : LegacyStore::libraryFromValues(m_store->allValues());
        m_storedLibrary = std::make_shared<StoredLibrary>(m_recordedLibrary);
        // Cleared (under the keeper's lock) before this object goes, so the pointer it
        // holds is alive whenever it runs; the queued call is dropped when the object is
        // gone by the time it would run.
        m_storedLibrary->setNotice([this](const RenamerLibrary &fileHolds, std::optional<quint64> written) {
            QMetaObject::invokeMethod(
                this, [this, fileHolds, written] { takeInStoredLibrary(fileHolds, written); }, Qt::QueuedConnection);
        });
        m_store->setKeeper({LegacyStore::renamersKey, LegacyStore::orderKey, LegacyStore::layoutKey}, m_storedLibrary);
    }

    // A preferences file kept aside when its store opened it is reported once, here.
    {
        std::optional<QString> notice;
        if (!renamers)
            notice = keptAsideNotice(*m_env.standardStore);
        if (!notice && m_store && m_store != m_env.standardStore)
            notice = keptAsideNotice(*m_store);
        if (notice)
            setPreferencesNotice(notice);
    }

    // The first renamer in stored order, which need not be the first in the sidebar.
    if (!m_renamers.isEmpty())
        m_selectedRenamerID = m_renamers.first().uuid;

    if (m_store) {
        // Listening before the settings are read, so that no change the store takes in
        // after the reading goes unheard. Removed (under the store's write lock) before this
        // object goes, so the pointer it holds is alive whenever it runs; the queued call is
        // dropped when the object is gone by the time it would run.
        m_changeObserver = m_store->addChangeObserver([this](const QStringList &keys) {
            QMetaObject::invokeMethod(this, [this, keys] { takeInScanSettings(keys); }, Qt::QueuedConnection);
        });
    }
    readScanSettings();

    recomputePreview(false);
    // Quit and deactivation notices are forwarded to flushPendingPersist by the
    // application layer; without a store nothing is ever pending, so they do nothing here.

    QPointer<RenamePreviewViewModel> self(this);
    m_aiListener = m_env.ai->addAvailabilityListener([self] {
        if (self)
            self->aiAvailabilityChanged();
    });

    // Writes of the store end on its own thread; their outcome is taken on this one.
    if (m_store) {
        m_savedRevision = m_store->revision();
        m_renamersRevision = std::max(m_renamersRevision, m_savedRevision);
        // The observer is removed (under the store's write lock) before this object goes,
        // so the pointer it holds is alive whenever it runs; the queued call is dropped
        // when the object is gone by the time it would run.
        m_saveObserver = m_store->addSaveObserver([this](const PreferencesStore::SaveOutcome &outcome) {
            QMetaObject::invokeMethod(
                this,
                [this, outcome] {
                    storeSaved(outcome.revision, outcome.error, outcome.waitsForLock, outcome.keptAsidePath,
                               outcome.keptAsideReason);
                },
                Qt::QueuedConnection);
        });
    }
    // The services may know of a model already, before the seeding's own question did.
    if (m_env.ai->isAvailable())
        addPendingSmartRename();
}

RenamePreviewViewModel::~RenamePreviewViewModel()
{
    if (m_store) {
        m_store->removeSaveObserver(m_saveObserver);
        m_store->removeChangeObserver(m_changeObserver);
    }
    // A pending edit is saved, as when the application quits, and the guard it holds is
    // released with it.
    if (m_persistDebounce.cancel()) {
        m_env.terminationGuard->enable();
        writeRenamers();
    }
    // The store keeps what was handed to it last, and tells this object nothing more.
    if (m_storedLibrary) {
        m_storedLibrary->setNotice({});
        m_store->removeKeeper();
    }
    // Pending timers hold no strong reference; cancel them before the scheduler may go.
    m_previewDebounce.cancel();
    m_replanDebounce.cancel();
    m_loadRevealTask.cancel();
    m_aiPanelRevealTask.cancel();
    m_aiRowsRefreshTask.cancel();
    m_env.ai->removeAvailabilityListener(m_aiListener);
    // Naming requests are cancelled first, so that none keeps waiting for the model.
    cancelAINamingRun();
    m_ownNamingTasks.reset();
    // Jobs of our own runner must not post to a half-destroyed controller. Its destructor
    // waits for them, so a batch or an undo has ended by then, and its completion, which
    // would have released the guard, is dropped: release it here. Another runner's job
    // may still be moving files; its completion releases the guard when it ends.
    if (m_ownTaskRunner) {
        m_ownTaskRunner.reset();
        if (m_renameWorker)
            m_env.terminationGuard->enable();
        if (m_undoWorker)
            m_env.terminationGuard->enable();
    }
}

std::optional<RenameSequence> RenamePreviewViewModel::selectedRenamer() const
{
    if (!m_selectedRenamerID)
        return std::nullopt;
    if (const RenameSequence *renamer = findRenamer(*m_selectedRenamerID))
        return *renamer;
    return std::nullopt;
}

const RenameSequence *RenamePreviewViewModel::findRenamer(const QString &renamerID) const
{
    for (const RenameSequence &renamer : m_renamers) {
        if (Text::canonicallyEqual(renamer.uuid, renamerID))
            return &renamer;
    }
    return nullptr;
}

void RenamePreviewViewModel::setSelectedRenamerID(const std::optional<QString> &id)
{
    if (id == m_selectedRenamerID)
        return;
    m_selectedRenamerID = id;
    markChanged(SelectionChange);
}

void RenamePreviewViewModel::setStatusMessage(const std::optional<QString> &message)
{
    Step step(this);
    if (message == m_statusMessage)
        return;
    m_statusMessage = message;
    markChanged(StatusChange);
}

void RenamePreviewViewModel::setPreferencesNotice(const std::optional<QString> &notice)
{
    Step step(this);
    if (notice == m_preferencesNotice)
        return;
    m_preferencesNotice = notice;
    markChanged(PreferencesNoticeChange);
}

void RenamePreviewViewModel::setRenameFromListPresented(bool presented)
{
    Step step(this);
    if (presented == m_isRenameFromListPresented)
        return;
    m_isRenameFromListPresented = presented;
    markChanged(RenameFromListChange);
}

void RenamePreviewViewModel::setSkipMissingInfo(bool skip)
{
    Step step(this);
    if (skip == m_skipMissingInfo)
        return;
    if (m_lastResult || m_isRenaming) {
        // Refused: the check box the user just turned shows the kept value again.
        reannounce(ScanOptionsChange);
        return;
    }
    m_skipMissingInfo = skip;
    markChanged(ScanOptionsChange);
    if (m_store)
        m_store->setValue(ScanSettingKeys::skipMissingInfo, skip);
    recomputePreview(false);
}

bool RenamePreviewViewModel::isMovingFiles() const
{
    return m_renameWorker.has_value() || m_undoWorker.has_value();
}

void RenamePreviewViewModel::whenFilesStopMoving(std::function<void()> action)
{
    if (!isMovingFiles()) {
        action();
        return;
    }
    m_filesStoppedMovingActions.append(std::move(action));
}

void RenamePreviewViewModel::runFilesStoppedMovingActions()
{
    // Taken out first: an action may ask to wait again.
    const QList<std::function<void()>> actions = std::exchange(m_filesStoppedMovingActions, {});
    for (const auto &action : actions)
        action();
}
