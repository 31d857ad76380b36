#include "platform/PreferencesStore.h"

#include "platform/AppIdentity.h"
#include "platform/ChosenFile.h"
#include "platform/FileOperations.h"
#include "platform/FolderLockHolder.h"
#include "platform/Plist.h"
#include "platform/WholeFileWriter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

QString countText(quint64 count)
{
    return QLocale(QLocale::English).toString(count);
}

// Counts the values of a tree as the reader counts them: every key, value and container.
quint64 valueCount(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        quint64 count = 1;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            count += 1 + valueCount(it.value());
        return count;
    }
    case QMetaType::QVariantList: {
        quint64 count = 1;
        for (const QVariant &item : value.toList())
            count += valueCount(item);
        return count;
    }
    case QMetaType::QStringList:
        return 1 + quint64(value.toStringList().size());
    default:
        return 1;
    }
}

// Writes the values to the file as an XML property list, whole or not at all. False, with
// the reason for the user, when the file could not be written; the old file then stays.
// `beforeReplace` is asked right before the new file replaces the old one; when it says no,
// nothing is replaced and `superseded` is set.
bool writeFile(const QString &path, const QVariantMap &values, qsizetype maxFileSize, QString *error,
               const WholeFileWriter::BeforeReplace &beforeReplace, bool *superseded)
{
    *superseded = false;
    // A file the store could not read back would be lost at the next start.
    const quint64 count = valueCount(values);
    if (count > PreferencesStore::maxValueCount) {
        *error = QStringLiteral("The preferences were not saved: they hold %1 values, and at most %2 can be read "
                                "back. Remove some renamers and try again.")
                     .arg(countText(count), countText(PreferencesStore::maxValueCount));
        return false;
    }
    const QByteArray bytes = Plist::writeXml(values);
    if (bytes.isEmpty()) {
        *error = QStringLiteral("The preferences could not be put into a property list.");
        return false;
    }
    if (bytes.size() > maxFileSize) {
        constexpr double mebibyte = 1024.0 * 1024.0;
        *error = QStringLiteral("The preferences were not saved: they would take %1 MB, and at most %2 MB can be "
                                "read back. Remove some renamers and try again.")
                     .arg(QString::number(double(bytes.size()) / mebibyte, 'f', 1),
                          QString::number(double(maxFileSize) / mebibyte, 'f', 0));
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The preferences folder is the program's own: what a killed save left there goes.
    const WholeFileWriter::Result written =
        WholeFileWriter::write(path, bytes, std::nullopt, beforeReplace, WholeFileWriter::Leftovers::removeStale);
    if (written.superseded) {
        *superseded = true;
        return false;
    }
    if (!written.ok()) {
        *error = QStringLiteral("The preferences could not be saved to \u201c%1\u201d: %2.").arg(path, written.reason);
        return false;
    }
    return true;
}

// The values of a file's contents; nothing, with why for the user, when they are not
// settings the store can read.
std::optional<QVariantMap> valuesOf(const ChosenFile::Contents &contents, qsizetype maxFileSize, QString *damage)
{
    switch (contents.failure) {
    case ChosenFile::Failure::none: {
        QString error;
        const std::optional<QVariant> root = Plist::read(contents.bytes, &error, maxFileSize, PreferencesStore::maxValueCount);
        if (root && root->typeId() == QMetaType::QVariantMap)
            return root->toMap();
        *damage = root ? QStringLiteral("It does not hold settings.") : error;
        break;
    }
    case ChosenFile::Failure::unreadable:
        *damage = contents.errorText;
        break;
    case ChosenFile::Failure::notRegular:
        *damage = QStringLiteral("It is not a regular file.");
        break;
    case ChosenFile::Failure::tooLarge:
        *damage = QStringLiteral("It is larger than %1 MB.").arg(maxFileSize / (1024 * 1024));
        break;
    }
    return std::nullopt;
}

void flushStandardStore()
{
    PreferencesStore::standard()->flush();
}

// How long the store's thread rests between two tries for a lock that another store holds.
constexpr std::chrono::milliseconds lockRetryInterval{1000};
// How often one write merges again when the file keeps changing under it (someone writes
// without the lock: a hand, an older program); then it is tried again later.
constexpr int mergeAttempts = 5;

} // namespace

