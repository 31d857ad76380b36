#pragma once

#include <QByteArray>
#include <QVariantMap>

// The properties of the first image of a file, read with exiv2 (no pixel data), in the
// shape of a property dictionary: numbers as qint64 or double, texts as QString.
//
//   "PixelWidth", "PixelHeight" (qint64), "DPIWidth", "DPIHeight" (double),
//   "Orientation" (qint64)
//   "{TIFF}":    "Make", "Model", "Artist", "Copyright", "Orientation"
//   "{Exif}":    "SubsecTimeOriginal", "SubsecTimeDigitized", "DateTimeOriginal",
//                "LensModel", "BodySerialNumber" (texts), "FocalLength", "FNumber",
//                "ExposureTime" (double), "ISOSpeedRatings" (list of qint64)
//   "{ExifAux}": "LensModel", "SerialNumber" (from XMP aux)
//   "{IPTC}":    "CopyrightNotice"
//   "{GPS}":     "Latitude", "Longitude" (unsigned decimal degrees), "LatitudeRef",
//                "LongitudeRef"
//
// EXIF and XMP texts read as UTF-8 when they are valid UTF-8, else in a Latin code page
// (TextDecoding::undeclared); IPTC texts by their character-set record (iptcText).
// A value whose stored type is not the expected one keeps its own type (a number stored
// as text stays text), so callers can refuse it. A rational with a zero denominator is
// left out. A file that is no image gives an empty map.
namespace PhotoMetadata {

QVariantMap read(const QByteArray &nativePath);

// The text of an IPTC field by the envelope's CodedCharacterSet record (empty when the
// file has none): UTF-8 when the record says so, Latin-1 when it names that, and without
// a record (as many cameras and older tools write it) UTF-8 when the bytes are valid UTF-8,
// else Windows-1252 or Latin-1. A text that does not match its record is read the same
// way, so no byte turns into a replacement character.
QString iptcText(const QByteArray &value, const QByteArray &codedCharacterSet);

} // namespace PhotoMetadata
