#pragma once

#include "engine/Move.h"
#include "engine/RenameError.h"
#include "platform/FileOperations.h"

#include <QList>

#include <optional>

namespace RenameEngine {

// What a move left at its destination, so that undo can tell whether the item there is
// still the one the rename put there.
struct ItemStamp
{
    bool known = false;
    FileOperations::ItemType type = FileOperations::ItemType::other;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 bornNs = 0; // 0: the volume records no creation time

    static ItemStamp of(const std::optional<FileOperations::ItemInfo> &info);
    // How the item now described by `info` differs from the stamped one; nothing when it is
    // the same item. Where the volume keeps inode numbers (`inodesStable`) an item is its
    // (device, inode), creation time and kind, so an edited file is still itself (the
    // creation time tells a new file apart that was given a freed inode number at once, as
    // ext4 does). Elsewhere kind, size and
    // modification time stand in; a folder's size and time change with its contents, so for
    // folders only the kind is compared there.
    std::optional<RenameError::ItemChange> changeFrom(const FileOperations::ItemInfo &info, bool inodesStable) const;
};

struct Failure
{
    QString path;
    RenameError error;
};

// The outcome of one batch: every physical move in the order made (temporary moves
// included, the exact list that undo reverses), the counts and the failures.
struct BatchResult
{
    MoveList performed;
    QList<ItemStamp> stamps; // one per performed move
    int renamed = 0;
    int failed = 0;
    std::optional<RenameError> firstError;
    QList<Failure> failures; // stranded files first

    void addPerformed(const Move &move, const ItemStamp &stamp);
    void recordFailure(const QString &path, const RenameError &error);
    void noteFirstError(const RenameError &error);
};

} // namespace RenameEngine
