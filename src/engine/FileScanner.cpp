#include "engine/FileScanner.h"

#include "platform/FolderReader.h"
#include "platform/MemoryPages.h"
#include "platform/NameCollator.h"
#include "platform/NativePath.h"

#include <QSet>
#include <QtEndian>
#include <QStringBuilder>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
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

// The last `length` characters of a path, sharing the path's own buffer: a record's name is
// the end of its path, and a scan makes hundreds of thousands of both. (A string may begin
// inside a shared buffer, as after removing its start; the path's terminating zero ends the
// name as well.) Writing to either copies it first, as for any shared string.
QString endOf(const QString &path, qsizetype length)
{
    Q_ASSERT(length <= path.size());
    QString::DataPointer shared = path.data_ptr(); // takes a reference
    shared.ptr += path.size() - length;
    shared.size = length;
    return QString(std::move(shared));
}

// A url handed in, standardized: "dir/", "dir//" and "dir/./" are the folder "dir", and the
// records of its files are "dir/a.txt". (Kept as given, "dir//a.txt" would name the file
// differently from the path a rename computes for it, and an unchanged list would move
// every file through a temporary name and back.)
struct Standardized
{
    explicit Standardized(const QUrl &given)
    {
        const QByteArray asGiven = NativePath::fromUrl(given);
        path = NativePath::standardizing(asGiven);
        url = path == asGiven ? given : NativePath::toUrl(path);
    }

    QByteArray path;
    QUrl url;
};

bool isFolder(const std::optional<FileStatus> &status)
{
    return status && status->isDirectory;
}

FileItem makeRecord(const QUrl &url, const QString &pathText, const QString &key, const QString &name,
                    const std::optional<FileStatus> &status, bool undecodable)
{
    const FileDates dates = FileDates::of(status);
    return FileItem(QUuid::createUuid(), url, pathText, key, name, dates.created, dates.modified, dates.added,
                    isFolder(status), false, undecodable);
}

// A record of a path that is valid UTF-8, whose url is made only when asked for.
FileItem makeRecord(const QString &pathText, const QString &key, const QString &name,
                    const std::optional<FileStatus> &status)
{
    const FileDates dates = FileDates::of(status);
    return FileItem(QUuid::createUuid(), pathText, key, name, dates.created, dates.modified, dates.added,
                    isFolder(status), false);
}

// A record of a folder's entry: with its dates when its status was read with the listing,
// else with them left to be read when first needed.
FileItem withEntryStatus(FileItem &&item, const FolderReader::Entry &entry)
{
    if (!entry.statusRead)
        item.setStatusPending();
    return std::move(item);
}

// The canonical keys of the records made so far, to drop a record whose key was met before.
// Hashes are kept beside the records' positions and keys are read from the records
// themselves, so growing the table reads no strings again.
class KeyIndex
{
public:
    bool isActive() const { return !m_slots.empty(); }

    // Starts with every record so far, all with different keys.
    void activate(const QList<FileItem> &items)
    {
        rehash(std::max<size_t>(64, std::bit_ceil(size_t(items.size()) * 2 + 2)));
        for (qsizetype i = 0; i < items.size(); ++i)
            place(hashOf(items[i].canonicalKey()), i);
        m_count = items.size();
    }

    // Records `key` for the record that will be appended at items.size(); false when a
    // record in items already has it.
    bool insert(const QString &key, const QList<FileItem> &items)
    {
        const size_t hash = hashOf(key);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot &slot = m_slots[i];
            if (slot.item < 0)
                break;
            if (slot.hash == hash && items[slot.item].canonicalKey() == key)
                return false;
        }
        if (size_t(m_count + 1) * 2 > m_slots.size())
            rehash(m_slots.size() * 2);
        place(hash, items.size());
        ++m_count;
        return true;
    }

