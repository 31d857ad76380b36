/*
 * Edits the list of files to rename in place: it adds without duplicates, sets names, fills in
 * metadata, removes and reorders. Most changes find their items by id, so results computed on a
 * copy still land correctly after the list was reordered or shortened. Batch operations look ids
 * up in a hash during one pass, single ones go through find(), and only moveItems() works with
 * positions.
 */
#include "engine/RenameSession.h"

#include <algorithm>
#include <limits>

void RenameSession::grantAccess(const QList<QUrl> &urls)
{
    scope.startAccessing(urls);
}

void RenameSession::addItems(const QList<FileItem> &newItems)
{
    // The set starts with the keys of the list and gains each appended one, so one lookup covers
    // both the list and the earlier part of the batch.
    QSet<QString> keys;
    keys.reserve(items.size() + newItems.size());
    for (const FileItem &item : std::as_const(items))
        keys.insert(item.canonicalKey());
    for (const FileItem &item : newItems) {
        if (keys.contains(item.canonicalKey()))
            continue;
        keys.insert(item.canonicalKey());
        items.append(item);
    }
}

void RenameSession::replaceItems(const QList<FileItem> &newItems)
{
    items = newItems;
}

// The pointer leads into `items` and is valid only until the list is next changed or copied, so
// callers use it at once. It is null when no item has the id.
FileItem *RenameSession::find(const QUuid &id)
{
    for (FileItem &item : items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

void RenameSession::setManualNames(const QHash<QUuid, QString> &names)
{
    // The loop below detaches the list from its shared copies even if no id matches, so an empty
    // map returns first.
    if (names.isEmpty())
        return;
    for (FileItem &item : items) {
        if (const auto it = names.constFind(item.id); it != names.cend())
            item.manualName = *it;
    }
}

void RenameSession::setManualName(const std::optional<QString> &name, const QUuid &id)
{
    // An absent name clears the manual name.
    if (FileItem *item = find(id))
        item->manualName = name;
}

void RenameSession::setAIName(const std::optional<QString> &name, const QUuid &id)
{
    if (FileItem *item = find(id))
        item->aiName = name;
}

void RenameSession::setAINames(const QHash<QUuid, QString> &names)
{
    if (names.isEmpty())
        return;
    for (FileItem &item : items) {
        if (const auto it = names.constFind(item.id); it != names.cend())
            item.aiName = *it;
    }
}

void RenameSession::clearAINames(const QSet<QUuid> &ids)
{
    if (ids.isEmpty())
        return;
    for (FileItem &item : items) {
        if (ids.contains(item.id))
            item.aiName.reset();
    }
}

void RenameSession::mergeLoadedMetadata(const QList<FileItem> &loaded)
{
    // Holds pointers into `loaded`, which stays unchanged during the call. The first copy of a
    // repeated id wins.
    QHash<QUuid, const FileItem *> byId;
    for (const FileItem &item : loaded) {
        if (!byId.contains(item.id))
            byId.insert(item.id, &item);
    }
    for (FileItem &item : items) {
        const FileItem *source = byId.value(item.id);
        if (!source)
            continue;
        // Each kind of metadata is tested on its own, so an item can keep its tags and still gain
        // photo properties.
        if (!item.audioTags)
            item.audioTags = source->audioTags;
        if (!item.imageProperties)
            item.imageProperties = source->imageProperties;
        item.takeStatusFrom(*source);
    }
}

QList<FileItem> RenameSession::itemsWithoutAIName() const
{
    QList<FileItem> result;
    for (const FileItem &item : items) {
        if (!item.aiName)
            result.append(item);
    }
    return result;
}

void RenameSession::clear()
{
    items.clear();
    scope.stopAll();
}

void RenameSession::removeItems(const QSet<QUuid> &ids)
{
    items.removeIf([&](const FileItem &item) { return ids.contains(item.id); });
}

void RenameSession::reorder(const QList<QUuid> &ids)
{
    if (ids.isEmpty())
        return;
    QHash<QUuid, qsizetype> position;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (!position.contains(ids[i]))
            position.insert(ids[i], i);
    }
    // Unlisted items all get the largest position, so they tie behind the listed ones and the
    // stable sort keeps their order: A B C D with the ids D, B becomes D B A C.
    const qsizetype unlisted = std::numeric_limits<qsizetype>::max();
    std::stable_sort(items.begin(), items.end(), [&](const FileItem &a, const FileItem &b) {
        return position.value(a.id, unlisted) < position.value(b.id, unlisted);
    });
}

void RenameSession::moveItems(const QSet<qsizetype> &offsets, qsizetype destination)
{
    // A destination below zero means the front, one past the count the end. Offsets outside the
    // list match nothing in the loop.
    destination = std::clamp<qsizetype>(destination, 0, items.size());
    QList<FileItem> moved, kept;
    qsizetype before = 0; // moved items that stood before the destination
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (offsets.contains(i)) {
            moved.append(items[i]);
            if (i < destination)
                ++before;
        } else {
            kept.append(items[i]);
        }
    }
    if (moved.isEmpty())
        return;
    // Taking out earlier items shifts the destination left. With A B C D, offsets 0 and 2 and
    // destination 3, two items stood before it, B D are kept and the insertion starts at 1, giving
    // B A C D.
    const qsizetype at = destination - before;
    for (qsizetype i = 0; i < moved.size(); ++i)
        kept.insert(at + i, moved[i]);
    items = std::move(kept);
}
