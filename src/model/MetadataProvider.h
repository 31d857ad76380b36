#pragma once

#include "model/AudioTags.h"
#include "model/ImageProperties.h"

#include "platform/MusicTags.h"

#include <QUrl>
#include <QVariantMap>

// Reads the music tags and photo properties of a file. Never fails: a file without such
// data, or one that cannot be read, gives a record with every field absent.
namespace MetadataProvider {

AudioTags audioTags(const QUrl &fileUrl);
ImageProperties imageProperties(const QUrl &fileUrl);

// The rules that pick and clean the values, on what the platform layers read.
AudioTags audioTagsFrom(const MusicTags::Items &items);
ImageProperties imagePropertiesFrom(const QVariantMap &properties);

// The leading run of numeric characters read as a whole number ("3/12" -> 3, "07" -> 7,
// "/12" -> none).
std::optional<qint64> leadingNumber(const QString &text);
// The first run of four decimal digits ("2019-05-01T10:00" -> 2019).
std::optional<qint64> firstFourDigitRun(const QString &text);

} // namespace MetadataProvider
