// Saving the renamer library and its sidebar tree, and exchanging renamers with files.
#include "session/RenamePreviewViewModel.h"

#include "platform/PreferencesStore.h"
#include "platform/Text.h"
#include "platform/Uuid.h"
#include "session/StoredLibrary.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QPointer>
#include <QWaitCondition>

#include <system_error>
#include <thread>

namespace {

// Action edits arrive at typing speed; they are written after this much quiet.
constexpr std::chrono::milliseconds persistDelay{1000};

// How long a quit's save may hold the window before the answer comes later, through the
// event loop, so that the window keeps answering while the disk holds the save.
constexpr std::chrono::milliseconds quitSaveWait{80};
// How long a quit's save waits for another process that holds the preferences: long enough
// for another window's ordinary save, short enough that the quit's question comes at once
// when the holder keeps them (stopped, or saving a huge library).
constexpr std::chrono::milliseconds quitLockWait{250};

// The notice for a preferences file found damaged while the window ran: kept aside, as the
// start does, and what the window holds written in its place.
QString keptAsideWhileRunningNotice(const QString &kept, QString reason)
{
    if (!reason.isEmpty() && !reason.endsWith(u'.'))
        reason += u'.';
    if (!reason.isEmpty())
        reason = u' ' + reason;
    return QStringLiteral("The preferences file could not be read.%2 It was kept as \u201c%1\u201d, and the "
                          "settings and renamers of this window were saved in its place.")
        .arg(kept, reason);
}

} // namespace

void RenamePreviewViewModel::persistNow()
{
    Step step(this);
    // Ends a pending period: one enable matches the disable that started it.
    if (m_persistDebounce.cancel())
        m_env.terminationGuard->enable();
    writeRenamers();
}

void RenamePreviewViewModel::writeRenamers()
{
    if (!m_store)
        return;
    // Only shared lists change hands here: the store's thread makes the property lists of a
    // library of any size, merged with what the file holds then.
    recordLibraryChanges();
    m_storedLibrary->hand(m_recordedLibrary, m_libraryChanges, m_libraryGeneration);
    m_renamersRevision = m_store->keeperChanged();
    // The store already waits for another process's lock: these renamers wait with the
    // rest, and the user hears it now, not after the store's next try.
    if (m_lockHeldError && m_savedRevision < m_renamersRevision)
        setRenamersSaveError(*m_lockHeldError, true);
}

bool RenamePreviewViewModel::recordLibraryChanges()
{
    RenamerLibrary now{m_renamers, m_layout};
    const bool changed = m_libraryChanges.record(m_recordedLibrary, now, ++m_libraryGeneration);
    m_recordedLibrary = std::move(now);
    return changed;
}

void RenamePreviewViewModel::takeInStoredLibrary(const RenamerLibrary &fileHolds, std::optional<quint64> writtenGeneration)
{
    Step step(this);
    if (writtenGeneration)
        m_libraryChanges.forgetUpTo(*writtenGeneration);
    // Edits not yet saved (typing still under way) count as changes of this controller.
    const bool unsaved = recordLibraryChanges();
    const RenamerLibrary merged = overlaid(fileHolds, m_recordedLibrary, m_libraryChanges);
    // Renamers that did not change are this controller's own values: compared at once.
    const bool renamersChanged = merged.renamers != m_renamers;
    const bool layoutChanged = merged.layout != m_layout;
    if (renamersChanged || layoutChanged) {
        const std::optional<RenameSequence> selectedBefore = selectedRenamer();
        if (renamersChanged) {
            m_renamers = merged.renamers;
            markChanged(RenamersChange);
        }
        if (layoutChanged) {
            m_layout = merged.layout;
            markChanged(LayoutChange);
        }
        m_recordedLibrary = merged;
        if (m_selectedRenamerID && !findRenamer(*m_selectedRenamerID)) {
            // Deleted in the other window: as when it is deleted here.
            setSelectedRenamerID(m_renamers.isEmpty() ? std::nullopt : std::optional<QString>(m_renamers.first().uuid));
            recomputePreview(false);
        } else if (selectedBefore != selectedRenamer()) {
            recomputePreview(false);
        }
    }
    // Changes noted just now are saved like any edit (when typing, they already are).
    if (unsaved && !m_persistDebounce.isPending())
        schedulePersist();
}