// An exclusive lock on the folder of the file, held while a store reads, merges and writes
// it, so that two stores (in this process or another) never merge at once and lose what
// the other wrote meanwhile. The folder itself is locked, so no file is added for it.
//
// flock() counts every open of the folder as a holder of its own, so the store's thread and
// a caller writing on its own thread (flush, the save at quit) would find each other's lock
// taken. Inside one store they therefore take turns first: a thread that finds the store's
// own write under way waits for it to end, however long the disk takes, and never reports
// it as somebody else's lock; one that finds the store's other thread waiting for another
// holder waits along with it, as long as it may itself.
class PreferencesStore::FolderLock
{
public:
    // `nameHolder`: when the lock stays taken, find out who has it (that reads the process
    // files, so only when it will be told).
    FolderLock(PreferencesStore &store, const QString &folder, std::chrono::milliseconds wait, bool nameHolder)
        : m_store(store)
    {
        const QDeadlineTimer deadline(wait);
        QMutexLocker turn(&store.m_lockTurnMutex);
        for (;;) {
            if (!waitForTurn(turn, deadline)) {
                // The store's other thread is still waiting for another holder. Who that is
                // is looked up without the turn; should the other thread have had the lock
                // meanwhile, the lookup may have found this very process, so its write is
                // waited for instead.
                const quint64 turnsBefore = store.m_lockTurnsTaken;
                turn.unlock();
                const std::optional<FolderLockHolder::Holder> holder =
                    nameHolder ? FolderLockHolder::of(folder) : std::nullopt;
                turn.relock();
                if (store.m_lockTurn == LockTurn::waiting && store.m_lockTurnsTaken == turnsBefore) {
                    m_busy = true;
                    m_holder = holder;
                    return;
                }
                continue;
            }
            store.m_lockTurn = LockTurn::waiting;
            turn.unlock();
            if (takeLock(folder, deadline))
                return;
            // Another store or process held it all the while. Who is looked up before the
            // turn passes on: the next thread of the store cannot have the lock meanwhile
            // and be named as the holder.
            m_busy = true;
            if (nameHolder)
                m_holder = FolderLockHolder::of(folder);
            turn.relock();
            store.m_lockTurn = LockTurn::free;
            store.m_lockTurnChanged.wakeAll();
            return;
        }
    }
    ~FolderLock()
    {
        if (m_busy)
            return;
        if (m_fd >= 0)
            ::close(m_fd); // lets go of the lock, before the next thread of the store tries
        QMutexLocker turn(&m_store.m_lockTurnMutex);
        m_store.m_lockTurn = LockTurn::free;
        m_store.m_lockTurnChanged.wakeAll();
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Another store or process held the lock all the while.
    bool busy() const { return m_busy; }
    // Who, when it was asked and could be told.
    const std::optional<FolderLockHolder::Holder> &holder() const { return m_holder; }

private:
    // Waits until no other thread of the store has the lock or tries for it; false when the
    // deadline passed while another thread of the store still waits for another holder.
    bool waitForTurn(QMutexLocker<QMutex> &turn, const QDeadlineTimer &deadline)
    {
        for (;;) {
            switch (m_store.m_lockTurn) {
            case LockTurn::free:
                return true;
            case LockTurn::held: // the store's own write: its end is this one's answer too
                m_store.m_lockTurnChanged.wait(turn.mutex());
                break;
            case LockTurn::waiting:
                if (!m_store.m_lockTurnChanged.wait(turn.mutex(), deadline)
                    && m_store.m_lockTurn == LockTurn::waiting)
                    return false;
                break;
            }
        }
    }

    // Tries for the folder's lock until the deadline, with this thread's turn. True when the
    // write may go on: the lock is had, or there is no folder to lock (the write itself then
    // fails, or makes it) or no lock to be had there; the turn is then held either way.
    bool takeLock(const QString &folder, const QDeadlineTimer &deadline)
    {
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (;;) {
            {
                // Taken and told under the turn's mutex, so that a thread that looked up the
                // holder meanwhile can tell whether this store had it.
                QMutexLocker turn(&m_store.m_lockTurnMutex);
                const bool locked = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
                const int error = locked || m_fd < 0 ? 0 : errno;
                if (error != EWOULDBLOCK && error != EINTR) {
                    if (!locked && m_fd >= 0) {
                        ::close(m_fd);
                        m_fd = -1;
                    }
                    m_store.m_lockTurn = LockTurn::held;
                    ++m_store.m_lockTurnsTaken;
                    return true;
                }
                if (deadline.hasExpired())
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::close(m_fd);
        m_fd = -1;
        return false;
    }

    PreferencesStore &m_store;
    int m_fd = -1;
    bool m_busy = false;
    std::optional<FolderLockHolder::Holder> m_holder;
};

PreferencesStore::PreferencesStore() = default;

PreferencesStore::PreferencesStore(const QString &filePath, qsizetype maxFileSize)
    : m_filePath(filePath), m_maxFileSize(maxFileSize)
{
    load();
}

PreferencesStore::~PreferencesStore()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    if (m_writer.joinable())
        m_writer.join();
    writePending();
}

std::shared_ptr<PreferencesStore> PreferencesStore::standard()
{
    static const std::shared_ptr<PreferencesStore> store = [] {
        auto s = std::make_shared<PreferencesStore>(standardFilePath());
        s->setIsStandardStore(true);
        // Written while the application is still whole, rather than at the end of the
        // process when the store itself goes.
        qAddPostRoutine(flushStandardStore);
        return s;
    }();
    return store;
}

QString PreferencesStore::standardFilePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    return folder + QStringLiteral("/Quorvantile/preferences.plist");
}

bool PreferencesStore::isStandardStore() const
{
    QMutexLocker lock(&m_mutex);
    return m_isStandard;
}

void PreferencesStore::setIsStandardStore(bool value)
{
    QMutexLocker lock(&m_mutex);
    m_isStandard = value;
}

QVariant PreferencesStore::value(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.value(key);
}

bool PreferencesStore::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

QStringList PreferencesStore::keys() const
{
    QMutexLocker lock(&m_mutex);
    return m_values.keys();
}

void PreferencesStore::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&m_mutex);
    if (!value.isValid())
        m_values.remove(key);
    else
        m_values.insert(key, value);
    m_changedKeys.insert(key, ++m_revision);
    requestWrite(lock);
}