private:
    struct Slot
    {
        size_t hash = 0;
        qsizetype item = -1; // none
    };

    size_t hashOf(const QString &key) const { return qHash(key, m_seed); }

    void place(size_t hash, qsizetype item)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        while (m_slots[i].item >= 0)
            i = (i + 1) & mask;
        m_slots[i] = {hash, item};
    }

    void rehash(size_t size)
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(size));
        for (const Slot &slot : old) {
            if (slot.item >= 0)
                place(slot.hash, slot.item);
        }
    }

    // Names on disk are outside input: a per-process seed keeps chosen names from piling
    // onto one slot.
    size_t m_seed = QHashSeed::globalSeed();
    std::vector<Slot> m_slots; // a power of two in size, at most half full
    qsizetype m_count = 0;
};

class Walk
{
public:
    Walk(const ScanOptions &options, const Progress &progress, const ShouldCancel &shouldCancel)
        : m_options(options), m_progress(progress), m_shouldCancel(shouldCancel)
    {
    }

    bool cancelled() const { return m_shouldCancel && m_shouldCancel(); }

    void dropped(const QUrl &given)
    {
        ++m_dropped;
        const Standardized standard(given);
        const QUrl &url = standard.url;
        const QByteArray &path = standard.path;
        const auto status = FileStatus::read(path, false);
        // The path with every link resolved gives the item's key and, for a folder, the
        // start of its entries' keys, which need no further lookups.
        const QByteArray resolved = NativePath::resolvingSymlinks(path);
        const QString key = NativePath::identityKeyOfResolved(resolved);
        const bool folder = isFolder(status);
        if ((folder ? m_options.wantsFolders() : m_options.wantsFiles()) && isNew(key, false))
            add(makeRecord(url, NativePath::displayText(path), key, nameOf(path), status,
                           !NativePath::isValidUtf8(path)));
        if (!folder)
            return;
        FolderReader reader = FolderReader::open(path);
        m_stop = false;
        if (reader.isValid() && firstVisit(*status))
            search(reader, Place(path, resolved, !NativePath::isValidUtf8(path) || !NativePath::isValidUtf8(resolved)));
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
              pathText(undecodable ? QString() : QString::fromUtf8(path)),
              resolvedText(undecodable ? QString() : QString::fromUtf8(resolved)), linkFree(path == resolved)
        {
        }

        QByteArray path;
        QByteArray resolved;
        bool undecodable;
        QString pathText; // both texts empty when undecodable
        QString resolvedText;
        bool linkFree; // the path as reached is its resolved path
    };

