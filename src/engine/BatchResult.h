#pragma once

#include "engine/Move.h"
#include "engine/RenameError.h"
#include "platform/FileOperations.h"

#include <QList>

#include <optional>

namespace RenameEngine {

// What a move left at its destination, so that undo can tell whether the item there is
// still the one the rename put there (inode numbers are not stable on every volume).
struct ItemStamp
{
    bool known = false;
    FileOperations::ItemType type = FileOperations::ItemType::other;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    static ItemStamp of(const std::optional<FileOperations::ItemInfo> &info);
    // True when `info` still looks like the stamped item. A folder's size and time change
    // whenever its contents do, so for folders only the kind is compared.
    bool matches(const std::optional<FileOperations::ItemInfo> &info) const;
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