void PreferencesStore::remove(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    if (m_values.remove(key) > 0) {
        m_changedKeys.insert(key, ++m_revision);
        requestWrite(lock);
    }
}

QVariantMap PreferencesStore::allValues() const
{
    QMutexLocker lock(&m_mutex);
    return m_values;
}

PreferencesStore::Batch::Batch(PreferencesStore &store) : m_store(store)
{
    QMutexLocker lock(&m_store.m_mutex);
    ++m_store.m_batchDepth;
}

PreferencesStore::Batch::~Batch()
{
    QMutexLocker lock(&m_store.m_mutex);
    if (--m_store.m_batchDepth == 0)
        m_store.requestWrite(lock);
}

quint64 PreferencesStore::revision() const
{
    QMutexLocker lock(&m_mutex);
    return m_revision;
}

void PreferencesStore::retryFailedWrite()
{
    QMutexLocker lock(&m_mutex);
    if (m_lastSaveSucceeded)
        return;
    m_retryRequested = true;
    requestWrite(lock);
}

int PreferencesStore::addSaveObserver(SaveObserver observer)
{
    QMutexLocker lock(&m_mutex);
    const int id = m_nextObserverId++;
    m_observers.emplace(id, std::move(observer));
    return id;
}

void PreferencesStore::removeSaveObserver(int id)
{
    // Taken under the write lock too, so that an observer removed here is not running.
    QMutexLocker writing(&m_writeMutex);
    QMutexLocker lock(&m_mutex);
    m_observers.erase(id);
}

int PreferencesStore::addChangeObserver(ChangeObserver observer)
{
    QMutexLocker lock(&m_mutex);
    const int id = m_nextObserverId++;
    m_changeObservers.emplace(id, std::move(observer));
    m_watching = true;
    if (!m_filePath.isEmpty() && startWriter())
        m_wake.wakeAll();
    return id;
}

void PreferencesStore::removeChangeObserver(int id)
{
    QMutexLocker writing(&m_writeMutex);
    QMutexLocker lock(&m_mutex);
    m_changeObservers.erase(id);
}