    void search(const FolderReader &folder, const Place &place)
    {
        // Only folders are looked up with the listing: a file's kind is the listing's, and
        // its dates are read when first needed.
        QList<FolderReader::Entry> entries = folder.entries(true, FolderReader::Status::foldersAndUnknown);
        // Each folder in name order; names equal to the collation (letter case) by bytes.
        const NameCollator &collator = NameCollator::current();
        // All keys lie in one buffer. Where every name is plain ASCII the collator's cheap
        // keys serve (the same order and ties); else each name gets its full sort key, a
        // plain-ASCII one widened in a reused buffer without a string of its own.
        QByteArray arena;
        arena.reserve(entries.size() * 24);
        std::vector<std::pair<qsizetype, qsizetype>> keys; // offset and length in arena
        keys.reserve(size_t(entries.size()));
        std::vector<bool> asciiName(size_t(entries.size()));
        bool allAscii = true;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QByteArray &bytes = entries[i].name;
            asciiName[size_t(i)] = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
            allAscii = allAscii && asciiName[size_t(i)];
        }
        if (allAscii && collator.hasAsciiKeys()) {
            for (const FolderReader::Entry &entry : entries) {
                const qsizetype offset = arena.size();
                const qsizetype length = collator.appendAsciiKey(entry.name, arena);
                if (length < 0)
                    break;
                keys.emplace_back(offset, length);
            }
        }
        if (keys.size() != size_t(entries.size())) {
            keys.clear();
            arena.clear();
            std::vector<char16_t> wide;
            for (qsizetype i = 0; i < entries.size(); ++i) {
                const QByteArray &bytes = entries[i].name;
                const qsizetype offset = arena.size();
                qsizetype length = 0;
                if (asciiName[size_t(i)]) {
                    wide.assign(bytes.cbegin(), bytes.cend());
                    length = collator.appendSortKey(QStringView(wide.data(), bytes.size()), arena);
                } else {
                    length = collator.appendSortKey(NativePath::displayText(bytes), arena);
                }
                keys.emplace_back(offset, length);
            }
        }
        // Keys compare first by their first sixteen bytes held as numbers, which settles most
        // comparisons without reaching into the buffer.
        struct Sorted
        {
            quint64 head[2];
            qsizetype offset;
            qsizetype length;
            qsizetype index;
        };
        std::vector<Sorted> order;
        order.reserve(keys.size());
        const char *base = arena.constData();
        for (size_t i = 0; i < keys.size(); ++i) {
            const auto [offset, length] = keys[i];
            unsigned char head[16] = {};
            std::memcpy(head, base + offset, size_t(std::min<qsizetype>(length, 16)));
            order.push_back({{qFromBigEndian<quint64>(head), qFromBigEndian<quint64>(head + 8)}, offset, length,
                             qsizetype(i)});
        }
        std::sort(order.begin(), order.end(), [&](const Sorted &a, const Sorted &b) {
            if (a.head[0] != b.head[0])
                return a.head[0] < b.head[0];
            if (a.head[1] != b.head[1])
                return a.head[1] < b.head[1];
            // Equal heads: zero padding or the same sixteen bytes.
            const qsizetype common = std::min(a.length, b.length);
            if (common > 16) {
                if (const int c = std::memcmp(base + a.offset + 16, base + b.offset + 16, size_t(common - 16)))
                    return c < 0;
            }
            if (a.length != b.length)
                return a.length < b.length;
            return entries[a.index].name < entries[b.index].name;
        });
        // Subfolders are searched from inside this loop: keep nothing of the sort there.
        arena.clear();
        arena.squeeze();
        keys = {};

        // Room for this folder's records at once: a folder of a hundred thousand files would
        // otherwise move the whole list a dozen times as it grows. (Still growing by at least
        // half, so that many small folders do not move it once each.)
        if (m_options.wantsFiles() && m_items.capacity() - m_items.size() < entries.size())
            m_items.reserve(std::max(m_items.size() + entries.size(), m_items.capacity() + m_items.capacity() / 2));

