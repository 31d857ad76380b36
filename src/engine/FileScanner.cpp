#include "engine/FileScanner.h"

#include "platform/FolderReader.h"
#include "platform/NameCollator.h"
#include "platform/NativePath.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace FileScanner {
namespace {

QString nameOf(const QByteArray &path)
{
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    return NativePath::displayText(slash >= 0 && trimmed.size() > 1 ? trimmed.mid(slash + 1) : trimmed);
}

// A file URL for a path met inside a folder. Text paths take the short way (the same URL
// as QUrl::fromLocalFile); paths that are not UTF-8 keep their bytes through NativePath.
QUrl urlFor(const QString &text, const QByteArray &path)
{
    static const QUrl prototype = [] {
        QUrl url;
        url.setScheme(QStringLiteral("file"));
        return url;
    }();
    QUrl url = prototype;
    // Decoded mode only escapes "%" before parsing; without one, tolerant mode parses the
    // same text to the same URL and skips that pass.
    url.setPath(text, path.contains('%') ? QUrl::DecodedMode : QUrl::TolerantMode);
    return url;
}

QUrl urlFor(const QByteArray &path, bool undecodable)
{
    return undecodable ? NativePath::toUrl(path) : urlFor(QString::fromUtf8(path), path);
}

FileItem makeRecord(const QUrl &url, const QString &key, const QString &name, const std::optional<FileStatus> &status,
                    bool undecodable)
{
    static const std::optional<QDateTime> none;
    const std::optional<QDateTime> &created = status ? status->created : none;
    const std::optional<QDateTime> &modified = status ? status->modified : none;
    const QDateTime added = created ? *created : modified ? *modified : FileItem::distantPast();
    return FileItem(QUuid::createUuid(), url, key, name, created, modified, added, status && status->isDirectory,
                    false, undecodable);
}

class Walk
{
public:
    Walk(const ScanOptions &options, const Progress &progress, const ShouldCancel &shouldCancel)
        : m_options(options), m_progress(progress), m_shouldCancel(shouldCancel)
    {
    }

    bool cancelled() const { return m_shouldCancel && m_shouldCancel(); }

    void dropped(const QUrl &url)
    {
        const QByteArray path = NativePath::fromUrl(url);
        const auto status = FileStatus::read(path, false);
        const QString key = canonicalKey(url);
        if (!status || !status->isDirectory) {
            if (m_options.wantsFiles() && isNew(key))
                add(makeRecord(url, key, nameOf(path), status, !NativePath::isValidUtf8(path)));
            return;
        }
        if (m_options.wantsFolders() && isNew(key))
            add(makeRecord(url, key, nameOf(path), status, !NativePath::isValidUtf8(path)));
        // The key is the folder's path with every link resolved: the keys of its
        // entries are that path and their names, with no further lookups.
        const QByteArray resolved = NativePath::resolvingSymlinks(NativePath::standardizing(path));
        FolderReader folder = FolderReader::open(path);
        m_stop = false;
        if (folder.isValid() && firstVisit(*status))
            search(folder, path, resolved, !NativePath::isValidUtf8(path) || !NativePath::isValidUtf8(resolved));
    }

    QList<FileItem> finish()
    {
        if (m_progress)
            m_progress(m_items.size());
        return std::move(m_items);
    }

private:
    // An entry's place in the sort; the entries themselves stay where they are.
    struct Sorted
    {
        QByteArray sortKey;
        QString name;
        FolderReader::Entry *entry;
    };