void PreferencesStore::setKeeper(const QStringList &keys, std::shared_ptr<Keeper> keeper)
{
    removeKeeper();
    QMutexLocker writing(&m_writeMutex);
    QMutexLocker lock(&m_mutex);
    m_keeper = std::move(keeper);
    m_keptKeys = keys;
    m_keeperAsked = m_keeperRevision;
    m_watching = true;
    if (!m_filePath.isEmpty() && startWriter())
        m_wake.wakeAll();
}

quint64 PreferencesStore::keeperChanged()
{
    QMutexLocker lock(&m_mutex);
    m_keeperRevision = ++m_revision;
    const quint64 revision = m_keeperRevision;
    if (!m_filePath.isEmpty()) {
        requestWrite(lock);
        return revision;
    }
    // In memory: nothing writes, so the values are asked for here.
    lock.unlock();
    QMutexLocker writing(&m_writeMutex);
    lock.relock();
    const std::shared_ptr<Keeper> keeper = m_keeper;
    if (!keeper || m_keeperAsked >= revision)
        return revision;
    const QVariantMap current = m_values;
    m_keeperAsked = m_keeperRevision;
    lock.unlock();
    const std::optional<QVariantMap> kept = keeper->values(std::nullopt, current);
    QVariantList replaced;
    lock.relock();
    if (kept)
        applyKept(*kept, replaced);
    lock.unlock();
    return revision;
}

void PreferencesStore::removeKeeper()
{
    QMutexLocker writing(&m_writeMutex);
    QMutexLocker lock(&m_mutex);
    const std::shared_ptr<Keeper> keeper = std::exchange(m_keeper, nullptr);
    if (!keeper)
        return;
    const bool pending = m_keeperAsked != m_keeperRevision;
    const QVariantMap current = m_values;
    lock.unlock();
    const std::optional<QVariantMap> kept = pending ? keeper->values(std::nullopt, current) : std::nullopt;
    QVariantList replaced;
    lock.relock();
    if (kept)
        applyKept(*kept, replaced);
    // Plain keys from now on, and this store's changes while the file lacks the keeper's
    // last values.
    if (m_keeperRevision > m_writtenRevision || !m_lastSaveSucceeded) {
        for (const QString &key : std::as_const(m_keptKeys))
            m_changedKeys.insert(key, m_keeperRevision);
    }
    m_keptKeys.clear();
    m_keeperAsked = m_keeperRevision;
    writing.unlock();
    requestWrite(lock);
    lock.unlock();
}

QStringList PreferencesStore::takeIn(const QVariantMap &theirs, QVariantList &replaced)
{
    const auto ours = [&](const QString &key) { return m_changedKeys.contains(key) || m_keptKeys.contains(key); };
    QStringList changed;
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
        if (ours(it.key()))
            continue;
        const auto mine = m_values.find(it.key());
        if (mine == m_values.end()) {
            m_values.insert(it.key(), it.value());
            changed.append(it.key());
        } else if (*mine != it.value()) {
            replaced.append(std::exchange(*mine, it.value()));
            changed.append(it.key());
        }
    }
    for (auto it = m_values.begin(); it != m_values.end();) {
        if (!theirs.contains(it.key()) && !ours(it.key())) {
            changed.append(it.key());
            replaced.append(std::move(it.value()));
            it = m_values.erase(it);
        } else {
            ++it;
        }
    }
    return changed;
}

void PreferencesStore::applyKept(const QVariantMap &kept, QVariantList &replaced)
{
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        if (QVariant &value = m_values[it.key()]; value.isValid())
            replaced.append(std::exchange(value, it.value()));
        else
            value = it.value();
        if (!m_keptKeys.contains(it.key()))
            m_changedKeys.insert(it.key(), ++m_revision);
    }
    for (const QString &key : std::as_const(m_keptKeys)) {
        if (!kept.contains(key))
            replaced.append(m_values.take(key));
    }
}

QString PreferencesStore::filePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_filePath;
}

bool PreferencesStore::lastSaveSucceeded() const
{
    const_cast<PreferencesStore *>(this)->writePending();
    QMutexLocker lock(&m_mutex);
    return m_lastSaveSucceeded;
}

QString PreferencesStore::lastSaveError() const
{
    const_cast<PreferencesStore *>(this)->writePending();
    QMutexLocker lock(&m_mutex);
    return m_lastSaveError;
}

QString PreferencesStore::keptAsidePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_keptAsidePath;
}

QString PreferencesStore::keptAsideReason() const
{
    QMutexLocker lock(&m_mutex);
    return m_keptAsideReason;
}

