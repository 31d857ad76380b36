#include "engine/FileScanner.h"

#include "platform/FolderReader.h"
#include "platform/NameCollator.h"
#include "platform/NativePath.h"

#include <QSet>
#include <QStringBuilder>

#include <algorithm>
#include <cstring>
#include <utility>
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

// A file URL for a path met inside a folder, given as valid UTF-8 bytes and their text: the
// short way to the same URL as QUrl::fromLocalFile. (Paths that are not UTF-8 keep their
// bytes through NativePath::toUrl.)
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


FileItem makeRecord(const QUrl &url, const QString &pathText, const QString &key, const QString &name,
                    const std::optional<FileStatus> &status, bool undecodable)
{
    static const std::optional<QDateTime> none;
    const std::optional<QDateTime> &created = status ? status->created : none;
    const std::optional<QDateTime> &modified = status ? status->modified : none;
    const QDateTime added = created ? *created : modified ? *modified : FileItem::distantPast();
    return FileItem(QUuid::createUuid(), url, pathText, key, name, created, modified, added, status && status->isDirectory,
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
                add(makeRecord(url, NativePath::displayText(path), key, nameOf(path), status,
                               !NativePath::isValidUtf8(path)));
            return;
        }
        if (m_options.wantsFolders() && isNew(key))
            add(makeRecord(url, NativePath::displayText(path), key, nameOf(path), status,
                           !NativePath::isValidUtf8(path)));
        // The key is the folder's path with every link resolved: the keys of its
        // entries are that path and their names, with no further lookups.
        const QByteArray resolved = NativePath::resolvingSymlinks(NativePath::standardizing(path));
        FolderReader folder = FolderReader::open(path);
        m_stop = false;
        if (folder.isValid() && firstVisit(*status))
            search(folder, Place(path, resolved, !NativePath::isValidUtf8(path) || !NativePath::isValidUtf8(resolved)));
    }

    QList<FileItem> finish()
    {
        if (m_progress)
            m_progress(m_items.size());
        return std::move(m_items);
    }

private:
    // A folder being searched: its path as reached, the same with every link resolved (the
    // start of its entries' keys), and whether either is not valid UTF-8.
    struct Place
    {
        Place(const QByteArray &path, const QByteArray &resolved, bool undecodable)
            : path(path), resolved(resolved), undecodable(undecodable),
              resolvedText(undecodable ? QString() : QString::fromUtf8(resolved)), linkFree(path == resolved)
        {
        }

        QByteArray path;
        QByteArray resolved;
        bool undecodable;
        QString resolvedText;
        bool linkFree; // the path as reached is its resolved path
    };

    void search(const FolderReader &folder, const Place &place)
    {
        QList<FolderReader::Entry> entries = folder.entries(true);
        // Each folder in name order; names equal to the collation (letter case) by bytes.
        const NameCollator &collator = NameCollator::current();
        // All keys lie in one buffer; a plain-ASCII name is widened in a reused buffer,
        // so most names cost no allocation of their own before the sort.
        QByteArray arena;
        arena.reserve(entries.size() * 24);
        std::vector<std::pair<qsizetype, qsizetype>> keys; // offset and length in arena
        std::vector<qsizetype> order;
        keys.reserve(size_t(entries.size()));
        order.reserve(size_t(entries.size()));
        std::vector<char16_t> wide;
        std::vector<bool> asciiName(size_t(entries.size()));
        for (const FolderReader::Entry &entry : entries) {
            order.push_back(qsizetype(keys.size()));
            const qsizetype offset = arena.size();
            const QByteArray &bytes = entry.name;
            wide.resize(size_t(bytes.size()));
            bool ascii = true;
            for (qsizetype i = 0; i < bytes.size() && ascii; ++i) {
                const auto c = static_cast<unsigned char>(bytes[i]);
                ascii = c < 0x80;
                wide[size_t(i)] = char16_t(c);
            }
            const qsizetype length = ascii ? collator.appendSortKey(QStringView(wide.data(), bytes.size()), arena)
                                           : collator.appendSortKey(NativePath::displayText(bytes), arena);
            keys.emplace_back(offset, length);
            asciiName[keys.size() - 1] = ascii;
        }
        const char *base = arena.constData();
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const auto [oa, la] = keys[size_t(a)];
            const auto [ob, lb] = keys[size_t(b)];
            const int c = std::memcmp(base + oa, base + ob, size_t(std::min(la, lb)));
            if (c != 0)
                return c < 0;
            if (la != lb)
                return la < lb;
            return entries[a].name < entries[b].name;
        });
        arena.clear();
        arena.squeeze();
        keys = {};

        for (const qsizetype index : order) {
            if (cancelled()) {
                m_stop = true;
                return;
            }
            const FolderReader::Entry &entry = entries[index];
            const bool isLink = entry.status && entry.status->isSymlink;
            const bool isFolder = entry.status && entry.status->isDirectory;
            const bool wanted = isFolder ? m_options.wantsFolders() : m_options.wantsFiles();
            if (!wanted && !(isFolder && m_options.includeSubfolders))
                continue;
            const QByteArray childPath = place.path + '/' + entry.name;
            const bool ascii = asciiName[size_t(index)];
            const bool childUndecodable = place.undecodable || (!ascii && !NativePath::isValidUtf8(entry.name));
            if (wanted) {
                // Only a link needs resolving; any other entry's key is its folder's key
                // and its name.
                const bool plain = !isLink && !childUndecodable;
                // The records' texts are made here, in list order, so that a list read in
                // order reads memory in order too (names kept from the sort would lie in the
                // folder's own order, and reading rows would jump about the heap).
                const QString name = ascii ? QString::fromLatin1(entry.name) : NativePath::displayText(entry.name);
                QString key = plain ? QString(place.resolvedText % u'/' % name)
                                    : NativePath::identityKey(place.resolved + '/' + entry.name);
                if (isNew(key)) {
                    // Where the folder's path has no links, a plain entry's key is its path.
                    const QString text = plain && place.linkFree ? key : NativePath::displayText(childPath);
                    const QUrl url = childUndecodable ? NativePath::toUrl(childPath) : urlFor(text, childPath);
                    add(makeRecord(url, text, key, name, entry.status, childUndecodable));
                }
            }
            if (!isFolder || !m_options.includeSubfolders)
                continue;
            if (firstVisit(*entry.status)) {
                const FolderReader child = folder.openChild(entry.name);
                if (child.isValid())
                    search(child, Place(childPath, place.resolved + '/' + entry.name, childUndecodable));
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
    return makeRecord(url, NativePath::displayText(path), canonicalKey(url), nameOf(path), status,
                      !NativePath::isValidUtf8(path));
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
