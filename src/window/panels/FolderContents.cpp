/*
 * Reads one folder into plain data that can be sorted and shown without going back to the disk.
 * The read opens the folder, turns each raw entry into a FolderEntry, then ranks the names and
 * looks up icon names, testing the cancel token between these stages. Entries and names are
 * gathered in the same loop, so index i means the same file in the entry list and in the ranks.
 */
#include "window/panels/FolderContents.h"

#include "platform/FileStatus.h"
#include "platform/FolderReader.h"
#include "platform/NameCollator.h"
#include "platform/NativePath.h"

#include <QMimeDatabase>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// The root folder already ends in a slash: "/" and "etc" give "/etc", not "//etc".
QByteArray childPath(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

bool isAscii(const QByteArray &bytes)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // the test.
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
}

qint64 millisecondsOf(const std::optional<QDateTime> &date)
{
    return date ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

QString iconExtension(const QString &displayName)
{
    // A dot at position 0 starts a hidden name, not an extension: ".bashrc" gives "", "Photo.JPG"
    // gives "jpg", "a.tar.gz" gives "gz".
    const qsizetype dot = displayName.lastIndexOf(u'.');
    return dot > 0 ? displayName.mid(dot + 1).toLower() : QString();
}

std::vector<int> nameRanks(const QList<QByteArray> &names)
{
    const NameCollator &collator = NameCollator::current();
    // Every key in one buffer: the collator's cheap keys where every name is plain ASCII
    // (they order exactly as full keys do, but only among themselves), full keys otherwise.
    QByteArray arena;
    // Offsets, not pointers, because the arena may move in memory while keys are appended.
    std::vector<std::pair<qsizetype, qsizetype>> keys; // offset and length in arena
    keys.reserve(size_t(names.size()));
    if (collator.hasAsciiKeys() && std::all_of(names.cbegin(), names.cend(), isAscii)) {
        for (const QByteArray &name : names) {
            const qsizetype offset = arena.size();
            const qsizetype length = collator.appendAsciiKey(name, arena);
            if (length < 0)
                break;
            keys.emplace_back(offset, length);
        }
    }
    // Fewer keys than names means that the cheap way was not taken or broke off at a name. All are
    // then made again, since the two kinds of key cannot be compared with each other.
    if (keys.size() != size_t(names.size())) {
        keys.clear();
        arena.clear();
        for (const QByteArray &name : names) {
            const qsizetype offset = arena.size();
            keys.emplace_back(offset, collator.appendSortKey(NativePath::displayText(name), arena));
        }
    }
    std::vector<int> order(size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    const char *base = arena.constData();
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const auto [aOffset, aLength] = keys[size_t(a)];
        const auto [bOffset, bLength] = keys[size_t(b)];
        if (const int c = std::memcmp(base + aOffset, base + bOffset, size_t(std::min(aLength, bLength))))
            return c < 0;
        // One key is the start of the other: the shorter sorts first.
        if (aLength != bLength)
            return aLength < bLength;
        return names[a] < names[b];
    });
    // Turns the sorted order inside out. For the names b, c, a the order is {2, 0, 1} and the
    // ranks are {1, 2, 0}.
    std::vector<int> ranks(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        ranks[size_t(order[i])] = int(i);
    return ranks;
}

FolderContents FolderContents::read(const QByteArray &path, const CancelToken &cancel)
{
    FolderContents contents;
    contents.path = NativePath::standardizing(path);
    FolderReader reader = FolderReader::open(contents.path);
    if (!reader.isValid()) {
        // A file (typed into the path field): its folder, with the file selected.
        const std::optional<FileStatus> status = FileStatus::read(contents.path);
        const qsizetype slash = contents.path.lastIndexOf('/');
        if (status && !status->isDirectory && slash >= 0) {
            contents.selectName = contents.path.mid(slash + 1);
            // For a file directly under the root, left(0) would give an empty path, so "/" is
            // named outright.
            contents.path = slash == 0 ? QByteArray("/") : contents.path.left(slash);
            reader = FolderReader::open(contents.path);
        }
        if (!reader.isValid())
            return contents;
    }
    // Set before the cancel tests: it tells that the folder could be opened, not that the listing
    // is complete.
    contents.readable = true;

    const QList<FolderReader::Entry> found = reader.entries(false);
    if (cancel.isCancelled())
        return contents;
    contents.entries.reserve(found.size());
    QList<QByteArray> names;
    names.reserve(found.size());
    for (const FolderReader::Entry &raw : found) {
        FolderEntry entry;
        entry.name = raw.name;
        entry.displayName = NativePath::displayText(raw.name);
        entry.isHidden = raw.name.startsWith('.');
        if (raw.status) {
            entry.isLink = raw.status->isSymlink;
            entry.isDirectory = raw.status->isDirectory;
            entry.modified = millisecondsOf(raw.status->modified);
            if (entry.isLink) {
                // A link is listed as what it points to, when that can be reached.
                if (const std::optional<FileStatus> target = FileStatus::read(childPath(contents.path, raw.name))) {
                    entry.isDirectory = target->isDirectory;
                    // A target without a date leaves the link its own. A link whose target cannot
                    // be read also keeps its own date, and its size stays -1.
                    if (target->modified)
                        entry.modified = millisecondsOf(target->modified);
                    if (!target->isDirectory)
                        entry.size = target->size;
                }
            } else if (!entry.isDirectory) {
                entry.size = raw.status->size;
            }
        }
        names.append(raw.name);
        contents.entries.append(std::move(entry));
    }
    if (cancel.isCancelled())
        return contents;
    contents.nameRank = nameRanks(names);

    // One look-up per extension: a folder of photos asks once.
    const QMimeDatabase types;
    for (const FolderEntry &entry : std::as_const(contents.entries)) {
        if (entry.isDirectory)
            continue;
        const QString extension = iconExtension(entry.displayName);
        if (contents.iconNames.contains(extension))
            continue;
        // Matches by the made-up name alone, so no file is opened for its type.
        const QMimeType type = types.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
        contents.iconNames.insert(extension, {type.iconName(), type.genericIconName()});
    }
    return contents;
}