PreferencesStore::FileStamp PreferencesStore::stampOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {true, quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
            qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

std::optional<QVariantMap> PreferencesStore::readFile(const QString &path, FileStamp *stamp, bool *unreadable,
                                                      QString *damage) const
{
    *unreadable = false;
    damage->clear();
    // The version read is the one seen before and after the read: a file replaced while it
    // is read is read again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const FileStamp before = stampOf(path);
        *stamp = before;
        if (!before.exists)
            return std::nullopt;
        const ChosenFile::Contents contents = ChosenFile::read(path, m_maxFileSize);
        if (stampOf(path) != before)
            continue;
        if (contents.failure == ChosenFile::Failure::unreadable) {
            // Not opened (permissions, a passing error): not known to be damaged.
            *unreadable = contents.error != ENOENT;
            return std::nullopt;
        }
        const std::optional<QVariantMap> values = valuesOf(contents, m_maxFileSize, damage);
        *unreadable = !values;
        return values;
    }
    // Changing all the while: looked at again later.
    *stamp = {};
    return std::nullopt;
}

QString PreferencesStore::moveAside(const QString &path)
{
    for (int n = 1; n < 1000; ++n) {
        const QString aside = path + (n == 1 ? QStringLiteral(".unreadable") : QStringLiteral(".unreadable %1").arg(n));
        const int error = FileOperations::system().move(path, aside);
        if (error == 0)
            return aside;
        if (error != EEXIST)
            break;
    }
    return {};
}

void PreferencesStore::load()
{
    // Opened without waiting and read only when it is a regular file, never beyond the
    // limit: a named pipe at the path would hold the start forever, a link to a device
    // would be read until memory runs out.
    const ChosenFile::Contents contents = ChosenFile::read(m_filePath, m_maxFileSize);
    if (contents.failure == ChosenFile::Failure::unreadable) {
        if (contents.error == ENOENT)
            return; // a first start
        // Unreadable for now (permissions, a passing error): start empty but never write
        // over a file we could not read.
        m_keptAsidePath = m_filePath;
        m_keptAsideReason = contents.errorText;
        m_filePath.clear();
        return;
    }
    QString reason;
    if (const std::optional<QVariantMap> values = valuesOf(contents, m_maxFileSize, &reason)) {
        m_values = *values;
        m_stamp = stampOf(m_filePath);
        return;
    }
    // Keep what is at the path under a new name (the pipe or link itself, not what it
    // leads to), so that the next save cannot destroy it.
    m_keptAsideReason = reason;
    m_keptAsidePath = moveAside(m_filePath);
    if (m_keptAsidePath.isEmpty()) {
        m_keptAsidePath = m_filePath;
        m_filePath.clear();
    }
}

bool PreferencesStore::startWriter()
{
    if (!m_writer.joinable() && !m_writerFailed) {
        try {
            m_writer = std::thread([this] { writerLoop(); });
        } catch (const std::system_error &) {
            m_writerFailed = true; // the process limit is reached: write in the caller
        }
    }
    return !m_writerFailed;
}

void PreferencesStore::requestWrite(QMutexLocker<QMutex> &lock)
{
    if (m_filePath.isEmpty() || m_batchDepth > 0)
        return;
    if (!startWriter()) {
        const bool retry = std::exchange(m_retryRequested, false);
        lock.unlock();
        writePending(retry);
        lock.relock();
        return;
    }
    m_wake.wakeOne();
}

void PreferencesStore::writePending(bool retryFailed, bool look, std::chrono::milliseconds lockWait)
{
    for (int attempt = 1;; ++attempt) {
        if (writeOnce(retryFailed, look, attempt == mergeAttempts, lockWait) != Pass::superseded)
            return;
        // The file changed between the merge and the replace: merged again with it.
        look = true;
    }
}

