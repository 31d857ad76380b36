#pragma once

#include "model/AudioTags.h"
#include "model/HeapOptional.h"
#include "model/ImageProperties.h"
#include "model/MetadataNeed.h"
#include "platform/FileStatus.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <functional>
#include <optional>

// Where metadata comes from. The default reads the files; tests hand in their own.
struct MetadataSource
{
    std::function<AudioTags(const QUrl &)> audioTags;
    std::function<ImageProperties(const QUrl &)> imageProperties;

    // Reads music tags and photo properties from the files (MetadataProvider).
    static const MetadataSource &files();
};

// The dates of a record from its file's status (none: unreadable, a file without dates).
// Linux has no "date added": the birth time stands in for it where the file system records
// one, else the modification time, else the distant past; never the change time, which
// renames alter.
struct FileDates
{
    std::optional<QDateTime> created;
    std::optional<QDateTime> modified;
    QDateTime added;

    static FileDates of(const std::optional<FileStatus> &status);
};

// One file or folder of the working list.
//
// `url` is a file URL; for a path that is not valid UTF-8 it carries the exact bytes
// (see platform/NativePath.h), so the file is still found on disk. Such an item is marked
// (`hasUndecodablePath`): it is shown, but never renamed, since its name cannot be
// held as text without damage.
class FileItem
{
public:
    FileItem(const QUuid &id, const QUrl &url, const std::optional<QString> &name,
             const std::optional<QDateTime> &dateCreated, const std::optional<QDateTime> &dateModified,
             const QDateTime &dateAdded, bool isDirectory, bool isPackage);
    // The same for a caller that already knows the url's path as text, its canonical key,
    // name and whether its path is valid UTF-8: a folder walk resolves each folder once
    // rather than every path inside it again.
    FileItem(const QUuid &id, const QUrl &url, const QString &path, const QString &canonicalKey, const QString &name,
             const std::optional<QDateTime> &dateCreated, const std::optional<QDateTime> &dateModified,
             const QDateTime &dateAdded, bool isDirectory, bool isPackage, bool undecodablePath);
    // The same for an absolute path that is valid UTF-8, given as text: its url is made from
    // the path when first asked for, so a scan of hundreds of thousands of records neither
    // builds nor holds urls that only some later step may read.
    FileItem(const QUuid &id, const QString &path, const QString &canonicalKey, const QString &name,
             const std::optional<QDateTime> &dateCreated, const std::optional<QDateTime> &dateModified,
             const QDateTime &dateAdded, bool isDirectory, bool isPackage);

    // The identity of a location in the working list: "." and ".." resolved as text,
    // then symbolic links followed, kept as its exact text (two spellings of a name in
    // different Unicode forms are two files on Linux file systems). A path that is not
    // valid UTF-8 gives a key that keeps its bytes, so two such files never merge.
    static QString canonicalKeyOf(const QUrl &url);

    // Foundation's distant past (1 January of year 1, UTC): the date of a file that
    // has none.
    static QDateTime distantPast();

    QUuid id;

    // Safe to call from several threads at once on one item.
    const QUrl &url() const;
    // Stores the new location and recomputes the key; nothing else changes.
    void setUrl(const QUrl &url);
    const QString &canonicalKey() const { return m_canonicalKey; }
    // The path as text (lossy only for undecodable paths) and as exact bytes.
    const QString &path() const { return m_path; }
    QByteArray nativePath() const;
    bool hasUndecodablePath() const { return m_undecodablePath; }

    QString originalName;
    QString currentName;
    std::optional<QDateTime> dateCreated;
    std::optional<QDateTime> dateModified;
    QDateTime dateAdded;
    bool isDirectory = false;
    bool isPackage = false;
    HeapOptional<AudioTags> audioTags;             // absent = not loaded yet
    HeapOptional<ImageProperties> imageProperties; // absent = not loaded yet
    std::optional<QString> aiName;
    std::optional<QString> manualName;

    // A directory that is not a package: never split into base name and extension.
    bool isFolder() const { return isDirectory && !isPackage; }

    // Fills the metadata the needs ask for and that is not loaded yet. A loaded record
    // is never read again, even when the file had no such data. `aiName` is not filled
    // here.
    void loadMetadata(const MetadataNeeds &needs, const MetadataSource &source = MetadataSource::files());

    // The dates come from the file's status. A folder walk that learnt an entry's kind
    // from the listing leaves them unread (`isStatusLoaded` false: no created or modified
    // date, `dateAdded` the distant past) until something needs them (a renamer field that
    // reads dates, a sort by date, the file's information), which calls loadStatus first.
    bool isStatusLoaded() const { return !m_statusPending; }
    // Reads the status (links not followed, as the walk lists them) and sets the three dates
    // when they are still unread; nothing otherwise. Reads the file at its current path.
    void loadStatus();
    // Marks the dates unread and clears them.
    void setStatusPending();
    // Takes the dates another copy of this item has read, when this one has not read them.
    void takeStatusFrom(const FileItem &copy);

    // All fourteen fields.
    bool operator==(const FileItem &other) const;

private:
    // A url kept on the heap, made on first use when not given. Items are shared between
    // threads (a list copied to a worker shares its items until one side writes), so the
    // first reader installs the url with an atomic exchange; the losing thread's copy is
    // dropped. A copy of an item takes the url if it was made.
    class LazyUrl
    {
    public:
        LazyUrl() = default;
        explicit LazyUrl(const QUrl &url) : m_url(new QUrl(url)) {}
        LazyUrl(const LazyUrl &other);
        // Nothing reads an item while it is moved from, so a move needs no atomic exchange
        // (a locked instruction, which waits for every store before it: dear in a list
        // filled with hundreds of thousands of items).
        LazyUrl(LazyUrl &&other) noexcept : m_url(other.m_url.load(std::memory_order_relaxed))
        {
            other.m_url.store(nullptr, std::memory_order_relaxed);
        }
        LazyUrl &operator=(const LazyUrl &other);
        LazyUrl &operator=(LazyUrl &&other) noexcept;
        ~LazyUrl() { delete m_url.load(std::memory_order_relaxed); }

        // The url given, else the file url of `path` (valid UTF-8 text).
        const QUrl &get(const QString &path) const;

    private:
        mutable std::atomic<QUrl *> m_url{nullptr};
    };

    LazyUrl m_url;
    QString m_path; // kept: rows and planning ask for it for every item
    QString m_canonicalKey;
    bool m_undecodablePath = false;
    bool m_statusPending = false;
};

// Every member may be moved as bytes (Qt's shared types, std::optional of them, owning
// pointers): a list of a hundred thousand items grows without moving each one in turn.
Q_DECLARE_TYPEINFO(FileItem, Q_RELOCATABLE_TYPE);
