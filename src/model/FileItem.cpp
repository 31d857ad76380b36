/*
 * Builds and copies the records of the working list and fills in their dates and metadata on
 * demand. A location is held as url, path text and canonical key; setUrl derives the three
 * together, while the constructor without a url leaves that one to the first url() call. Dates
 * come with the constructor or, after setStatusPending, from loadStatus or takeStatusFrom, one of
 * which has to run before the dates are used. Tags and image properties stay absent until
 * loadMetadata asks a MetadataSource for them.
 */
#include "model/FileItem.h"

#include "model/MetadataProvider.h"
#include "platform/NativePath.h"

#include <QTimeZone>

const MetadataSource &MetadataSource::files()
{
    static const MetadataSource source{&MetadataProvider::audioTags, &MetadataProvider::imageProperties};
    return source;
}

FileDates FileDates::of(const std::optional<FileStatus> &status)
{
    FileDates dates;
    if (status) {
        dates.created = status->created;
        dates.modified = status->modified;
    }
    dates.added = dates.created ? *dates.created : dates.modified ? *dates.modified : FileItem::distantPast();
    return dates;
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
        // The name is cut from the raw bytes and only then turned into text. "/music/Album/" loses
        // its last slash and gives "Album"; the root "/" is kept whole by the size checks and is
        // its own name.
        QByteArray path = NativePath::fromUrl(url);
        while (path.size() > 1 && path.endsWith('/'))
            path.chop(1);
        const qsizetype slash = path.lastIndexOf('/');
        originalName = NativePath::displayText(slash >= 0 && path.size() > 1 ? path.mid(slash + 1) : path);
    }
    currentName = originalName;
}

// Stores the caller's values as given. Url, path, key and the undecodable flag have to describe
// the same location, since nothing here checks or recomputes them.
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

// The undecodable flag keeps its default of false, so nativePath will encode this text as it
// stands; a path that lost bytes on the way to text would then name a different file.
FileItem::FileItem(const QUuid &id, const QString &path, const QString &canonicalKey, const QString &name,
                   const std::optional<QDateTime> &dateCreated, const std::optional<QDateTime> &dateModified,
                   const QDateTime &dateAdded, bool isDirectory, bool isPackage)
    : id(id), originalName(name), currentName(name), dateCreated(dateCreated), dateModified(dateModified),
      dateAdded(dateAdded), isDirectory(isDirectory), isPackage(isPackage), m_path(path), m_canonicalKey(canonicalKey)
{
}

FileItem::LazyUrl::LazyUrl(const LazyUrl &other)
{
    // Acquire pairs with the release in get(), so the url is seen fully built. It is cloned
    // because each item deletes its own; the relaxed store suffices while no other thread can see
    // the new object.
    if (const QUrl *url = other.m_url.load(std::memory_order_acquire))
        m_url.store(new QUrl(*url), std::memory_order_relaxed);
}

FileItem::LazyUrl &FileItem::LazyUrl::operator=(const LazyUrl &other)
{
    if (this != &other) {
        const QUrl *url = other.m_url.load(std::memory_order_acquire);
        QUrl *const old = m_url.load(std::memory_order_relaxed);
        // The clone is made before the old url is deleted, so a failed allocation leaves this item
        // as it was.
        m_url.store(url ? new QUrl(*url) : nullptr, std::memory_order_relaxed);
        delete old;
    }
    return *this;
}

FileItem::LazyUrl &FileItem::LazyUrl::operator=(LazyUrl &&other) noexcept
{
    // Without this check a self-move would clear the pointer and then delete the url it held.
    if (this != &other) {
        QUrl *const old = m_url.load(std::memory_order_relaxed);
        m_url.store(other.m_url.load(std::memory_order_relaxed), std::memory_order_relaxed);
        other.m_url.store(nullptr, std::memory_order_relaxed);
        delete old;
    }
    return *this;
}

