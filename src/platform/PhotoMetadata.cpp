#include "platform/PhotoMetadata.h"

#include "platform/FileStatus.h"
#include "platform/ImageDensity.h"
#include "platform/TextDecoding.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace PhotoMetadata {

namespace {

void initializeOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The program writes no log, and exiv2 warns about every odd file.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        // HEIC, AVIF and CR3 are ISO media files, off by default in 0.27.
        Exiv2::enableBMFF(true);
        // The XMP toolkit must be set up before threads read files.
        Exiv2::XmpParser::initialize();
    });
}

QByteArray bytes(const Exiv2::Value &value)
{
    QByteArray result = QByteArray::fromStdString(value.toString());
    // EXIF ASCII values end in NUL; some writers pad with more.
    while (result.endsWith('\0'))
        result.chop(1);
    return result;
}

// EXIF "ASCII" fields hold whatever the camera or tool wrote, UTF-8 or a Latin code page;
// XMP is UTF-8 by definition, so the same reading gives it unchanged.
QString text(const Exiv2::Value &value)
{
    return TextDecoding::undeclared(bytes(value));
}

bool isRational(Exiv2::TypeId type)
{
    return type == Exiv2::unsignedRational || type == Exiv2::signedRational;
}

bool isInteger(Exiv2::TypeId type)
{
    switch (type) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
        return true;
    default:
        return false;
    }
}

// Component n of a value as a number; none for a zero denominator.
std::optional<double> number(const Exiv2::Value &value, long n = 0)
{
    if (n >= value.count())
        return std::nullopt;
    if (isRational(value.typeId())) {
        const Exiv2::Rational r = value.toRational(n);
        if (r.second == 0)
            return std::nullopt;
        return double(r.first) / double(r.second);
    }
    if (isInteger(value.typeId()) || value.typeId() == Exiv2::tiffFloat || value.typeId() == Exiv2::tiffDouble)
        return double(value.toFloat(n));
    return std::nullopt;
}

// The value in the type it is stored as: integers as qint64, rationals and floats as
// double, everything else as text.
QVariant typed(const Exiv2::Value &value)
{
    if (isInteger(value.typeId()) && value.count() > 0)
        return QVariant::fromValue(qint64(value.toLong(0)));
    if (isRational(value.typeId()) || value.typeId() == Exiv2::tiffFloat || value.typeId() == Exiv2::tiffDouble) {
        const auto n = number(value);
        return n ? QVariant(*n) : QVariant();
    }
    return text(value);
}

template <typename Key, typename Data>
void copy(const Data &data, const char *key, QVariantMap &into, const QString &name)
{
    try {
        const auto found = data.findKey(Key(key));
        if (found == data.end())
            return;
        const QVariant value = typed(found->value());
        if (value.isValid())
            into.insert(name, value);
    } catch (const std::exception &) {
        // A malformed value is the same as none.
    }
}

// An IPTC text field, decoded by the character set its envelope record names.
void copyIptcText(const Exiv2::IptcData &iptc, const char *key, QVariantMap &into, const QString &name)
{
    try {
        const auto found = iptc.findKey(Exiv2::IptcKey(key));
        if (found == iptc.end())
            return;
        QByteArray characterSet;
        const auto record = iptc.findKey(Exiv2::IptcKey("Iptc.Envelope.CharacterSet"));
        if (record != iptc.end())
            characterSet = bytes(record->value());
        into.insert(name, iptcText(bytes(found->value()), characterSet));
    } catch (const std::exception &) {
        // A malformed value is the same as none.
    }
}

// Degrees, minutes and seconds as one unsigned number of degrees.
std::optional<double> degrees(const Exiv2::ExifData &exif, const char *key)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found == exif.end() || found->count() == 0 || !isRational(found->typeId()))
        return std::nullopt;
    double result = 0;
    double scale = 1;
    for (long i = 0; i < std::min<long>(3, found->count()); ++i, scale *= 60) {
        const auto part = number(found->value(), i);
        if (!part)
            return std::nullopt;
        result += *part / scale;
    }
    return result;
}

std::optional<ImageDensity::Dpi> exifResolution(const Exiv2::ExifData &exif)
{
    const auto x = exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution"));
    const auto y = exif.findKey(Exiv2::ExifKey("Exif.Image.YResolution"));
    if (x == exif.end() || y == exif.end())
        return std::nullopt;
    const auto xValue = number(x->value());
    const auto yValue = number(y->value());
    if (!xValue || !yValue || *xValue <= 0 || *yValue <= 0)
        return std::nullopt;
    long unit = 2; // inches unless the file says otherwise
    const auto unitKey = exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
    if (unitKey != exif.end() && unitKey->count() > 0)
        unit = unitKey->toLong(0);
    if (unit == 2)
        return ImageDensity::Dpi{*xValue, *yValue};
    if (unit == 3)
        return ImageDensity::Dpi{ImageDensity::snappedDpi(*xValue * 2.54),
                                 ImageDensity::snappedDpi(*yValue * 2.54)};
    return std::nullopt;
}

} // namespace

QString iptcText(const QByteArray &value, const QByteArray &codedCharacterSet)
{
    // The record holds ISO 2022 escape sequences: ESC % G (and the older ESC % / G, H, I)
    // switch to UTF-8; ESC - A and ESC . A designate the Latin-1 letters.
    static const char *const utf8Designations[] = {"\x1b%G", "\x1b%/G", "\x1b%/H", "\x1b%/I"};
    static const char *const latin1Designations[] = {"\x1b-A", "\x1b.A"};
    for (const char *designation : utf8Designations) {
        if (codedCharacterSet.contains(designation))
            return TextDecoding::undeclared(value); // bytes that are not UTF-8 after all still read
    }
    for (const char *designation : latin1Designations) {
        if (codedCharacterSet.contains(designation))
            return TextDecoding::latin(value);
    }
    return TextDecoding::undeclared(value);
}