        const QByteArray *previousName = nullptr;
        for (const Sorted &sorted : order) {
            const qsizetype index = sorted.index;
            if (cancelled()) {
                m_stop = true;
                return;
            }
            const FolderReader::Entry &entry = entries[index];
            // A folder changed while it was read may list a name twice; equal names sort
            // next to each other, and the one entry is kept once (the records below count on
            // each path being met once).
            if (previousName && *previousName == entry.name)
                continue;
            previousName = &entry.name;
            // A folder's status is always read (its identity guards against walking round).
            const bool isLink = entry.type == FolderReader::Type::symlink;
            const bool isFolder = entry.status && entry.status->isDirectory;
            const bool wanted = isFolder ? m_options.wantsFolders() : m_options.wantsFiles();
            if (!wanted && !(isFolder && m_options.includeSubfolders))
                continue;
            const bool ascii = asciiName[size_t(index)];
            const bool childUndecodable = place.undecodable || (!ascii && !NativePath::isValidUtf8(entry.name));
            if (wanted) {
                // The records' texts are made here, in list order, so that a list read in
                // order reads memory in order too (names kept from the sort would lie in the
                // folder's own order, and reading rows would jump about the heap).
                // Entries of the first dropped folder that are not links have keys of their
                // own: the folder's resolved path and names below it, each met once.
                const bool distinct = !isLink && m_dropped == 1;
                if (!isLink && !childUndecodable) {
                    // Any entry but a link has its folder's key and its name for a key.
                    const QString wide = ascii ? QString() : NativePath::displayText(entry.name);
                    const qsizetype nameLength = ascii ? entry.name.size() : wide.size();
                    const QString key = ascii ? QString(place.resolvedText % u'/' % QLatin1StringView(entry.name))
                                              : QString(place.resolvedText % u'/' % wide);
                    if (isNew(key, distinct)) {
                        // Where the folder's path has no links, that key is the entry's path.
                        const QString text = place.linkFree ? key
                                           : ascii      ? QString(place.pathText % u'/' % QLatin1StringView(entry.name))
                                                        : QString(place.pathText % u'/' % wide);
                        add(withEntryStatus(makeRecord(text, key, endOf(text, nameLength), entry.status), entry));
                    }
                } else {
                    const QString name = ascii ? QString::fromLatin1(entry.name) : NativePath::displayText(entry.name);
                    const QByteArray childPath = place.path + '/' + entry.name;
                    const QByteArray resolved = place.resolved + '/' + entry.name;
                    const QString key = isLink ? NativePath::identityKey(resolved)
                                               : NativePath::identityKeyOfResolved(resolved);
                    if (isNew(key, distinct)) {
                        const QString text = NativePath::displayText(childPath);
                        add(withEntryStatus(
                            childUndecodable ? makeRecord(NativePath::toUrl(childPath), text, key, name, entry.status, true)
                                             : makeRecord(text, key, name, entry.status),
                            entry));
                    }
                }
            }
            if (!isFolder || !m_options.includeSubfolders)
                continue;
            if (firstVisit(*entry.status)) {
                const FolderReader child = folder.openChild(entry.name);
                if (child.isValid())
                    search(child, Place(place.path + '/' + entry.name, place.resolved + '/' + entry.name,
                                        childUndecodable));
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

    // Records the key; false when a record made before has it (the first met wins).
    // `distinct`: the record cannot share a key with one made before while the only other
    // records are its own dropped folder and that folder's entries that are not links. Until
    // some other record comes, no key is indexed at all.
    bool isNew(const QString &key, bool distinct)
    {
        if (!m_keys.isActive()) {
            if (distinct || m_items.isEmpty())
                return true;
            m_keys.activate(m_items);
        }
        return m_keys.insert(key, m_items);
    }

    void add(FileItem &&item)
    {
        prepareRoom();
        m_items.append(std::move(item));
        if (m_progress && m_items.size() % progressInterval == 0)
            m_progress(m_items.size());
    }

    // The list's storage is fresh memory page by page as it grows; a window of pages ahead
    // of the records is mapped at once rather than one page fault per 4 KiB.
    void prepareRoom()
    {
        constexpr size_t window = size_t(1) << 20;
        const char *data = reinterpret_cast<const char *>(m_items.constData());
        if (data != m_roomData) { // moved or grown: what is ahead is not known to be mapped
            m_roomData = data;
            m_roomEnd = 0;
        }
        const size_t next = size_t(m_items.size() + 1) * sizeof(FileItem);
        const size_t capacity = size_t(m_items.capacity()) * sizeof(FileItem);
        if (next <= m_roomEnd || capacity < window || next > capacity)
            return;
        const size_t start = next - sizeof(FileItem);
        m_roomEnd = std::min(capacity, start + window);
        MemoryPages::prepareForWriting(data + start, m_roomEnd - start);
    }

    const ScanOptions &m_options;
    const Progress &m_progress;
    const ShouldCancel &m_shouldCancel;
    QList<FileItem> m_items;
    KeyIndex m_keys;
    int m_dropped = 0; // items dropped so far, the current one included
    // Folders searched in this scan, by (device, inode): a bind mount of an ancestor
    // would otherwise lead round for ever.
    QSet<QPair<quint64, quint64>> m_visited;
    bool m_stop = false; // the current dropped folder's search was cancelled
    const char *m_roomData = nullptr; // the list's storage when room was last made
    size_t m_roomEnd = 0;             // bytes of it mapped ahead
};

} // namespace

QString canonicalKey(const QUrl &url)
{
    return FileItem::canonicalKeyOf(url);
}

FileItem makeItem(const QUrl &given, const std::optional<FileStatus> &status)
{
    const Standardized standard(given);
    const QByteArray &path = standard.path;
    return makeRecord(standard.url, NativePath::displayText(path), canonicalKey(standard.url), nameOf(path), status,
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
