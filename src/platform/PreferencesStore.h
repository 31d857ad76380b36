#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QWaitCondition>

#include "platform/FolderLockHolder.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

// The user-defaults store: property-list values under string keys.
//
// Values are held in memory; a store with a file writes its changes as an XML property
// list, whole or not at all (a crash or a full disk never leaves a truncated file: see
// WholeFileWriter). The file is written by a thread of the store, so a caller never waits
// on the disk: changes that come while a write is under way are written together by the
// next one, and changes made inside a Batch are written once. Nothing is lost while the
// disk takes it: flush() writes what is pending and waits for it, and so does the
// destructor (the standard store also flushes when the application object goes). A write
// that fails leaves the previous file as it was; it is tried again with the next change
// and by flush(), and the store's observers hear of every outcome.
//
// The file may be shared: a second window of the program (a launch whose running instance
// did not answer) or a hand may change it. A write never undoes a change this store did not
// make: before each write, and every watchInterval while someone listens for changes, the
// store looks whether the file changed since it last read or wrote it, and takes in, key
// by key, every value that this store has not changed since its last write (this store's
// own changes win, as the last save does with per-key preferences). Keys that a Keeper
// keeps (the renamer library, merged renamer by renamer) are merged by it. While a store
// reads, merges and writes the file, it holds a lock on the file's folder that other
// stores (in this or another process) wait for, so that two merges never cross; inside
// one store, its thread and a caller that writes (flush()) take turns, and the store's own
// write under way is waited for to its end, never taken for another's lock. Nothing is
// written without that lock: a store that cannot have it within a few seconds (the holder
// was stopped, or writes a huge library) keeps its changes, says so to its observers
// naming the holder (lockBusyError()), again when more changes come to wait, and its
// thread tries again until it has it. A flush may wait less (a quit cannot wait long). A
// write replaces only the version of the file it merged with: one that changed meanwhile
// is merged again first. A file found damaged while the store runs is kept aside as at the
// start, and the store's values are written in its place.
//
// What is at the path when the store opens is read only when it is a regular file of at
// most the largest size, and its values only up to maxValueCount. Anything else (a damaged
// file, one too large, a folder, a named pipe, a link to a device) is kept aside under a
// new name, never overwritten, and the store starts empty. Every caller receives the store
// it works on as a parameter, so tests use an in-memory or temporary store and never the
// user's preferences.
class PreferencesStore
{
public:
    // The largest file the store writes, and reads back: far above what any library of
    // renamers fills (16 MiB hold about 4,900 renamers), so a file the store wrote is
    // never refused when it starts. A save that would be larger fails and leaves the
    // previous file as it was.
    static constexpr qsizetype defaultMaxFileSize = qsizetype(256) * 1024 * 1024;
    // The most values (keys, texts, numbers, containers...) the store reads and writes: a
    // library of renamers takes about 60 a action, so this holds tens of thousands of
    // actions and still starts in about a second. A save that would hold more fails.
    static constexpr quint64 maxValueCount = 2'000'000;

    // The outcome of one write of the file: the revision of the values it wrote (see
    // revision()) and why it failed, empty when it succeeded. A write that found the file
    // damaged kept it aside first: where, and why (as keptAsidePath() and keptAsideReason()
    // say for the file found when the store opened). `waitsForLock`: nothing was written
    // because another store holds the file's lock; the changes stay pending and the store's
    // thread tries again by itself.
    struct SaveOutcome
    {
        quint64 revision = 0;
        QString error;
        QString keptAsidePath;
        QString keptAsideReason;
        bool waitsForLock = false;
        bool ok() const { return error.isEmpty(); }
    };
    // Told of each write's outcome, on the thread that wrote (the store's own, or a caller
    // of flush()); must not call back into the store's writing.
    using SaveObserver = std::function<void(const SaveOutcome &)>;
    // Told of the keys whose values the store took in from the file (changed there by
    // someone else), on the thread that read it; the same rule as for a SaveObserver.
    using ChangeObserver = std::function<void(const QStringList &keys)>;

    // How often the store looks at its file while anyone listens for changes (a
    // ChangeObserver or a Keeper).
    static constexpr std::chrono::milliseconds watchInterval{1000};

    // Keeps some keys itself: their values are merged by it, never taken in key by key.
    // Its calls come on the thread that reads and writes the file, one at a time, under the
    // store's write lock; they must not call back into the store's writing.
    class Keeper
    {
    public:
        virtual ~Keeper() = default;
        // The values to store for the kept keys now: when the file changed since the store
        // last read or wrote it, `theirs` holds its values of the kept keys (a key it lacks
        // is missing from the map), else it is absent. `current` is every value the store
        // holds. The answer sets the kept keys it holds, removes those it lacks, and sets any
        // other key it holds as a change of this store; nothing keeps the store's values
        // (taking in `theirs`, when present).
        virtual std::optional<QVariantMap> values(const std::optional<QVariantMap> &theirs, const QVariantMap &current) = 0;
        // The write that followed the last answer of values() ended: the file holds those
        // values when `ok`.
        virtual void written(bool ok) = 0;
    };

