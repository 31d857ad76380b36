/*
 * Works out where paths and file items end up after a list of moves has been carried out, without
 * touching the disk. The central step replays the moves in list order on each path as text,
 * applying those that name the path itself or a folder above it. The item version wraps this step
 * and rebuilds the items whose path changed, while the Quick Look version wraps it for plain path
 * lists. Results keep the order and length of the input, so callers can match them by index.
 */
#include "engine/FollowRenames.h"

#include "platform/NativePath.h"

#include "platform/PathText.h"

#include <QHash>

#include <algorithm>
#include <climits>

namespace RenamePreview {

// Moves are matched by exact text, so both sides must pass through here first. Only a path with a
// "." or ".." component is rewritten; others come back unchanged.
QString normalizedPath(const QString &path)
{
    const auto parts = QStringView(path).split(u'/');
    for (const QStringView part : parts) {
        if (part == u"." || part == u"..")
            return PathText::standardizing(path);
    }
    return path;
}

// The given paths are not normalized here, only the moves are; both callers below normalize theirs
// beforehand.
QStringList pathsAfterRenames(const QStringList &paths, const RenameEngine::MoveList &moves)
{
    if (moves.isEmpty())
        return paths;

    QList<QString> sources;
    QList<QString> destinations;
    sources.reserve(moves.size());
    destinations.reserve(moves.size());
    // One source can occur in several moves, as when a name is vacated and then taken again, so
    // each keeps a list of move indices.
    QHash<QString, QList<int>> bySource;
    for (int i = 0; i < moves.size(); ++i) {
        sources.append(normalizedPath(moves.at(i).from));
        destinations.append(normalizedPath(moves.at(i).to));
        bySource[sources.last()].append(i); // ascending by construction
    }

    // The first move from `text` made after move `last`, or INT_MAX.
    const auto nextMove = [&](const QString &text, int last) {
        const auto it = bySource.constFind(text);
        if (it == bySource.cend())
            return INT_MAX;
        const auto found = std::upper_bound(it->cbegin(), it->cend(), last);
        return found == it->cend() ? INT_MAX : *found;
    };

    QStringList result;
    result.reserve(paths.size());
    for (const QString &path : paths) {
        QString current = path;
        // Grows with each applied move, which ends the loop even for cycles. With a→t, b→a, t→b,
        // item a takes moves 0 and 2 and ends at b, while b takes move 1 and stops at a, since
        // move 0 is already past.
        int last = -1;
        for (;;) {
            int best = nextMove(current, last);
            // The earliest move wins, whether it names the item or a folder above it. Stopping at
            // 1 leaves out the leading slash, so the root is not looked up.
            for (qsizetype i = current.size() - 1; i >= 1; --i) {
                if (current.at(i) == u'/')
                    best = std::min(best, nextMove(current.left(i), last));
            }
            if (best == INT_MAX)
                break;
            const QString &source = sources.at(best);
            // For a folder move the rest is kept with its slash: "/a/y" under "/a"→"/b" becomes
            // "/b" + "/y".
            current = current.size() == source.size() ? destinations.at(best)
                                                      : destinations.at(best) + current.mid(source.size());
            last = best;
        }
        result.append(current);
    }
    return result;
}


namespace {

// An item whose path is not valid UTF-8 is followed by its longest decodable folder; the
// rest of its path is kept as the exact bytes, which no move can touch (such names are
// never renamed, but their folders may be).
struct FollowedPath
{
    QString text;
    QByteArray undecodableTail;
};

FollowedPath followedPathOf(const FileItem &item)
{
    if (!item.hasUndecodablePath())
        return {normalizedPath(item.path()), {}};
    const QByteArray native = item.nativePath();
    const qsizetype cut = NativePath::decodableFolderLength(native);
    return {normalizedPath(QString::fromUtf8(native.left(cut))), native.mid(cut)};
}

} // namespace

QList<FileItem> itemsAfterRenames(const QList<FileItem> &items, const RenameEngine::MoveList &moves)
{
    if (moves.isEmpty())
        return items;
    QList<FollowedPath> followed;
    QStringList paths;
    followed.reserve(items.size());
    paths.reserve(items.size());
    for (const FileItem &item : items) {
        followed.append(followedPathOf(item));
        paths.append(followed.last().text);
    }
    const QStringList finals = pathsAfterRenames(paths, moves);
    QList<FileItem> result;
    result.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const FileItem &item = items.at(i);
        // Compared with the normalized text, so an item no move affected keeps its original path
        // spelling and loaded state.
        if (finals.at(i) == paths.at(i)) {
            result.append(item);
            continue;
        }
        // The tail is joined as bytes after encoding, because passing it through QString would
        // alter it.
        const QUrl url = NativePath::toUrl(finals.at(i).toUtf8() + followed.at(i).undecodableTail);
        FileItem moved(item.id, url, std::nullopt, item.dateCreated, item.dateModified, item.dateAdded,
                       item.isDirectory, item.isPackage);
        moved.audioTags = item.audioTags;
        moved.imageProperties = item.imageProperties;
        moved.aiName = item.aiName;
        if (!item.isStatusLoaded())
            moved.setStatusPending(); // a move keeps the dates: read them when needed, there
        result.append(std::move(moved));
    }
    return result;
}

} // namespace RenamePreview

namespace QuickLook {

QStringList followRenames(const QStringList &paths, const RenameEngine::MoveList &moves)
{
    if (paths.isEmpty() || moves.isEmpty())
        return paths;
    QStringList normalized;
    normalized.reserve(paths.size());
    for (const QString &path : paths)
        normalized.append(RenamePreview::normalizedPath(path));
    const QStringList followed = RenamePreview::pathsAfterRenames(normalized, moves);
    QStringList result = paths;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // An unaffected path is returned as the caller wrote it, not in normalized form.
        if (followed.at(i) != normalized.at(i))
            result[i] = followed.at(i);
    }
    return result;
}

} // namespace QuickLook
