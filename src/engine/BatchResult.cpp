#include "engine/BatchResult.h"

namespace RenameEngine {

ItemStamp ItemStamp::of(const std::optional<FileOperations::ItemInfo> &info)
{
    if (!info)
        return {};
    return {true, info->type, info->size, info->modifiedNs};
}

bool ItemStamp::matches(const std::optional<FileOperations::ItemInfo> &info) const
{
    if (!info)
        return false;
    if (!known)
        return true;
    if (info->type != type)
        return false;
    if (type == FileOperations::ItemType::directory)
        return true;
    return info->size == size && info->modifiedNs == modifiedNs;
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
    if (!firstError || (!firstError->isStranded() && error.isStranded()))
        firstError = error;
}

} // namespace RenameEngine