    // A store in memory only.
    PreferencesStore();
    // A store backed by a property-list file (created on the first write).
    explicit PreferencesStore(const QString &filePath, qsizetype maxFileSize = defaultMaxFileSize);
    // Writes what is still pending.
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore &) = delete;
    PreferencesStore &operator=(const PreferencesStore &) = delete;

    // The application's own store, in the XDG configuration folder of the application
    // ("Quorvantile/preferences.plist"). The same object for the whole process.
    static std::shared_ptr<PreferencesStore> standard();
    // Where the standard store lives.
    static QString standardFilePath();

    // Whether this is "the standard store": true for standard(); tests may set it on a
    // temporary store to exercise what only the standard store does.
    bool isStandardStore() const;
    void setIsStandardStore(bool value);

    QVariant value(const QString &key) const;
    bool contains(const QString &key) const;
    QStringList keys() const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    QVariantMap allValues() const;

    // Changes made while a batch is open (on any thread) are written once, when the last
    // open batch ends: the parts of one save reach the file together.
    class Batch
    {
    public:
        explicit Batch(PreferencesStore &store);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        PreferencesStore &m_store;
    };

    // How long a store waits for another one that holds the folder's lock before it gives
    // up for now. A holder never keeps it longer than one read and write, unless it was
    // stopped (a process stopped by a signal) or its library is very large: the store then
    // keeps its changes and tries again later, never writing without the lock. This store's
    // own write under way (on its thread, or a caller's) is no other holder: it is waited
    // for to its end, however long the disk takes, and its outcome is the answer.
    static constexpr std::chrono::milliseconds folderLockWait{3000};

    // Writes every change made so far, on the calling thread, after a write under way (this
    // store's own, waited for to its end); returns once the file holds them, or the write
    // failed, or another store or process held the lock for `lockWait` (then the changes
    // stay pending). A write that failed before is tried again. The outcome: ok() when the
    // file holds every change; the revision is the latest change's.
    SaveOutcome flush(std::chrono::milliseconds lockWait = folderLockWait);

    // Why nothing was written while another process holds the lock, for the user: the
    // holder when it can be told ("Another Quorvantile holds the preferences.", "Another
    // program (“sh”, process 42) holds the preferences."), else another program.
    static QString lockBusyError(const std::optional<FolderLockHolder::Holder> &holder);
    // Why nothing was written while the file changes under every write (someone writes it
    // without the lock).
    static QString fileKeepsChangingError();

    // Counts the changes of the values: after a change, a write whose outcome carries at
    // least this revision has written it.
    quint64 revision() const;

    // Asks the store's thread to write again after a write that failed (the user freed
    // space, say); the caller does not wait.
    void retryFailedWrite();

    // Adds an observer of writes; the returned number removes it.
    int addSaveObserver(SaveObserver observer);
    void removeSaveObserver(int id);
    // Adds an observer of changes taken in from the file, and starts watching the file.
    // Removing it waits for a call under way.
    int addChangeObserver(ChangeObserver observer);
    void removeChangeObserver(int id);

    // Hands `keys` to `keeper` (one keeper per store; a second replaces the first), and
    // starts watching the file. The keeper's values are asked for at the next write.
    void setKeeper(const QStringList &keys, std::shared_ptr<Keeper> keeper);
    // The keeper has new values: they are asked for and written like any change (at once,
    // on the calling thread, for a store in memory). Answers the revision that holds them.
    quint64 keeperChanged();
    // Takes the keeper's last values (on the calling thread) and lets go of it; they are
    // written like any change. Waits for a call of the keeper under way.
    void removeKeeper();

    // The path of the file, or empty for a store in memory.
    QString filePath() const;
    // Whether the last write to the file succeeded; waits for a write under way (to its end)
    // or pending (for the lock as flush() does).
    bool lastSaveSucceeded() const;
    // Why the last write failed, for the user; empty when it succeeded.
    QString lastSaveError() const;
    // Path under which an unreadable file was kept aside when the store was opened. When
    // the file could not even be opened it stays where it is, this gives its own path, and
    // filePath() is empty: the store then writes nothing.
    QString keptAsidePath() const;
    // Why it was kept aside, for the user ("It is not a regular file.").
    QString keptAsideReason() const;

