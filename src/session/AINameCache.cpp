#include "session/AINameCache.h"

#include "platform/ChosenFile.h"
#include "platform/FileStatus.h"
#include "platform/NativePath.h"
#include "platform/WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

AINameCache::AINameCache(std::optional<QString> storePath) : m_storePath(std::move(storePath))
{
    if (!m_storePath)
        return;
    // Read without waiting on a pipe and never beyond the bound.
    const ChosenFile::Contents contents = ChosenFile::read(*m_storePath, maxFileSize);
    if (contents.failure != ChosenFile::Failure::none)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(contents.bytes);
    if (!document.isObject())
        return;
    // One value of another type makes the whole file unusable: nothing half-read.
    QHash<QString, QString> entries;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isString())
            return;
        entries.insert(it.key(), it.value().toString());
    }
    m_entries = std::move(entries);
}

std::optional<QString> AINameCache::defaultStorePath()
{
    // The same application folder as the preferences, under the data folder.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return std::nullopt;
    return data + QStringLiteral("/Quorvantile/ai-names.json");
}

QString AINameCache::cacheKey(const QUrl &url)
{
    const QByteArray standardized = NativePath::standardizing(NativePath::fromUrl(url));
    qint64 size = 0;
    qint64 seconds = 0;
    if (const std::optional<FileStatus> status = FileStatus::read(standardized)) {
        size = status->size;
        // Integer division truncates toward zero, also before 1970.
        if (status->modified)
            seconds = status->modified->toMSecsSinceEpoch() / 1000;
    }
    return NativePath::displayText(standardized) + u'|' + QString::number(size) + u'|' + QString::number(seconds);
}

QHash<QString, QString> AINameCache::entries() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries;
}

std::optional<QString> AINameCache::lookup(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

void AINameCache::store(const QString &key, const QString &name)
{
    QMutexLocker lock(&m_mutex);
    m_entries.insert(key, name);
}

void AINameCache::save()
{
    if (!m_storePath)
        return;
    QMutexLocker lock(&m_mutex);
    QJsonObject object;
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        object.insert(it.key(), it.value());
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    QDir().mkpath(QFileInfo(*m_storePath).absolutePath());
    // Written whole or not at all: a full disk or a crash leaves the old file as it was. A
    // cache that cannot be saved only costs the names being generated again next time. Its
    // folder is the program's own: what a killed save left there goes.
    WholeFileWriter::write(*m_storePath, bytes, std::nullopt, {}, WholeFileWriter::Leftovers::removeStale);
}
