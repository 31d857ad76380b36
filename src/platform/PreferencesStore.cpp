#include "platform/PreferencesStore.h"

#include "platform/ChosenFile.h"
#include "platform/FileOperations.h"
#include "platform/Plist.h"
#include "platform/WholeFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <cerrno>
#include <system_error>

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
bool writeFile(const QString &path, const QVariantMap &values, qsizetype maxFileSize, QString *error)
{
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
    const WholeFileWriter::Result written = WholeFileWriter::write(path, bytes);
    if (!written.ok()) {
        *error = QStringLiteral("The preferences could not be saved to \u201c%1\u201d: %2.").arg(path, written.reason);
        return false;
    }
    return true;
}

void flushStandardStore()
{
    PreferencesStore::standard()->flush();
}

} // namespace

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
    ++m_revision;
    requestWrite(lock);
}

void PreferencesStore::remove(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    if (m_values.remove(key) > 0) {
        ++m_revision;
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

void PreferencesStore::flush()
{
    writePending(true);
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

QString PreferencesStore::filePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_filePath;
}

bool PreferencesStore::lastSaveSucceeded() const
{
    writePending();
    QMutexLocker lock(&m_mutex);
    return m_lastSaveSucceeded;
}

QString PreferencesStore::lastSaveError() const
{
    writePending();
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

void PreferencesStore::load()
{
    // Opened without waiting and read only when it is a regular file, never beyond the
    // limit: a named pipe at the path would hold the start forever, a link to a device
    // would be read until memory runs out.
    const ChosenFile::Contents contents = ChosenFile::read(m_filePath, m_maxFileSize);
    QString reason;
    switch (contents.failure) {
    case ChosenFile::Failure::none: {
        QString error;
        const std::optional<QVariant> root = Plist::read(contents.bytes, &error, m_maxFileSize, maxValueCount);
        if (root && root->typeId() == QMetaType::QVariantMap) {
            m_values = root->toMap();
            return;
        }
        reason = root ? QStringLiteral("It does not hold settings.") : error;
        break;
    }
    case ChosenFile::Failure::unreadable:
        if (contents.error == ENOENT)
            return; // a first start
        // Unreadable for now (permissions, a passing error): start empty but never write
        // over a file we could not read.
        m_keptAsidePath = m_filePath;
        m_keptAsideReason = contents.errorText;
        m_filePath.clear();
        return;
    case ChosenFile::Failure::notRegular:
        reason = QStringLiteral("It is not a regular file.");
        break;
    case ChosenFile::Failure::tooLarge:
        reason = QStringLiteral("It is larger than %1 MB.").arg(m_maxFileSize / (1024 * 1024));
        break;
    }
    // Keep what is at the path under a new name (the pipe or link itself, not what it
    // leads to), so that the next save cannot destroy it.
    m_keptAsideReason = reason;
    for (int n = 1; n < 1000; ++n) {
        const QString aside = m_filePath + (n == 1 ? QStringLiteral(".unreadable") : QStringLiteral(".unreadable %1").arg(n));
        const int error = FileOperations::system().move(m_filePath, aside);
        if (error == 0) {
            m_keptAsidePath = aside;
            return;
        }
        if (error != EEXIST)
            break;
    }
    m_keptAsidePath = m_filePath;
    m_filePath.clear();
}

void PreferencesStore::requestWrite(QMutexLocker<QMutex> &lock)
{
    if (m_filePath.isEmpty() || m_batchDepth > 0)
        return;
    if (!m_writer.joinable() && !m_writerFailed) {
        try {
            m_writer = std::thread([this] { writerLoop(); });
        } catch (const std::system_error &) {
            m_writerFailed = true; // the process limit is reached: write in the caller
        }
    }
    if (m_writerFailed) {
        const bool retry = std::exchange(m_retryRequested, false);
        lock.unlock();
        writePending(retry);
        lock.relock();
        return;
    }
    m_wake.wakeOne();
}

void PreferencesStore::writePending(bool retryFailed) const
{
    QMutexLocker writing(&m_writeMutex);
    QMutexLocker lock(&m_mutex);
    if (m_filePath.isEmpty())
        return;
    if (m_writtenRevision == m_revision && !(retryFailed && !m_lastSaveSucceeded))
        return;
    // The values are shared, not copied: the next change copies the few keys of the map.
    const QVariantMap snapshot = m_values;
    const quint64 revision = m_revision;
    const QString path = m_filePath;
    lock.unlock();

    QString error;
    const bool ok = writeFile(path, snapshot, m_maxFileSize, &error);

    lock.relock();
    m_writtenRevision = revision; // a failed write is tried again at the next change and by flush()
    m_lastSaveSucceeded = ok;
    m_lastSaveError = error;
    const std::map<int, SaveObserver> observers = m_observers;
    lock.unlock();
    // Still under the write lock: outcomes reach the observers in the order of the writes.
    const SaveOutcome outcome{revision, error};
    for (const auto &[id, observer] : observers)
        observer(outcome);
}

void PreferencesStore::writerLoop()
{
    QMutexLocker lock(&m_mutex);
    for (;;) {
        while (!m_stopping && (m_batchDepth > 0 || (m_writtenRevision == m_revision && !m_retryRequested)))
            m_wake.wait(&m_mutex);
        if (m_stopping)
            return; // the destructor writes what is left
        const bool retry = std::exchange(m_retryRequested, false);
        lock.unlock();
        writePending(retry);
        lock.relock();
    }
}