PreferencesStore::Pass PreferencesStore::writeOnce(bool retryFailed, bool look, bool lastTry,
                                                   std::chrono::milliseconds lockWait)
{
    QMutexLocker lock(&m_mutex);
    if (m_filePath.isEmpty())
        return Pass::done;
    const auto writeIsDue = [&] {
        return m_writtenRevision != m_revision || (retryFailed && !m_lastSaveSucceeded);
    };
    const bool due = writeIsDue() || m_lockBusy;
    // A look waits for an open batch: its parts reach the file together.
    if (!due && (!look || m_batchDepth > 0))
        return Pass::done;
    const QString path = m_filePath;
    const QString folder = QFileInfo(path).absolutePath();
    lock.unlock();

    // Nothing to write and nobody changed the file: nothing to do.
    if (!due) {
        QMutexLocker writing(&m_writeMutex);
        if (stampOf(path) == m_stamp)
            return Pass::done;
    }
    if (due)
        QDir().mkpath(folder);
    // The lock first, then the store's own write lock: waiting for another store never
    // holds up this store's callers that only need the latter. Who holds it is looked up
    // before the write lock too: that reads the process files.
    const FolderLock folderLock(*this, folder, lockWait, due);
    const QString busyError = folderLock.busy() && due ? lockBusyError(folderLock.holder()) : QString();
    QMutexLocker writing(&m_writeMutex);
    if (folderLock.busy()) // a look is taken again at the next one
        return due ? reportBusy(busyError) : Pass::done;
    lock.relock();
    m_lockBusy = false;
    lock.unlock();

    // What changed in the file since this store last read or wrote it is taken in first.
    FileStamp now = stampOf(path);
    bool unreadable = m_stampUnreadable && now == m_stamp;
    QString damage;
    std::optional<QVariantMap> theirs;
    if (now != m_stamp && now.exists)
        theirs = readFile(path, &now, &unreadable, &damage);
    // A file damaged under this store (cut short, garbage) is kept aside, as at the start,
    // and what this store holds is written in its place: else the next start would find
    // nothing of it.
    const bool damaged = !damage.isEmpty();

    QVariantList replaced; // freed at the end, outside the lock
    lock.relock();
    const QStringList takenIn = theirs ? takeIn(*theirs, replaced) : QStringList();
    const std::shared_ptr<Keeper> keeper = m_keeper;
    const quint64 keeperRevision = m_keeperRevision;
    const bool askKeeper = keeper && (theirs || keeperRevision != m_keeperAsked);
    QVariantMap current;
    std::optional<QVariantMap> theirKept;
    if (askKeeper) {
        current = m_values;
        if (theirs) {
            theirKept.emplace();
            for (const QString &key : std::as_const(m_keptKeys)) {
                if (const auto it = theirs->constFind(key); it != theirs->cend())
                    theirKept->insert(key, *it);
            }
        }
    }
    lock.unlock();
    const std::optional<QVariantMap> kept = askKeeper ? keeper->values(theirKept, current) : std::nullopt;
    lock.relock();
    if (askKeeper)
        m_keeperAsked = std::max(m_keeperAsked, keeperRevision);
    // Without an answer the kept keys are what the file holds, when it was read.
    if (const std::optional<QVariantMap> &values = kept ? kept : theirKept)
        applyKept(*values, replaced);
    const bool write = writeIsDue() || damaged;
    // The values are shared, not copied: the next change copies the few keys of the map.
    const QVariantMap snapshot = write ? m_values : QVariantMap();
    // The keeper's values handed over while it was asked are not in this write.
    const quint64 revision = m_keeperRevision == keeperRevision ? m_revision : m_keeperRevision - 1;
    lock.unlock();

    QString error;
    bool ok = true;
    bool superseded = false;
    if (write) {
        // What a hand left that cannot be read is kept, not written over.
        FileStamp expected = now;
        if (unreadable) {
            const QString aside = moveAside(path);
            if (!aside.isEmpty()) {
                expected = {};
                if (damaged)
                    m_keptAsideNews = {aside, damage};
            }
        }
        // Only over the version merged with: one that came meanwhile (someone wrote without
        // the lock) is read and merged first.
        ok = writeFile(path, snapshot, m_maxFileSize, &error, [&] { return stampOf(path) == expected; }, &superseded);
        if (superseded) {
            // The file differs from the stamp kept: the next pass reads it.
            m_stamp = expected;
            m_stampUnreadable = false;
        } else {
            // After a failed write the file is the one read, unless it was kept aside.
            const FileStamp after = stampOf(path);
            m_stamp = ok || after == now ? after : FileStamp{};
            m_stampUnreadable = !ok && unreadable && after == now;
        }
    } else {
        m_stamp = now;
        m_stampUnreadable = unreadable;
    }

    lock.relock();
    std::map<int, SaveObserver> observers;
    SaveOutcome outcome{revision, error};
    if (!superseded && write) {
        m_writtenRevision = revision; // a failed write is tried again at the next change and by flush()
        m_lastSaveSucceeded = ok;
        m_lastSaveError = error;
        if (ok)
            m_changedKeys.removeIf([revision](const auto &entry) { return entry.value() <= revision; });
        observers = m_observers;
        outcome.keptAsidePath = std::exchange(m_keptAsideNews.first, QString());
        outcome.keptAsideReason = std::exchange(m_keptAsideNews.second, QString());
    }
    const std::map<int, ChangeObserver> changeObservers = takenIn.isEmpty() ? std::map<int, ChangeObserver>()
                                                                             : m_changeObservers;
    lock.unlock();
    // Still under the write lock: outcomes reach the observers in the order of the writes.
    if (kept)
        keeper->written(write && ok);
    for (const auto &[id, observer] : observers)
        observer(outcome);
    for (const auto &[id, observer] : changeObservers)
        observer(takenIn);
    // Kept pending; after many tries it waits like a write that found the lock taken.
    if (superseded)
        return lastTry ? reportBusy(fileKeepsChangingError()) : Pass::superseded;
    return Pass::done;
}

