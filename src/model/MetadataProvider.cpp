/*
 * Turns raw tag items and a photo's property dictionary into AudioTags and ImageProperties. The
 * two entry points that take a URL convert it to a native path, let the platform reader load the
 * raw data, and pass that to audioTagsFrom or imagePropertiesFrom, which do no file access
 * themselves. Small typed getters return none for a missing key, a wrong type or an unusable
 * value, so one bad field leaves the others intact. Where a photo property has several sources,
 * the order of the blocks decides which one wins.
 */
#include "model/MetadataProvider.h"

#include "platform/NativePath.h"
#include "platform/PhotoMetadata.h"
#include "platform/Text.h"
#include "platform/ExifDate.h"

#include <QRegularExpression>

#include <algorithm>

namespace MetadataProvider {

std::optional<qint64> leadingNumber(const QString &text)
{
    QString run;
    // Whole code points are classified, so a numeric character stored as a surrogate pair is
    // recognised as one.
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category != QChar::Number_DecimalDigit && category != QChar::Number_Letter
            && category != QChar::Number_Other)
            break;
        run += QString::fromUcs4(&c, 1);
    }
    if (run.isEmpty())
        return std::nullopt;
    // Numeric characters that are not ASCII digits ("²", "Ⅻ", other scripts' digits)
    // end the run as a number but do not parse.
    for (QChar c : run) {
        // The whole run is rejected rather than cut short: "5²" gives none, not 5.
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = run.toLongLong(&ok);
    // A run too large for qint64 also gives none; a minus sign is no numeric character, so "-3"
    // never gets this far.
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<qint64> firstFourDigitRun(const QString &text)
{
    // With Unicode properties \d also matches other scripts' digits; leadingNumber then rejects
    // such a run, and no later run is tried. "20190501" gives 2019, the first four digits.
    static const QRegularExpression fourDigits(QStringLiteral("\\d{4}"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = fourDigits.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return leadingNumber(match.captured());
}

static std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    // Empty text counts as absent; text made only of spaces is kept.
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

AudioTags audioTagsFrom(const MusicTags::Items &items)
{
    AudioTags tags;
    tags.title = nonEmpty(items.title);
    tags.artist = nonEmpty(items.artist);
    tags.album = nonEmpty(items.album);
    tags.genre = nonEmpty(items.genre);

    // The first tag system that has the item decides, even when its text is empty: ID3,
    // then iTunes, then the others (Vorbis comments, APE...).
    const auto first = [](const std::optional<QString> &a, const std::optional<QString> &b,
                          const std::optional<QString> &c) { return a ? a : b ? b : c; };
    // Only presence is tested here: an ID3 value of "/12" parses to none, and an iTunes value of
    // "5" is then not consulted.
    if (const auto track = first(items.id3TrackNumber, items.itunesTrackNumber, items.propertyTrackNumber))
        tags.trackNumber = leadingNumber(*track);
    if (const auto disk = first(items.id3PartOfSet, items.itunesDiscNumber, items.propertyDiscNumber))
        tags.diskNumber = leadingNumber(*disk);

    if (items.id3Year)
        tags.year = leadingNumber(*items.id3Year);
    // An ID3 year without a usable leading number falls through to the dates below.
    if (!tags.year) {
        // The recording time shuts out the creation date by being present, even when it holds no
        // four-digit run.
        if (items.id3RecordingTime)
            tags.year = firstFourDigitRun(*items.id3RecordingTime);
        else if (const auto created = nonEmpty(items.creationDate))
            tags.year = firstFourDigitRun(*created);
    }
    return tags;
}

AudioTags audioTags(const QUrl &fileUrl)
{
    return audioTagsFrom(MusicTags::read(NativePath::fromUrl(fileUrl)));
}

// Reading a value of the property dictionary: each field takes only the type it expects.

static bool isNumber(const QVariant &value)
{
    // Strings and booleans are refused here, since QVariant itself would convert "12" or true to a
    // number.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

static std::optional<qint64> wholeNumber(const QVariantMap &map, const QString &key)
{
    // A missing key gives an invalid QVariant, which fails the type test like any wrong type.
    const QVariant value = map.value(key);
    if (!isNumber(value))
        return std::nullopt;
    return value.toLongLong();
}

static std::optional<double> realNumber(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!isNumber(value))
        return std::nullopt;
    return value.toDouble();
}

static std::optional<double> positiveReal(const QVariantMap &map, const QString &key)
{
    const auto value = realNumber(map, key);
    // The negated comparison refuses NaN together with zero and negative values; a plain `<= 0`
    // would let NaN through.
    if (!value || !(*value > 0))
        return std::nullopt;
    return value;
}

static std::optional<QString> plainText(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

static std::optional<QString> trimmedText(const QVariantMap &map, const QString &key)
{
    const auto text = plainText(map, key);
    if (!text)
        return std::nullopt;
    const QString trimmed = Text::trimmed(*text);
    // Blank text becomes absent, which lets the caller's next source supply the value.
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

static std::optional<QVariantMap> dictionary(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

static std::optional<double> coordinate(const QVariantMap &gps, const QString &valueKey,
                                        const QString &refKey, const QString &negativeRef)
{
    auto value = realNumber(gps, valueKey);
    if (!value)
        return std::nullopt;
    const auto ref = plainText(gps, refKey);
    // Latitude 33.9 with "S" or "s" becomes -33.9; without a reference the value keeps its sign.
    if (ref && Text::upper(*ref) == negativeRef)
        *value = -*value;
    return value;
}

ImageProperties imagePropertiesFrom(const QVariantMap &properties)
{
    ImageProperties result;
    result.pixelWidth = wholeNumber(properties, QStringLiteral("PixelWidth"));
    result.pixelHeight = wholeNumber(properties, QStringLiteral("PixelHeight"));
    result.dpiWidth = realNumber(properties, QStringLiteral("DPIWidth"));
    result.dpiHeight = realNumber(properties, QStringLiteral("DPIHeight"));
    result.orientation = wholeNumber(properties, QStringLiteral("Orientation"));

    if (const auto tiff = dictionary(properties, QStringLiteral("{TIFF}"))) {
        result.cameraMake = plainText(*tiff, QStringLiteral("Make"));
        result.cameraModel = plainText(*tiff, QStringLiteral("Model"));
        result.creator = plainText(*tiff, QStringLiteral("Artist"));
        result.copyright = trimmedText(*tiff, QStringLiteral("Copyright"));
        // The top-level orientation wins; the TIFF one is used only when that is absent or no
        // number.
        if (!result.orientation)
            result.orientation = wholeNumber(*tiff, QStringLiteral("Orientation"));
    }

    if (const auto exif = dictionary(properties, QStringLiteral("{Exif}"))) {
        result.subsecondsOriginal = plainText(*exif, QStringLiteral("SubsecTimeOriginal"));
        result.subsecondsDigitized = plainText(*exif, QStringLiteral("SubsecTimeDigitized"));
        if (const auto taken = plainText(*exif, QStringLiteral("DateTimeOriginal")))
            result.dateTaken = ExifDate::parse(*taken);
        result.lensModel = trimmedText(*exif, QStringLiteral("LensModel"));
        result.focalLength = positiveReal(*exif, QStringLiteral("FocalLength"));
        result.aperture = positiveReal(*exif, QStringLiteral("FNumber"));
        result.exposureTime = positiveReal(*exif, QStringLiteral("ExposureTime"));
        const QVariant iso = exif->value(QStringLiteral("ISOSpeedRatings"));
        if (iso.typeId() == QMetaType::QVariantList) {
            const QVariantList ratings = iso.toList();
            // The list must be non-empty before first() is called, and a single non-numeric entry
            // discards it whole; [400, 800] gives 400. A bare number outside a list is ignored.
            if (!ratings.isEmpty() && std::all_of(ratings.begin(), ratings.end(), isNumber))
                result.iso = ratings.first().toLongLong();
        }
        result.cameraSerial = trimmedText(*exif, QStringLiteral("BodySerialNumber"));
    }

    if (const auto aux = dictionary(properties, QStringLiteral("{ExifAux}"))) {
        // The {Exif} block must run before this one, since its values take precedence and
        // {ExifAux} fills only the gaps.
        if (!result.lensModel)
            result.lensModel = trimmedText(*aux, QStringLiteral("LensModel"));
        if (!result.cameraSerial)
            result.cameraSerial = trimmedText(*aux, QStringLiteral("SerialNumber"));
    }

    if (const auto iptc = dictionary(properties, QStringLiteral("{IPTC}"))) {
        if (!result.copyright)
            result.copyright = trimmedText(*iptc, QStringLiteral("CopyrightNotice"));
    }

    if (const auto gps = dictionary(properties, QStringLiteral("{GPS}"))) {
        // Latitude and longitude are read independently, so one may be present without the other.
        result.latitude = coordinate(*gps, QStringLiteral("Latitude"), QStringLiteral("LatitudeRef"),
                                     QStringLiteral("S"));
        result.longitude = coordinate(*gps, QStringLiteral("Longitude"), QStringLiteral("LongitudeRef"),
                                      QStringLiteral("W"));
    }
    return result;
}

ImageProperties imageProperties(const QUrl &fileUrl)
{
    return imagePropertiesFrom(PhotoMetadata::read(NativePath::fromUrl(fileUrl)));
}

} // namespace MetadataProvider
