/*
 * Keeps the record of a batch as its moves succeed or fail, and judges whether an item found later
 * is still the one a move left. Undo depends on both: it reads each move's stamp by the move's
 * index and refuses a group of moves when changeFrom reports a difference.
 */
#include "engine/BatchResult.h"

namespace RenameEngine {

ItemStamp ItemStamp::of(const std::optional<FileOperations::ItemInfo> &info)
{
    // The stamp stays unknown, and changeFrom then reports no change whatever it is shown.
    if (!info)
        return {};
    return {true, info->type, info->size, info->modifiedNs, quint64(info->device), quint64(info->inode), info->bornNs};
}

std::optional<RenameError::ItemChange> ItemStamp::changeFrom(const FileOperations::ItemInfo &info,
                                                             bool inodesStable) const
{
    using Change = RenameError::ItemChange;
    if (!known)
        return std::nullopt;
    if (info.type != type)
        return Change::kind;
    if (inodesStable) {
        // Creation times count only when both sides have one; a zero on either side would
        // otherwise make the same item look replaced.
        if (quint64(info.device) != device || quint64(info.inode) != inode
            || (bornNs != 0 && info.bornNs != 0 && info.bornNs != bornNs))
            return Change::replaced;
        return std::nullopt;
    }
    if (type == FileOperations::ItemType::directory)
        return std::nullopt;
    const bool sized = info.size != size;
    const bool touched = info.modifiedNs != modifiedNs;
    if (sized && touched)
        return Change::sizeAndModified;
    if (sized)
        return Change::size;
    if (touched)
        return Change::modified;
    return std::nullopt;
}

void BatchResult::addPerformed(const Move &move, const ItemStamp &stamp)
{
    performed.append(move);
    stamps.append(stamp);
}

void BatchResult::recordFailure(const QString &path, const RenameError &error)
{
    ++failed;
    if (error.isStranded()) {
        // Goes behind the stranded failures already there, so both kinds keep their order of
        // arrival.
        qsizetype at = 0;
        while (at < failures.size() && failures.at(at).error.isStranded())
            ++at;
        failures.insert(at, Failure{path, error});
    } else {
        failures.append(Failure{path, error});
    }
    noteFirstError(error);
}

void BatchResult::noteFirstError(const RenameError &error)
{
    // A stranded error displaces an ordinary first error, but never an earlier stranded one.
    if (!firstError || (!firstError->isStranded() && error.isStranded()))
        firstError = error;
}

} // namespace RenameEngine