PreferencesStore::Pass PreferencesStore::reportBusy(const QString &error)
{
    // Called under the write lock. Nothing is written: the changes stay pending, and the
    // store's thread tries again (lockRetryInterval). Observers hear it when it turns (or
    // another holder has it now), and again when changes they have not heard of wait too:
    // one who tells the user only of some keys (the renamers) learns that those wait.
    QMutexLocker lock(&m_mutex);
    m_lockBusy = true;
    if (!m_lastSaveSucceeded && m_lastSaveError == error && m_revision <= m_busyToldRevision)
        return Pass::busy;
    m_lastSaveSucceeded = false;
    m_lastSaveError = error;
    m_busyToldRevision = m_revision;
    const SaveOutcome outcome{m_revision, error, {}, {}, true};
    const std::map<int, SaveObserver> observers = m_observers;
    lock.unlock();
    for (const auto &[id, observer] : observers)
        observer(outcome);
    return Pass::busy;
}

QString PreferencesStore::lockBusyError(const std::optional<FolderLockHolder::Holder> &holder)
{
    if (holder && (holder->isThisProcess || holder->program == AppIdentity::id()))
        return QStringLiteral("Another %1 holds the preferences.").arg(AppIdentity::displayName());
    if (holder && !holder->program.isEmpty())
        return QStringLiteral("Another program (\u201c%1\u201d, process %2) holds the preferences.")
            .arg(holder->program)
            .arg(holder->pid);
    return QStringLiteral("Another program holds the preferences.");
}

QString PreferencesStore::fileKeepsChangingError()
{
    return QStringLiteral("Another program keeps changing the preferences file.");
}

PreferencesStore::SaveOutcome PreferencesStore::flush(std::chrono::milliseconds lockWait)
{
    writePending(true, false, lockWait);
    QMutexLocker lock(&m_mutex);
    if (m_lastSaveSucceeded && !m_lockBusy)
        return {m_revision, {}};
    return {m_revision, m_lastSaveError, {}, {}, m_lockBusy};
}

void PreferencesStore::writerLoop()
{
    QMutexLocker lock(&m_mutex);
    for (;;) {
        bool look = false;
        while (!m_stopping && (m_batchDepth > 0 || (m_writtenRevision == m_revision && !m_retryRequested && !m_lockBusy))) {
            if (!m_watching) {
                m_wake.wait(&m_mutex);
                continue;
            }
            if (!m_wake.wait(&m_mutex, QDeadlineTimer(watchInterval)) && m_batchDepth == 0) {
                look = true;
                break;
            }
        }
        if (m_stopping)
            return; // the destructor writes what is left
        const bool retry = std::exchange(m_retryRequested, false) || m_lockBusy;
        lock.unlock();
        writePending(retry, look);
        lock.relock();
        // Another store holds the lock: rest a while before the next try (a new change, or
        // the destructor, wakes this thread at once).
        if (m_lockBusy && !m_stopping)
            m_wake.wait(&m_mutex, QDeadlineTimer(lockRetryInterval));
    }
}
