#pragma once

#include <QHashFunctions>
#include <QtGlobal>

#include <optional>

// The twelve kinds of rename step. The raw values are what storage writes.
enum class RenameActionType : int {
    customFormat = 0,
    replace = 1,
    musicFormat = 2,
    imageFormat = 3,
    dateFormat = 4,
    convertCase = 5,
    sequence = 6,
    removeCharacters = 7,
    addPrefix = 8,
    addSuffix = 9,
    setExtension = 10,
    insertCharacters = 11,
};

namespace RenameActionTypes {

inline constexpr RenameActionType all[] = {
    RenameActionType::customFormat, RenameActionType::replace, RenameActionType::musicFormat,
    RenameActionType::imageFormat, RenameActionType::dateFormat, RenameActionType::convertCase,
    RenameActionType::sequence, RenameActionType::removeCharacters, RenameActionType::addPrefix,
    RenameActionType::addSuffix, RenameActionType::setExtension, RenameActionType::insertCharacters,
};

// 0 to 11 give their kind; every other value gives none.
inline std::optional<RenameActionType> fromRawValue(qint64 raw)
{
    if (raw < 0 || raw > 11)
        return std::nullopt;
    return RenameActionType(int(raw));
}

inline int rawValue(RenameActionType type) { return int(type); }

} // namespace RenameActionTypes

inline size_t qHash(RenameActionType type, size_t seed = 0) { return ::qHash(int(type), seed); }