QVariantMap read(const QByteArray &nativePath)
{
    // Pipes and devices would block or never end: only regular files are read.
    const auto status = FileStatus::read(nativePath);
    if (!status || !status->isRegularFile)
        return {};
    initializeOnce();

    QVariantMap properties;
    try {
        const Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(nativePath.toStdString());
        if (!image.get())
            return {};
        image->readMetadata();

        if (image->pixelWidth() > 0 && image->pixelHeight() > 0) {
            properties.insert(QStringLiteral("PixelWidth"), qint64(image->pixelWidth()));
            properties.insert(QStringLiteral("PixelHeight"), qint64(image->pixelHeight()));
        }

        const Exiv2::ExifData &exif = image->exifData();
        std::optional<ImageDensity::Dpi> dpi = ImageDensity::read(nativePath);
        if (!dpi)
            dpi = exifResolution(exif);
        if (dpi) {
            properties.insert(QStringLiteral("DPIWidth"), dpi->width);
            properties.insert(QStringLiteral("DPIHeight"), dpi->height);
        }
        copy<Exiv2::ExifKey>(exif, "Exif.Image.Orientation", properties, QStringLiteral("Orientation"));

        QVariantMap tiff;
        copy<Exiv2::ExifKey>(exif, "Exif.Image.Make", tiff, QStringLiteral("Make"));
        copy<Exiv2::ExifKey>(exif, "Exif.Image.Model", tiff, QStringLiteral("Model"));
        copy<Exiv2::ExifKey>(exif, "Exif.Image.Artist", tiff, QStringLiteral("Artist"));
        copy<Exiv2::ExifKey>(exif, "Exif.Image.Copyright", tiff, QStringLiteral("Copyright"));
        copy<Exiv2::ExifKey>(exif, "Exif.Image.Orientation", tiff, QStringLiteral("Orientation"));

        QVariantMap exifProperties;
        copy<Exiv2::ExifKey>(exif, "Exif.Photo.SubSecTimeOriginal", exifProperties, QStringLiteral("SubsecTimeOriginal"));
        copy<Exiv2::ExifKey>(exif, "Exif.Photo.SubSecTimeDigitized", exifProperties, QStringLiteral("SubsecTimeDigitized"));
        copy<Exiv2::ExifKey>(exif, "Exif.Photo.DateTimeOriginal", exifProperties, QStringLiteral("DateTimeOriginal"));
        copy<Exiv2::ExifKey>(exif, "Exif.Photo.LensModel", exifProperties, QStringLiteral("LensModel"));
        copy<Exiv2::ExifKey>(exif, "Exif.Photo.FocalLength", exifProperties, QStringLiteral("FocalLength"));
        copy<Exiv2::ExifKey>(exif, "Exif.Photo.FNumber", exifProperties, QStringLiteral("FNumber"));
        copy<Exiv2::ExifKey>(exif, "Exif.Photo.ExposureTime", exifProperties, QStringLiteral("ExposureTime"));
        copy<Exiv2::ExifKey>(exif, "Exif.Photo.BodySerialNumber", exifProperties, QStringLiteral("BodySerialNumber"));
        const auto iso = exif.findKey(Exiv2::ExifKey("Exif.Photo.ISOSpeedRatings"));
        if (iso != exif.end() && isInteger(iso->typeId())) {
            QVariantList ratings;
            for (long i = 0; i < iso->count(); ++i)
                ratings.append(QVariant::fromValue(qint64(iso->toLong(i))));
            exifProperties.insert(QStringLiteral("ISOSpeedRatings"), ratings);
        }

        QVariantMap aux;
        copy<Exiv2::XmpKey>(image->xmpData(), "Xmp.aux.Lens", aux, QStringLiteral("LensModel"));
        copy<Exiv2::XmpKey>(image->xmpData(), "Xmp.aux.SerialNumber", aux, QStringLiteral("SerialNumber"));

        QVariantMap iptc;
        copyIptcText(image->iptcData(), "Iptc.Application2.Copyright", iptc, QStringLiteral("CopyrightNotice"));

        QVariantMap gps;
        if (const auto latitude = degrees(exif, "Exif.GPSInfo.GPSLatitude"))
            gps.insert(QStringLiteral("Latitude"), *latitude);
        if (const auto longitude = degrees(exif, "Exif.GPSInfo.GPSLongitude"))
            gps.insert(QStringLiteral("Longitude"), *longitude);
        copy<Exiv2::ExifKey>(exif, "Exif.GPSInfo.GPSLatitudeRef", gps, QStringLiteral("LatitudeRef"));
        copy<Exiv2::ExifKey>(exif, "Exif.GPSInfo.GPSLongitudeRef", gps, QStringLiteral("LongitudeRef"));

        const std::pair<const char *, const QVariantMap *> groups[] = {
            {"{TIFF}", &tiff}, {"{Exif}", &exifProperties}, {"{ExifAux}", &aux},
            {"{IPTC}", &iptc}, {"{GPS}", &gps},
        };
        for (const auto &[name, group] : groups) {
            if (!group->isEmpty())
                properties.insert(QString::fromLatin1(name), *group);
        }
    } catch (...) {
        // Not an image, or one exiv2 cannot read: nothing is known of it.
        return {};
    }
    return properties;
}

} // namespace PhotoMetadata