    void search(const FolderReader &folder, const QByteArray &path, const QByteArray &resolved, bool undecodable)
    {
        QList<FolderReader::Entry> entries = folder.entries(true);
        // Each folder in name order; names equal to the collation (letter case) by bytes.
        const NameCollator &collator = NameCollator::current();
        std::vector<Sorted> sorted;
        sorted.reserve(entries.size());
        for (FolderReader::Entry &entry : entries) {
            QString name = NativePath::displayText(entry.name);
            QByteArray sortKey = collator.sortKey(name);
            sorted.push_back({std::move(sortKey), std::move(name), &entry});
        }
        std::sort(sorted.begin(), sorted.end(), [](const Sorted &a, const Sorted &b) {
            const int c = a.sortKey.compare(b.sortKey);
            return c != 0 ? c < 0 : a.entry->name < b.entry->name;
        });

        for (Sorted &item : sorted) {
            if (cancelled()) {
                m_stop = true;
                return;
            }
            const FolderReader::Entry &entry = *item.entry;
            const bool isLink = entry.status && entry.status->isSymlink;
            const bool isFolder = entry.status && entry.status->isDirectory;
            const bool wanted = isFolder ? m_options.wantsFolders() : m_options.wantsFiles();
            if (!wanted && !(isFolder && m_options.includeSubfolders))
                continue;
            const QByteArray childPath = path + '/' + entry.name;
            const QByteArray childResolved = resolved + '/' + entry.name;
            const bool childUndecodable = undecodable || !NativePath::isValidUtf8(entry.name);
            if (wanted) {
                // Only a link needs resolving; any other entry's key is its folder's key
                // and its name.
                const bool plain = !isLink && !childUndecodable;
                QString key = plain ? QString::fromUtf8(childResolved) : NativePath::identityKey(childResolved);
                if (isNew(key)) {
                    // Where the folder's path has no links, a plain entry's key is its path.
                    const QUrl url = plain && path.size() == resolved.size() && path == resolved
                        ? urlFor(key, childPath)
                        : urlFor(childPath, childUndecodable);
                    add(makeRecord(url, key, item.name, entry.status, childUndecodable));
                }
            }
            if (!isFolder || !m_options.includeSubfolders)
                continue;
            if (firstVisit(*entry.status)) {
                const FolderReader child = folder.openChild(entry.name);
                if (child.isValid())
                    search(child, childPath, childResolved, childUndecodable);
            }
            if (m_stop)
                return;
        }
    }

    bool firstVisit(const FileStatus &folder)
    {
        const QPair<quint64, quint64> identity{folder.device, folder.inode};
        if (m_visited.contains(identity))
            return false;
        m_visited.insert(identity);
        return true;
    }

    // Records the key; false when it was seen before in this scan (the first met wins).
    bool isNew(const QString &key)
    {
        const qsizetype before = m_keys.size();
        m_keys.insert(key);
        return m_keys.size() != before;
    }

    void add(FileItem &&item)
    {
        m_items.append(std::move(item));
        if (m_progress && m_items.size() % progressInterval == 0)
            m_progress(m_items.size());
    }

    const ScanOptions &m_options;
    const Progress &m_progress;
    const ShouldCancel &m_shouldCancel;
    QList<FileItem> m_items;
    QSet<QString> m_keys;
    // Folders searched in this scan, by (device, inode): a bind mount of an ancestor
    // would otherwise lead round for ever.
    QSet<QPair<quint64, quint64>> m_visited;
    bool m_stop = false; // the current dropped folder's search was cancelled
};

} // namespace

QString canonicalKey(const QUrl &url)
{
    return FileItem::canonicalKeyOf(url);
}

FileItem makeItem(const QUrl &url, const std::optional<FileStatus> &status)
{
    const QByteArray path = NativePath::fromUrl(url);
    return makeRecord(url, canonicalKey(url), nameOf(path), status, !NativePath::isValidUtf8(path));
}

QList<FileItem> scan(const QList<QUrl> &urls, const ScanOptions &options, const Progress &progress,
                     const ShouldCancel &shouldCancel)
{
    Walk walk(options, progress, shouldCancel);
    for (const QUrl &url : urls) {
        if (walk.cancelled())
            break;
        walk.dropped(url);
    }
    return walk.finish();
}

} // namespace FileScanner
