#pragma once

#include <QString>

#include <optional>

// The archived form of a field token inside a stored format: an object of the class
// "MetadataToken" whose one property is the field name (absent when the archive held
// something other than a string).
struct MetadataToken
{
    static constexpr const char *className = "MetadataToken";
    std::optional<QString> name;
};
