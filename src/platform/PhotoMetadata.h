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
// A value whose stored type is not the expected one keeps its own type (a number stored
// as text stays text), so callers can refuse it. A rational with a zero denominator is
// left out. A file that is no image gives an empty map.
namespace PhotoMetadata {

QVariantMap read(const QByteArray &nativePath);

} // namespace PhotoMetadata
