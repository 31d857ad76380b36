#pragma once

#include "model/FormatToken.h"

#include <QString>

// A ready-made format of the "Start From" menu.
struct FormatPreset
{
    QString title;
    Format tokens;
    // A sample result shown beside the title.
    QString example;
    // Choosing the preset also makes the action read the date a photo was taken.
    bool photoTaken = false;

    // The title, then ": ", then the example.
    QString menuTitle() const { return title + QStringLiteral(": ") + example; }

    bool operator==(const FormatPreset &other) const = default;
};