private:
    // What is known of the file at the path: whether it is there, and which version of it.
    struct FileStamp
    {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modified = 0; // nanoseconds
        bool operator==(const FileStamp &) const = default;
    };

    static FileStamp stampOf(const QString &path);
    // Reads the values of the file, and the version of it that held them; nothing when it is
    // gone or cannot be read (`unreadable` says which).
    // `damage` says why for the user when it was opened but is damaged, or not a regular file.
    std::optional<QVariantMap> readFile(const QString &path, FileStamp *stamp, bool *unreadable,
                                        QString *damage) const;
    // Moves what is at the path to a new name beside it ("<name>.unreadable", then
    // "<name>.unreadable 2", ...); the new path, or empty when it could not be moved.
    static QString moveAside(const QString &path);

    void load();
    // Starts a write of the pending changes: by the writer thread, or here when no thread
    // can be had. Called with m_mutex held.
    void requestWrite(QMutexLocker<QMutex> &lock);
    // Starts the writer thread when none runs. Called with m_mutex held; false when no
    // thread can be had.
    bool startWriter();
    // Writes the pending changes, if any, on the calling thread, after taking in what
    // changed in the file; with `retryFailed` also the values of a write that failed. With
    // `look` it looks at the file even when nothing is pending.
    void writePending(bool retryFailed = false, bool look = false,
                      std::chrono::milliseconds lockWait = folderLockWait);
    enum class Pass { done, superseded, busy };
    // One read, merge and write of writePending(): superseded when the file changed between
    // the merge and the replace (merged again, unless it is the last try: then it waits as
    // for the lock), busy when another store held the lock.
    Pass writeOnce(bool retryFailed, bool look, bool lastTry, std::chrono::milliseconds lockWait);
    // Notes that the lock could not be had, and tells the observers when that is news: it
    // just turned, another holder has it, or changes they did not hear of wait too.
    Pass reportBusy(const QString &error);
    // Takes in the values of `theirs` that this store has not changed (the kept keys
    // aside); called with m_mutex held. Answers the keys whose values changed. The values
    // replaced go to `replaced`, to be freed once the lock is let go: a library of renamers
    // takes a while to free, and nobody waits for that.
    QStringList takeIn(const QVariantMap &theirs, QVariantList &replaced);
    // Sets the kept keys (and any other) from a keeper's answer; called with m_mutex held.
    void applyKept(const QVariantMap &kept, QVariantList &replaced);
    void writerLoop();

    mutable QMutex m_mutex;
    QVariantMap m_values;
    QString m_filePath;
    qsizetype m_maxFileSize = defaultMaxFileSize;
    QString m_keptAsidePath;
    QString m_keptAsideReason;
    bool m_isStandard = false;
    int m_batchDepth = 0;
    quint64 m_revision = 0; // counts the changes

    // What the file holds; guarded by m_mutex, changed only by a write.
    mutable quint64 m_writtenRevision = 0;
    mutable bool m_lastSaveSucceeded = true;
    mutable QString m_lastSaveError;
    std::map<int, SaveObserver> m_observers; // guarded by m_mutex
    std::map<int, ChangeObserver> m_changeObservers; // guarded by m_mutex
    int m_nextObserverId = 1;
    // The revision of this store's latest change of each key, until a write holds it: the
    // keys whose values the file cannot give back. Guarded by m_mutex.
    QMap<QString, quint64> m_changedKeys;
    // The keeper, its keys, and the revision of its latest new values and of the ones it
    // was last asked for. Guarded by m_mutex.
    std::shared_ptr<Keeper> m_keeper;
    QStringList m_keptKeys;
    quint64 m_keeperRevision = 0;
    quint64 m_keeperAsked = 0;
    // Someone listens for changes: the writer thread looks at the file every watchInterval.
    bool m_watching = false;
    // The file as this store last read or wrote it, and whether what was there then could
    // not be read (a write first keeps it aside). Guarded by m_writeMutex.
    FileStamp m_stamp;
    bool m_stampUnreadable = false;
    // A damaged file kept aside by a write, and why, until an outcome reports it. Guarded
    // by m_writeMutex.
    std::pair<QString, QString> m_keptAsideNews;

    // One write at a time, whoever does it, so an older snapshot never replaces a newer one.
    mutable QMutex m_writeMutex;

    // The folder's lock, taken for one read, merge and write (see FolderLock in the source).
    class FolderLock;
    // Which thread of this store has the folder's lock or tries for it: they take turns, so
    // that the store never waits for its own lock, nor reports it as somebody else's.
    // `waiting`: one tries for it while another store or process holds it; `held`: one
    // writes (with the lock, or where no lock can be had). Guarded by m_lockTurnMutex.
    enum class LockTurn { free, waiting, held };
    QMutex m_lockTurnMutex;
    QWaitCondition m_lockTurnChanged;
    LockTurn m_lockTurn = LockTurn::free;
    quint64 m_lockTurnsTaken = 0; // counts the turns that went on to write

    QWaitCondition m_wake; // work for the writer thread
    bool m_stopping = false;
    bool m_writerFailed = false; // no thread could be started: writes happen in the caller
    bool m_retryRequested = false;
    // Changes wait for another store's lock: the writer thread tries again. Guarded by m_mutex.
    bool m_lockBusy = false;
    // The latest revision the observers heard waits for the lock. Guarded by m_mutex.
    quint64 m_busyToldRevision = 0;
    std::thread m_writer;
};
