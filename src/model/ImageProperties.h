#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

// The camera and picture data of a photo. A record with every property absent means the
// file was read and nothing was found (or it is no image).
struct ImageProperties
{
    std::optional<qint64> pixelWidth;
    std::optional<qint64> pixelHeight;
    std::optional<double> dpiWidth;
    std::optional<double> dpiHeight;
    std::optional<QString> cameraMake;
    std::optional<QString> cameraModel;
    std::optional<QString> creator;
    std::optional<double> latitude;  // signed: south is negative
    std::optional<double> longitude; // signed: west is negative
    std::optional<QString> subsecondsOriginal;
    std::optional<QString> subsecondsDigitized;
    std::optional<QDateTime> dateTaken;
    std::optional<QString> lensModel;
    std::optional<double> focalLength;  // millimetres
    std::optional<double> aperture;     // f-number
    std::optional<double> exposureTime; // seconds
    std::optional<qint64> iso;
    std::optional<qint64> orientation; // EXIF values 1 to 8
    std::optional<QString> cameraSerial;
    std::optional<QString> copyright;

    bool operator==(const ImageProperties &) const = default;
};