void RenamePreviewViewModel::storeSaved(quint64 revision, const QString &error, bool waitsForLock,
                                        const QString &keptAsidePath, const QString &keptAsideReason)
{
    Step step(this);
    if (!keptAsidePath.isEmpty())
        setPreferencesNotice(keptAsideWhileRunningNotice(keptAsidePath, keptAsideReason));
    if (error.isEmpty()) {
        m_lockHeldError.reset(); // it had the lock
        m_savedRevision = std::max(m_savedRevision, revision);
        if (m_savedRevision >= m_renamersRevision && m_renamersSaveError) {
            m_renamersSaveError.reset();
            markChanged(SaveErrorChange);
        }
        return;
    }
    if (waitsForLock) {
        // Nothing at all is written until the holder lets go: renamers waiting now, also
        // ones newer than this report, wait for it, and so do any that come to wait later.
        // Settings alone waiting tell the user nothing.
        m_lockHeldError = error;
        if (m_savedRevision < m_renamersRevision)
            setRenamersSaveError(error, true);
        return;
    }
    m_lockHeldError.reset();
    // A failed write of older values says nothing yet: the write of the latest follows.
    if (revision < m_renamersRevision || m_savedRevision >= m_renamersRevision)
        return;
    setRenamersSaveError(error, false);
}

void RenamePreviewViewModel::setRenamersSaveError(const QString &error, bool waitsForLock)
{
    m_renamersSaveError = error;
    m_renamersSaveWaitsForLock = waitsForLock;
    markChanged(SaveErrorChange);
}

void RenamePreviewViewModel::retrySavingRenamers()
{
    if (m_store && m_renamersSaveError)
        m_store->retryFailedWrite();
}

std::optional<QString> RenamePreviewViewModel::saveRenamersBeforeQuit()
{
    Step step(this);
    flushPendingPersist();
    if (!m_store)
        return std::nullopt;
    // Waits for the disk, and tries again a write that failed before. Its outcome is on its
    // way through the event loop too; this one is taken now.
    const PreferencesStore::SaveOutcome outcome = m_store->flush();
    storeSaved(outcome.revision, outcome.error, outcome.waitsForLock);
    return outcome.ok() ? std::nullopt : m_renamersSaveError;
}

void RenamePreviewViewModel::saveRenamersBeforeQuit(std::function<void(const std::optional<QString> &)> done)
{
    Step step(this);
    flushPendingPersist();
    if (!m_store) {
        done(std::nullopt);
        return;
    }
    // A store in memory writes nothing: answered at once.
    if (m_store->filePath().isEmpty()) {
        done(saveRenamersBeforeQuit());
        return;
    }
    // The outcome is taken once: here when the write ends within quitSaveWait, else by the
    // call the writing thread posts.
    struct Ending
    {
        QMutex mutex;
        QWaitCondition ended;
        std::optional<PreferencesStore::SaveOutcome> outcome;
        bool taken = false;
    };
    const auto ending = std::make_shared<Ending>();
    QPointer<RenamePreviewViewModel> self(this);
    const auto take = [self, ending, done] {
        std::optional<PreferencesStore::SaveOutcome> outcome;
        {
            QMutexLocker lock(&ending->mutex);
            if (!ending->outcome || ending->taken)
                return;
            ending->taken = true;
            outcome = ending->outcome;
        }
        if (!self) {
            done(outcome->ok() ? std::nullopt : std::optional<QString>(outcome->error));
            return;
        }
        Step step(self.data());
        self->storeSaved(outcome->revision, outcome->error, outcome->waitsForLock);
        done(outcome->ok() ? std::nullopt : self->m_renamersSaveError);
    };
    const auto write = [store = m_store, ending, take] {
        const PreferencesStore::SaveOutcome outcome = store->flush(quitLockWait);
        {
            QMutexLocker lock(&ending->mutex);
            ending->outcome = outcome;
            ending->ended.wakeAll();
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), take, Qt::QueuedConnection);
    };
    try {
        std::thread(write).detach();
    } catch (const std::system_error &) {
        write(); // no thread can be had: written here
    }
    {
        QMutexLocker lock(&ending->mutex);
        if (!ending->outcome)
            ending->ended.wait(&ending->mutex, QDeadlineTimer(quitSaveWait));
    }
    take();
}

