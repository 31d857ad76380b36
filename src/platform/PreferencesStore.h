#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QWaitCondition>

#include <functional>
#include <map>
#include <memory>
#include <thread>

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
    // revision()) and why it failed, empty when it succeeded.
    struct SaveOutcome
    {
        quint64 revision = 0;
        QString error;
        bool ok() const { return error.isEmpty(); }
    };
    // Told of each write's outcome, on the thread that wrote (the store's own, or a caller
    // of flush()); must not call back into the store's writing.
    using SaveObserver = std::function<void(const SaveOutcome &)>;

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

    // Writes every change made so far, on the calling thread, after a write under way;
    // returns once the file holds them (or the write failed). A write that failed before
    // is tried again.
    void flush();

    // Counts the changes of the values: after a change, a write whose outcome carries at
    // least this revision has written it.
    quint64 revision() const;

    // Asks the store's thread to write again after a write that failed (the user freed
    // space, say); the caller does not wait.
    void retryFailedWrite();

    // Adds an observer of writes; the returned number removes it.
    int addSaveObserver(SaveObserver observer);
    void removeSaveObserver(int id);

    // The path of the file, or empty for a store in memory.
    QString filePath() const;
    // Whether the last write to the file succeeded; waits for a write under way or pending.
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
    void load();
    // Starts a write of the pending changes: by the writer thread, or here when no thread
    // can be had. Called with m_mutex held.
    void requestWrite(QMutexLocker<QMutex> &lock);
    // Writes the pending changes, if any, on the calling thread; with `retryFailed` also
    // the values of a write that failed.
    void writePending(bool retryFailed = false) const;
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
    int m_nextObserverId = 1;

    // One write at a time, whoever does it, so an older snapshot never replaces a newer one.
    mutable QMutex m_writeMutex;

    QWaitCondition m_wake; // work for the writer thread
    bool m_stopping = false;
    bool m_writerFailed = false; // no thread could be started: writes happen in the caller
    bool m_retryRequested = false;
    std::thread m_writer;
};
