#pragma once

#include "model/RenameAction.h"
#include "model/RenameSequence.h"

#include <QSet>
#include <QString>

// Which metadata a renamer needs loaded for each file. Reading tags and photo data is
// slow, so files are read only for the renamers that ask for it.
enum class MetadataNeed {
    audioTags,       // load AudioTags
    imageProperties, // load ImageProperties
    aiName,          // each file needs a name from the on-device model
};

inline size_t qHash(MetadataNeed need, size_t seed = 0) { return ::qHash(int(need), seed); }

using MetadataNeeds = QSet<MetadataNeed>;

namespace MetadataFields {

// Field names (as in FormatToken::metadata) that read the music tags:
// "Title", "Artist", "Album", "Genre", "Track NO", "Disk NO".
const QSet<QString> &audioTokenNames();
// Field names that read the photo properties ("Width" ... "Copyright", nineteen names).
const QSet<QString> &imageTokenNames();
// The seven date fields: "Year", "Month", "Day", "Hour", "Minute", "Second", "AM/PM".
const QSet<QString> &dateTokenNames();

// The RenameAction::dateFormatType that takes dates from the photo's capture date.
inline constexpr qint64 dateFormatTypePhotoTaken = 4;

} // namespace MetadataFields

// What one action needs: a music format needs tags, an image format needs photo
// properties, whatever their formats hold; then every field token of `format` adds its
// kind; a photo capture date adds photo properties. Only `format` is looked at.
MetadataNeeds neededMetadata(const RenameAction &action);
// The union over the renamer's actions (empty for a renamer without actions).
MetadataNeeds neededMetadata(const RenameSequence &renamer);
// The action's dates come from the photo's capture date: its date source is the photo
// and it is a date format or its format holds one of the date fields.
bool usesPhotoTakenDate(const RenameAction &action);

// The action reads the file's own dates (its date source is the file, or the photo's date
// with the creation date as fallback): a date action, or a format holding a date field.
// Such renamers need every file's status read before names are computed.
bool needsFileStatus(const RenameAction &action);
bool needsFileStatus(const RenameSequence &renamer);
