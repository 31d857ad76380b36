#include "model/FileItem.h"

#include "model/MetadataProvider.h"
#include "platform/NativePath.h"

#include <QTimeZone>

const MetadataSource &MetadataSource::files()
{
    static const MetadataSource source{&MetadataProvider::audioTags, &MetadataProvider::imageProperties};
    return source;
}

FileItem::FileItem(const QUuid &id, const QUrl &url, const std::optional<QString> &name,
                   const std::optional<QDateTime> &dateCreated,
                   const std::optional<QDateTime> &dateModified, const QDateTime &dateAdded,
                   bool isDirectory, bool isPackage)
    : id(id), dateCreated(dateCreated), dateModified(dateModified), dateAdded(dateAdded),
      isDirectory(isDirectory), isPackage(isPackage)
{
    setUrl(url);
    if (name) {
        originalName = *name;
    } else {
        QByteArray path = NativePath::fromUrl(url);
        while (path.size() > 1 && path.endsWith('/'))
            path.chop(1);
        const qsizetype slash = path.lastIndexOf('/');
        originalName = NativePath::displayText(slash >= 0 && path.size() > 1 ? path.mid(slash + 1) : path);
    }
    currentName = originalName;
}

FileItem::FileItem(const QUuid &id, const QUrl &url, const QString &path, const QString &canonicalKey,
                   const QString &name,
                   const std::optional<QDateTime> &dateCreated,
                   const std::optional<QDateTime> &dateModified, const QDateTime &dateAdded,
                   bool isDirectory, bool isPackage, bool undecodablePath)
    : id(id), originalName(name), currentName(name), dateCreated(dateCreated),
      dateModified(dateModified), dateAdded(dateAdded), isDirectory(isDirectory),
      isPackage(isPackage), m_url(url), m_path(path), m_canonicalKey(canonicalKey),
      m_undecodablePath(undecodablePath)
{
}

QString FileItem::canonicalKeyOf(const QUrl &url)
{
    return NativePath::identityKey(NativePath::fromUrl(url));
}

QDateTime FileItem::distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
}

void FileItem::setUrl(const QUrl &url)
{
    m_url = url;
    const QByteArray path = NativePath::fromUrl(url);
    m_undecodablePath = !NativePath::isValidUtf8(path);
    m_path = NativePath::displayText(path);
    m_canonicalKey = NativePath::identityKey(path);
}

QByteArray FileItem::nativePath() const
{
    return NativePath::fromUrl(m_url);
}

void FileItem::loadMetadata(const MetadataNeeds &needs, const MetadataSource &source)
{
    if (needs.contains(MetadataNeed::audioTags) && !audioTags)
        audioTags = source.audioTags(m_url);
    if (needs.contains(MetadataNeed::imageProperties) && !imageProperties)
        imageProperties = source.imageProperties(m_url);
}

bool FileItem::operator==(const FileItem &other) const
{
    return id == other.id && m_url == other.m_url && m_canonicalKey == other.m_canonicalKey
        && originalName == other.originalName && currentName == other.currentName
        && dateCreated == other.dateCreated && dateModified == other.dateModified
        && dateAdded == other.dateAdded && isDirectory == other.isDirectory
        && isPackage == other.isPackage && audioTags == other.audioTags
        && imageProperties == other.imageProperties && aiName == other.aiName
        && manualName == other.manualName;
}