// The returned reference lasts until the item is assigned to, moved from, given a new url or
// destroyed.
const QUrl &FileItem::LazyUrl::get(const QString &path) const
{
    if (const QUrl *url = m_url.load(std::memory_order_acquire))
        return *url;
    auto *made = new QUrl(NativePath::fileUrl(path));
    QUrl *expected = nullptr;
    // Only one thread can replace the null pointer. For the others the failed exchange writes the
    // winner's pointer into `expected`, which is what they return.
    if (m_url.compare_exchange_strong(expected, made, std::memory_order_acq_rel, std::memory_order_acquire))
        return *made;
    delete made; // another thread was first
    return *expected;
}

const QUrl &FileItem::url() const
{
    return m_url.get(m_path);
}

QString FileItem::canonicalKeyOf(const QUrl &url)
{
    return NativePath::identityKey(NativePath::fromUrl(url));
}

QDateTime FileItem::distantPast()
{
    // One date shared by every copy: a date in a time zone is a heap object, and a list of a
    // million records whose dates are not read yet would otherwise hold a million of them.
    static const QDateTime date(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

void FileItem::setUrl(const QUrl &url)
{
    const QByteArray path = NativePath::fromUrl(url);
    // Tested on the raw bytes, because the display text made next no longer shows whether anything
    // was lost.
    m_undecodablePath = !NativePath::isValidUtf8(path);
    m_path = NativePath::displayText(path);
    m_canonicalKey = NativePath::identityKey(path);
    // Last: `url` may be this item's own url, which the assignment replaces.
    m_url = LazyUrl(url);
}

QByteArray FileItem::nativePath() const
{
    // Valid UTF-8 text gives back its bytes exactly; only an undecodable path needs the
    // bytes its url keeps.
    return m_undecodablePath ? NativePath::fromUrl(url()) : m_path.toUtf8();
}

void FileItem::loadStatus()
{
    if (!m_statusPending)
        return;
    FileDates dates = FileDates::of(FileStatus::read(nativePath(), false));
    dateCreated = std::move(dates.created);
    dateModified = std::move(dates.modified);
    dateAdded = std::move(dates.added);
    // Cleared even when the status could not be read: the dates are then absent, `dateAdded` is
    // the distant past, and later calls do not try again until setStatusPending.
    m_statusPending = false;
}

void FileItem::setStatusPending()
{
    dateCreated.reset();
    dateModified.reset();
    dateAdded = distantPast();
    m_statusPending = true;
}

void FileItem::takeStatusFrom(const FileItem &copy)
{
    // Ids are not compared, so the caller has to pass a copy of this same item.
    if (!m_statusPending || copy.m_statusPending)
        return;
    dateCreated = copy.dateCreated;
    dateModified = copy.dateModified;
    dateAdded = copy.dateAdded;
    m_statusPending = false;
}

void FileItem::loadMetadata(const MetadataNeeds &needs, const MetadataSource &source)
{
    // A source function is called only when its need is asked for and its value is absent, so a
    // source may leave the other one unset; calling an empty std::function would throw.
    if (needs.contains(MetadataNeed::audioTags) && !audioTags)
        audioTags = source.audioTags(url());
    if (needs.contains(MetadataNeed::imageProperties) && !imageProperties)
        imageProperties = source.imageProperties(url());
}

bool FileItem::operator==(const FileItem &other) const
{
    // The ids come first, so records with different ids are told apart before url() has to build
    // anything. The pending mark is not compared: an item with unread dates equals one whose file
    // gave none, if the rest agrees.
    return id == other.id && url() == other.url() && m_canonicalKey == other.m_canonicalKey
        && originalName == other.originalName && currentName == other.currentName
        && dateCreated == other.dateCreated && dateModified == other.dateModified
        && dateAdded == other.dateAdded && isDirectory == other.isDirectory
        && isPackage == other.isPackage && audioTags == other.audioTags
        && imageProperties == other.imageProperties && aiName == other.aiName
        && manualName == other.manualName;
}