void RenamePreviewViewModel::schedulePersist()
{
    Step step(this);
    if (!m_store)
        return;
    if (!m_persistDebounce.isPending())
        m_env.terminationGuard->disable();
    QPointer<RenamePreviewViewModel> self(this);
    m_persistDebounce.schedule(*m_env.scheduler, persistDelay, [self] {
        if (!self)
            return;
        // The slot is already clear; persistNow then only has to match the disable.
        Step step(self.data());
        self->m_env.terminationGuard->enable();
        self->persistNow();
    });
}

void RenamePreviewViewModel::flushPendingPersist()
{
    Step step(this);
    if (m_persistDebounce.isPending())
        persistNow();
}

QList<LegacyStore::PortableRenamer> RenamePreviewViewModel::exportRenamers(const std::optional<QSet<QString>> &renamerIDs,
                                                                           bool includeFolderNames) const
{
    // Identifiers are compared in composed form, as everywhere else.
    std::optional<QSet<QString>> wanted;
    if (renamerIDs) {
        wanted.emplace();
        for (const QString &id : *renamerIDs)
            wanted->insert(Text::nfc(id));
    }
    const auto passes = [&](const QString &id) { return !wanted || wanted->contains(Text::nfc(id)); };

    QList<LegacyStore::PortableRenamer> result;
    for (const RenamerLayoutNode &node : m_layout) {
        if (node.isRenamer()) {
            if (!passes(node.id))
                continue;
            if (const RenameSequence *renamer = findRenamer(node.id))
                result.append({*renamer, std::nullopt});
            continue;
        }
        for (const QString &id : node.renamerIDs) {
            if (!passes(id))
                continue;
            if (const RenameSequence *renamer = findRenamer(id))
                result.append({*renamer, includeFolderNames ? std::optional<QString>(node.name) : std::nullopt});
        }
    }
    return result;
}

RenamePreviewViewModel::RenamerImportResult RenamePreviewViewModel::importRenamers(
    const QList<LegacyStore::PortableRenamer> &imported)
{
    Step step(this);
    RenamerImportResult result;
    std::optional<QString> firstAdded;
    for (const LegacyStore::PortableRenamer &portable : imported) {
        const RenameSequence &incoming = portable.sequence;
        // Exactly the same name (letter case counts) and equal actions: already had.
        const bool alreadyHad = std::any_of(m_renamers.cbegin(), m_renamers.cend(), [&](const RenameSequence &r) {
            return Text::canonicallyEqual(r.name, incoming.name) && r.actions == incoming.actions;
        });
        if (alreadyHad) {
            ++result.alreadyHad;
            continue;
        }

        RenameSequence added;
        added.uuid = (!incoming.uuid.isEmpty() && !findRenamer(incoming.uuid)) ? incoming.uuid : Uuid::newString();
        QString name = Text::trimmed(incoming.name);
        if (name.isEmpty())
            name = QStringLiteral("Imported Renamer");
        QStringList names;
        for (const RenameSequence &r : std::as_const(m_renamers))
            names.append(r.name);
        added.name = LegacyStore::uniqueName(name, names);
        added.actions = incoming.actions;
        m_renamers.append(added);
        markChanged(RenamersChange);

        const QString folder = portable.folder ? Text::trimmed(*portable.folder) : QString();
        if (!folder.isEmpty()) {
            addToImportFolder(folder, added.uuid);
        } else {
            m_layout.append(RenamerLayoutNode::renamer(added.uuid));
            markChanged(LayoutChange);
        }
        ++result.added;
        if (!firstAdded)
            firstAdded = added.uuid;
    }
    if (firstAdded) {
        persistNow();
        selectRenamer(firstAdded);
    }
    return result;
}

void RenamePreviewViewModel::addToImportFolder(const QString &folderName, const QString &renamerID)
{
    Step step(this);
    markChanged(LayoutChange);
    for (RenamerLayoutNode &node : m_layout) {
        if (node.isFolder() && Text::caseInsensitiveEqual(node.name, folderName)) {
            node.renamerIDs.append(renamerID);
            return;
        }
    }
    m_layout.append(RenamerLayoutNode::folder(Uuid::newString(), folderName, {renamerID}));
}
