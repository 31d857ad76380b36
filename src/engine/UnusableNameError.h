#pragma once

#include "engine/NameRules.h"

#include <QString>

namespace RenameEngine {

// A proposed name that cannot be used, with the sentence shown to the user.
struct UnusableNameError
{
    QString currentName;
    QString proposedName; // after sanitizedName
    UnusableName problem = UnusableName::blank;

    QString text() const;

    friend bool operator==(const UnusableNameError &, const UnusableNameError &) = default;
};

} // namespace RenameEngine
