#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The raw tag items of a music file, read with TagLib. Absent means no such item; an
// item that is present may hold empty text. Choosing and cleaning values is the caller's.
namespace MusicTags {

struct Items
{
    // The format-independent tags (ID3v2 falling back to ID3v1, MP4 atoms, Vorbis
    // comments...), as TagLib's common tag gives them.
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> genre;

    // ID3v2 frame texts: TRCK, TPOS, the year and the recording time. TagLib turns an
    // ID3v2.3 TYER into TDRC, so in a v2.3 (or older) tag TDRC is the year; in v2.4 it
    // is the recording time.
    std::optional<QString> id3TrackNumber;
    std::optional<QString> id3PartOfSet;
    std::optional<QString> id3Year;
    std::optional<QString> id3RecordingTime;

    // MP4 "trkn" and "disk" pairs as "n" or "n/total".
    std::optional<QString> itunesTrackNumber;
    std::optional<QString> itunesDiscNumber;

    // The track and disc numbers of the other tag systems (Vorbis comments of FLAC and
    // Ogg files, APE tags, ASF, RIFF INFO, ID3v1) under TagLib's unified property names
    // TRACKNUMBER and DISCNUMBER, as the tag writes them: "07", "7/12". Read only from a
    // file with neither an ID3v2 tag nor MP4 atoms.
    std::optional<QString> propertyTrackNumber;
    std::optional<QString> propertyDiscNumber;

    // The creation date in the file's own scheme: MP4 "©day", the ID3v2 TDRC text,
    // or the "DATE" of other formats.
    std::optional<QString> creationDate;

    bool operator==(const Items &) const = default;
};

// Every item absent when the file is no music file or cannot be read.
Items read(const QByteArray &nativePath);

} // namespace MusicTags
