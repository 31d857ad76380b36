#pragma once

#include "model/FileItem.h"
#include "model/MetadataNeed.h"
#include "model/RenameActionType.h"
#include "model/RenameSequence.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The information list of the preview pane: labelled values of one file in up to four
// sections, first the values the renamer reads, then the file's other photo, music and
// date information. Each value is the text the renamer would put into the new name, and a
// value the file lacks shows the text the name uses in its place. Pure.
namespace FileInformation {

struct Field
{
    QString label; // also the field's identity within its section
    std::optional<QString> value; // none: the file lacks this information
    std::optional<QString> standIn; // with no value: what the new name uses in its place

    bool operator==(const Field &) const = default;
};

struct Section
{
    QString title;
    QList<Field> fields;

    bool operator==(const Section &) const = default;
};

using DateFormat = std::function<QString(const QDateTime &)>;

// The sections "Used by This Renamer", "Photo", "Music" and "Dates", leaving out those
// without fields. Dates are written in the medium date and time styles of `locale` (an ICU
// locale name) in the zone `zoneId`; empty texts mean the system's own.
QList<Section> make(const FileItem &item, const std::optional<RenameSequence> &renamer, const QString &locale = {},
                    const QString &zoneId = {});

// The fields the renamer's formats read, in order, each label once.
QList<Field> usedByRenamerFields(const std::optional<RenameSequence> &renamer, const FileItem &item,
                                 const DateFormat &formatDate);

// The photo (image format) or music (music format) fields the file has, leaving out the
// labels already used, and "Disk NO" without a disk number.
QList<Field> metadataFields(RenameActionType type, const QSet<QString> &usedLabels, const FileItem &item);

// The metadata the pane loads for the file: what the renamer needs, plus music tags for
// audio and video and photo properties for images; never generated names.
MetadataNeeds previewNeeds(const FileItem &item, const std::optional<RenameSequence> &renamer);

} // namespace FileInformation
