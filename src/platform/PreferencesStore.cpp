#include "platform/PreferencesStore.h"

#include "platform/Plist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <system_error>

namespace {

// Writes the values to the file as an XML property list, atomically. False, with the
// reason for the user, when the file could not be written; the old file then stays.
bool writeFile(const QString &path, const QVariantMap &values, qsizetype maxFileSize, QString *error)
{
    const QByteArray bytes = Plist::writeXml(values);
    if (bytes.isEmpty()) {
        *error = QStringLiteral("The preferences could not be put into a property list.");
        return false;
    }
    if (bytes.size() > maxFileSize) {
        // A file the store could not read back would be lost at the next start.
        constexpr double mebibyte = 1024.0 * 1024.0;
        *error = QStringLiteral("The preferences were not saved: they would take %1 MB, and at most %2 MB can be "
                                "read back. Remove some renamers and try again.")
                     .arg(QString::number(double(bytes.size()) / mebibyte, 'f', 1),
                          QString::number(double(maxFileSize) / mebibyte, 'f', 0));
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    ok = ok && file.commit();
    if (!ok) {
        *error = QStringLiteral("The preferences could not be saved to \u201c%1\u201d: %2").arg(path, file.errorString());
        file.cancelWriting();
    }
    return ok;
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
    writePending();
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

void PreferencesStore::load()
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // Unreadable for now (permissions, a passing error): start empty but never write
        // over a file we could not read.
        m_keptAsidePath = m_filePath;
        m_filePath.clear();
        return;
    }
    // The store reads back anything it may have written; a larger file is not its own.
    const QByteArray bytes = file.size() > m_maxFileSize ? QByteArray() : file.readAll();
    file.close();
    const std::optional<QVariant> root = Plist::read(bytes, nullptr, m_maxFileSize);
    if (root && root->typeId() == QMetaType::QVariantMap) {
        m_values = root->toMap();
        return;
    }
    // Keep the unreadable file under a new name so the next save cannot destroy it.
    QString aside = m_filePath + QStringLiteral(".unreadable");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_filePath + QStringLiteral(".unreadable %1").arg(n);
    if (QFile::rename(m_filePath, aside)) {
        m_keptAsidePath = aside;
    } else {
        m_keptAsidePath = m_filePath;
        m_filePath.clear();
    }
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
        lock.unlock();
        writePending();
        lock.relock();
        return;
    }
    m_wake.wakeOne();
}

void PreferencesStore::writePending() const
{
    QMutexLocker writing(&m_writeMutex);
    QMutexLocker lock(&m_mutex);
    if (m_filePath.isEmpty() || m_writtenRevision == m_revision)
        return;
    // The values are shared, not copied: the next change copies the few keys of the map.
    const QVariantMap snapshot = m_values;
    const quint64 revision = m_revision;
    const QString path = m_filePath;
    lock.unlock();

    QString error;
    const bool ok = writeFile(path, snapshot, m_maxFileSize, &error);

    lock.relock();
    m_writtenRevision = revision; // a failed write is tried again at the next change
    m_lastSaveSucceeded = ok;
    m_lastSaveError = error;
}

void PreferencesStore::writerLoop()
{
    QMutexLocker lock(&m_mutex);
    for (;;) {
        while (!m_stopping && (m_batchDepth > 0 || m_writtenRevision == m_revision))
            m_wake.wait(&m_mutex);
        if (m_stopping)
            return; // the destructor writes what is left
        lock.unlock();
        writePending();
        lock.relock();
    }
}
