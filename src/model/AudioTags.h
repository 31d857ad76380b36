#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The tags of a music file. A record with every tag absent means the file was read and
// nothing was found (or it could not be read).
struct AudioTags
{
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> genre;
    std::optional<qint64> trackNumber;
    std::optional<qint64> diskNumber;
    std::optional<qint64> year;

    bool operator==(const AudioTags &) const = default;
};
