// Field values of the name computation: what each field token of a format stands for.

#include "model/RenamePlanner.h"

#include "model/AINaming.h"
#include "model/FileItem.h"
#include "platform/DateText.h"
#include "platform/NumberText.h"
#include "platform/PathText.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace RenamePlanner {
namespace {

// Field names are turned into these values by one hash lookup, so that tokenValue can switch on
// them. A new field needs an entry here, one in fieldsByName and a case in tokenValue; a name
// missing from the table gives empty text without a label.
enum class Field {
    fileName, parentFolder, grandparentFolder, extension, aiName, sequence,
    title, artist, album, genre, trackNumber, diskNumber,
    year, month, day, hour, minute, second, amPm,
    width, height, widthDpi, heightDpi, cameraMake, cameraModel, creator, latitude, longitude,
    subsecondsOriginal, subsecondsDigitized, lensModel, focalLength, aperture, shutterSpeed, iso,
    orientation, cameraSerial, copyright,
};

// The names must match exactly, case included. The table is built on the first call, which C++
// guarantees happens once even when several threads arrive together, and is only read afterwards,
// so naming threads can share it without a lock.
const QHash<QString, Field> &fieldsByName()
{
    static const QHash<QString, Field> fields = {
        {QStringLiteral("File Name"), Field::fileName},
        {QStringLiteral("Parent Folder"), Field::parentFolder},
        {QStringLiteral("Grandparent Folder"), Field::grandparentFolder},
        {QStringLiteral("Extension"), Field::extension},
        {AINaming::tokenName(), Field::aiName},
        {QStringLiteral("Sequence"), Field::sequence},
        {QStringLiteral("Title"), Field::title},
        {QStringLiteral("Artist"), Field::artist},
        {QStringLiteral("Album"), Field::album},
        {QStringLiteral("Genre"), Field::genre},
        {QStringLiteral("Track NO"), Field::trackNumber},
        {QStringLiteral("Disk NO"), Field::diskNumber},
        {QStringLiteral("Year"), Field::year},
        {QStringLiteral("Month"), Field::month},
        {QStringLiteral("Day"), Field::day},
        {QStringLiteral("Hour"), Field::hour},
        {QStringLiteral("Minute"), Field::minute},
        {QStringLiteral("Second"), Field::second},
        {QStringLiteral("AM/PM"), Field::amPm},
        {QStringLiteral("Width"), Field::width},
        {QStringLiteral("Height"), Field::height},
        {QStringLiteral("Width DPI"), Field::widthDpi},
        {QStringLiteral("Height DPI"), Field::heightDpi},
        {QStringLiteral("Camera Make"), Field::cameraMake},
        {QStringLiteral("Camera Model"), Field::cameraModel},
        {QStringLiteral("Creator"), Field::creator},
        {QStringLiteral("Latitude"), Field::latitude},
        {QStringLiteral("Longitude"), Field::longitude},
        {QStringLiteral("Subseconds Original"), Field::subsecondsOriginal},
        {QStringLiteral("Subseconds Digitized"), Field::subsecondsDigitized},
        {QStringLiteral("Lens Model"), Field::lensModel},
        {QStringLiteral("Focal Length"), Field::focalLength},
        {QStringLiteral("Aperture"), Field::aperture},
        {QStringLiteral("Shutter Speed"), Field::shutterSpeed},
        {QStringLiteral("ISO"), Field::iso},
        {QStringLiteral("Orientation"), Field::orientation},
        {QStringLiteral("Camera Serial"), Field::cameraSerial},
        {QStringLiteral("Copyright"), Field::copyright},
    };
    return fields;
}

// 2^63: the first double that no longer fits a signed 64-bit whole number.
constexpr double int64Bound = 9223372036854775808.0;

// To be asked before a double is cast to qint64, since casting a value out of range is undefined
// behaviour. NaN and the infinities are refused, and both bounds are exclusive, so -2^63 itself is
// refused too.
bool fitsInt64(double value)
{
    return std::isfinite(value) && value > -int64Bound && value < int64Bound;
}

QString decimal(qint64 value)
{
    return QString::number(value);
}

// a × b + c without overflow: results beyond 64 bits stop at the bound.
qint64 saturatingMultiplyAdd(qint64 a, qint64 b, qint64 c)
{
    qint64 product;
    // An overflowing product has two non-zero factors, so their signs tell which bound it passed.
    // The bound is returned at once and c no longer counts.
    if (__builtin_mul_overflow(a, b, &product))
        return ((a < 0) != (b < 0)) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    qint64 sum;
    // A sum can overflow only when both parts have the same sign, so the sign of c alone picks the
    // bound.
    if (__builtin_add_overflow(product, c, &sum))
        return c < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return sum;
}

QString musicText(const AudioTags *tags, std::optional<QString> AudioTags::*field, const QString &label,
                  QStringList &missing)
{
    if (tags && (*tags).*field)
        return *((*tags).*field);
    addMissingLabel(missing, label);
    return QStringLiteral("unknown");
}

// Null covers both cases of absence: a file without image properties and properties without this
// field. The pointer leads into the file's own data, so it must not be kept longer than those
// properties.
template <typename T>
const std::optional<T> *imageField(const FileItem &file, std::optional<T> ImageProperties::*field)
{
    if (!file.imageProperties)
        return nullptr;
    const std::optional<T> &value = (*file.imageProperties).*field;
    return value ? &value : nullptr;
}

// The photo text fields are used exactly as stored: an empty stored text is present.
QString imageText(const FileItem &file, std::optional<QString> ImageProperties::*field, const QString &label,
                  QStringList &missing)
{
    if (const auto *value = imageField(file, field))
        return **value;
    addMissingLabel(missing, label);
    return QString();
}

QString labelled(std::optional<QString> text, const QString &label, QStringList &missing)
{
    if (text)
        return *text;
    addMissingLabel(missing, label);
    return QString();
}

// Translates the action's numeric choices into Unicode date patterns. A number without a case of
// its own takes the default, so monthFormat 2 and 7 both give the full month name. For 15:04 the
// hour choices 0 to 3 give "15", "15", "03" and "3".
QString dateFormatFor(const QString &fieldName, const RenameAction &action)
{
    if (fieldName == u"Month") {
        switch (action.monthFormat) {
        case 0: return QStringLiteral("MM");
        case 1: return QStringLiteral("M");
        default: return QStringLiteral("MMMM");
        }
    }
    if (fieldName == u"Day") {
        switch (action.dayFormat) {
        case 0: return QStringLiteral("dd");
        case 1: return QStringLiteral("d");
        case 2: return QStringLiteral("E");
        default: return QStringLiteral("EEEE");
        }
    }
    if (fieldName == u"Hour") {
        switch (action.hourFormat) {
        case 0: return QStringLiteral("HH");
        case 1: return QStringLiteral("H");
        case 2: return QStringLiteral("hh");
        default: return QStringLiteral("h");
        }
    }
    if (fieldName == u"Minute")
        return action.minuteFormat == 0 ? QStringLiteral("mm") : QStringLiteral("m");
    if (fieldName == u"Second")
        return action.secondFormat == 0 ? QStringLiteral("ss") : QStringLiteral("s");
    if (fieldName == u"AM/PM")
        return QStringLiteral("a");
    // An empty pattern tells dateComponentText that the name is not one of its date parts.
    return QString();
}

} // namespace

bool hasMissingLabel(const QStringList &missing, const QString &label)
{
    return missing.contains(label);
}

void addMissingLabel(QStringList &missing, const QString &label)
{
    if (!hasMissingLabel(missing, label))
        missing.append(label);
}

std::optional<QDateTime> dateForAction(const RenameAction &action, const FileItem &file, QStringList &missing)
{
    std::optional<QDateTime> date;
    switch (action.dateFormatType) {
    case 1:
        date = file.dateModified;
        break;
    case 2:
        date = file.dateAdded;
        break;
    case 4:
        if (file.imageProperties && file.imageProperties->dateTaken)
            return file.imageProperties->dateTaken;
        // The label is added even when the creation date can stand in. A file with neither date
        // ends up with two labels, "Date Taken" and "Date".
        addMissingLabel(missing, QStringLiteral("Date Taken"));
        date = file.dateCreated;
        break;
    default:
        date = file.dateCreated;
        break;
    }
    // A date that is set but invalid is treated like no date, so it gets the label instead of
    // reaching the formatter.
    if (date && !date->isValid())
        date.reset();
    if (!date)
        addMissingLabel(missing, QStringLiteral("Date"));
    return date;
}

// The order of sources depends on the kind of action. A music action takes the year from the tags
// first and falls back to the file's date; every other kind takes the date first and uses the tag
// year only when there is no date.
QString yearText(const RenameAction &action, const FileItem &file, QStringList &missing)
{
    const std::optional<qint64> audioYear = file.audioTags ? file.audioTags->year : std::nullopt;
    if (action.type == RenameActionType::musicFormat) {
        // The tag year is written in full whatever yearFormat says: 1998 stays "1998" even with
        // the two-digit choice.
        if (audioYear)
            return decimal(*audioYear);
        // The tag year counts as missing even if the date below still supplies a year.
        addMissingLabel(missing, QStringLiteral("Year"));
    }
    const std::optional<QDateTime> date = dateForAction(action, file, missing);
    // For a music action audioYear is empty by now, so the tag year can only help the other kinds.
    // The label "Date" has already been added by dateForAction and stays even when the tag year is
    // used.
    if (!date)
        return audioYear ? decimal(*audioYear) : QString();
    return formattedDate(*date, action.yearFormat == 1 ? QStringLiteral("yy") : QStringLiteral("yyyy"));
}

QString dateComponentText(const QString &fieldName, const RenameAction &action, const FileItem &file,
                          QStringList &missing)
{
    const QString format = dateFormatFor(fieldName, action);
    // Leaving before the date is looked up keeps an unknown name from adding a date label.
    if (format.isEmpty())
        return QString();
    const std::optional<QDateTime> date = dateForAction(action, file, missing);
    if (!date)
        return QString();
    return formattedDate(*date, format);
}

QString formattedDate(const QDateTime &date, const QString &format)
{
    return DateText::format(date, format);
}

QString paddedNumber(qint64 number, qint64 digits)
{
    // The width is a minimum: a longer number is never cut, and zero or negative digits mean no
    // padding. With 3 digits, 7 becomes "007", 1234 stays "1234" and -5 becomes "0-5".
    const qsizetype width = qsizetype(std::clamp<qint64>(digits, 0, maxSequenceDigits));
    // Runs once per file: the text is written straight into its one allocation. Zeros go
    // before the whole decimal text, a minus sign included, as a prepended padding would.
    char16_t decimalText[24];
    // The digits are written from the back of the buffer, so start moves down to the first
    // character. A 64-bit number needs at most 20 characters, 19 digits and a sign, which fits the
    // 24.
    qsizetype start = std::size(decimalText);
    // The negation is done on the unsigned value because the smallest qint64 has no positive
    // counterpart, and negating it as signed would overflow.
    quint64 magnitude = number < 0 ? 0 - quint64(number) : quint64(number);
    // The body runs at least once, so that 0 still yields one digit.
    do {
        decimalText[--start] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0)
        decimalText[--start] = u'-';
    const qsizetype length = qsizetype(std::size(decimalText)) - start;
    // The text starts uninitialized, so the zeros and the digits below must fill it exactly: size
    // minus length zeros, then length characters.
    QString text(std::max(width, length), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    out = std::fill_n(out, text.size() - length, u'0');
    std::copy(decimalText + start, std::end(decimalText), out);
    return text;
}

std::optional<QString> numberText(double value)
{
    // Halves round away from zero: 2.36 becomes 23.6, then 24, then 2.4. A finite value so large
    // that the multiplication overflows becomes infinite and is refused by the next check.
    const double rounded = std::round(value * 10) / 10;
    if (!std::isfinite(rounded))
        return std::nullopt;
    // Whole results go through an integer, which drops the fraction and also the sign of a
    // negative zero: -0.04 rounds to -0 and is written "0".
    if (rounded == std::trunc(rounded)) {
        if (!fitsInt64(rounded))
            return std::nullopt;
        return decimal(qint64(rounded));
    }
    return NumberText::shortestRoundTrip(rounded);
}

// Tries the form "1-n" for times under a second and otherwise writes rounded seconds. 0.004 has
// the reciprocal 250 and gives "1-250s"; 0.3 has 3.33, too far from 3, and gives "0.3s".
std::optional<QString> shutterSpeedText(double seconds)
{
    if (seconds < 1) {
        const double reciprocal = 1 / seconds;
        const double nearest = std::round(reciprocal);
        // The tolerance absorbs exposures stored as rounded decimals: 0.01667 has the reciprocal
        // 59.99 and counts as 1/60. For 0 seconds the reciprocal is infinite, fitsInt64 refuses it
        // and the result is "0s".
        if (fitsInt64(nearest) && std::fabs(reciprocal - nearest) < 0.05)
            return QStringLiteral("1-") + decimal(qint64(nearest)) + u's';
    }
    const std::optional<QString> text = numberText(seconds);
    if (!text)
        return std::nullopt;
    return *text + u's';
}

std::optional<QString> orientationText(const ImageProperties &properties)
{
    if (!properties.pixelWidth || !properties.pixelHeight)
        return std::nullopt;
    qint64 width = *properties.pixelWidth;
    qint64 height = *properties.pixelHeight;
    // Checked before the turn, which cannot change a square.
    if (width == height)
        return QStringLiteral("Square");
    // Orientations 5 to 8 show the stored picture turned by a quarter, so its sides change places:
    // 4000 × 3000 with orientation 6 is seen as 3000 × 4000 and is "Portrait". Without an
    // orientation the stored sides count.
    if (properties.orientation && *properties.orientation >= 5 && *properties.orientation <= 8)
        std::swap(width, height);
    return width > height ? QStringLiteral("Landscape") : QStringLiteral("Portrait");
}

// Looks the name up once, then reads the value from the file, its tags or its image properties.
// The values of the file are only read; what is missing is reported through `missing`, which
// gathers the labels of all fields evaluated with the same list.
QString tokenValue(const QString &fieldName, const RenameAction &action, const FileItem &file,
                   const QString &fileNameValue, qint64 sequenceIndex, QStringList &missing)
{
    const auto found = fieldsByName().constFind(fieldName);
    if (found == fieldsByName().constEnd())
        return QString();
    const AudioTags *tags = file.audioTags.get();
    // A number can be missing in two ways: the file lacks it, or `write` finds no text for it, as
    // for a value that is not finite. Both end as empty text with the label.
    const auto imageNumber = [&](auto field, auto write, const QString &label) -> QString {
        const auto *value = imageField(file, field);
        return labelled(value ? write(**value) : std::nullopt, label, missing);
    };
    const auto wholeNumber = [](qint64 value) -> std::optional<QString> { return decimal(value); };
    // Cuts toward zero instead of rounding, so 299.9 gives "299". The range check has to come
    // before the cast.
    const auto truncated = [](double value) -> std::optional<QString> {
        const double whole = std::trunc(value);
        return fitsInt64(whole) ? std::optional<QString>(decimal(qint64(whole))) : std::nullopt;
    };
    const auto coordinate = [](double value) -> std::optional<QString> { return NumberText::shortestRoundTrip(value); };

    switch (*found) {
    case Field::fileName:
        return fileNameValue;
    // The folder comes from the path on disk, so earlier steps of the renamer do not affect it.
    // For /a/b/c.txt this gives "b", and the grandparent below gives "a".
    case Field::parentFolder:
        return PathText::lastPathComponent(PathText::deletingLastPathComponent(file.path()));
    case Field::grandparentFolder:
        return PathText::lastPathComponent(
            PathText::deletingLastPathComponent(PathText::deletingLastPathComponent(file.path())));
    case Field::extension:
        // The extension on disk, not that of the name produced so far.
        return file.isFolder() ? QString() : PathText::pathExtension(file.path());
    case Field::aiName:
        // Without an AI name the name produced so far stands in, and no label is added.
        return file.aiName ? *file.aiName : fileNameValue;
    case Field::sequence:
        // Start plus index times step: index 4, step 2 and start 10 give 18, or "018" with three
        // digits. An unset step counts as 0, which gives every file the start number; unset digits
        // mean no padding.
        return paddedNumber(saturatingMultiplyAdd(sequenceIndex, action.sequenceIncrementStep.value_or(0),
                                                  action.sequenceStartFrom.value_or(0)),
                            action.sequenceDigits.value_or(0));
    case Field::title:
        return musicText(tags, &AudioTags::title, QStringLiteral("Title"), missing);
    case Field::artist:
        return musicText(tags, &AudioTags::artist, QStringLiteral("Artist"), missing);
    case Field::album:
        return musicText(tags, &AudioTags::album, QStringLiteral("Album"), missing);
    case Field::genre:
        return musicText(tags, &AudioTags::genre, QStringLiteral("Genre"), missing);
    case Field::trackNumber:
        // Two digits are the minimum: track 7 gives "07" and track 123 stays "123".
        if (tags && tags->trackNumber)
            return QString::asprintf("%02lld", static_cast<long long>(*tags->trackNumber));
        // This label differs from the field's own name, "Track NO", so fieldName cannot be passed
        // on here as the image fields do.
        addMissingLabel(missing, QStringLiteral("Track Number"));
        return QStringLiteral("00");
    case Field::diskNumber:
        // A missing disk number counts as disk 1 and is not reported as missing.
        return decimal(tags && tags->diskNumber ? *tags->diskNumber : 1);
    case Field::year:
        return yearText(action, file, missing);
    case Field::month:
    case Field::day:
    case Field::hour:
    case Field::minute:
    case Field::second:
    case Field::amPm:
        // The name is passed on instead of the enum value because dateFormatFor compares the text;
        // its spellings must stay the same as those in fieldsByName.
        return dateComponentText(fieldName, action, file, missing);
    case Field::width:
        return imageNumber(&ImageProperties::pixelWidth, wholeNumber, fieldName);
    case Field::height:
        return imageNumber(&ImageProperties::pixelHeight, wholeNumber, fieldName);
    case Field::widthDpi:
        return imageNumber(&ImageProperties::dpiWidth, truncated, fieldName);
    case Field::heightDpi:
        return imageNumber(&ImageProperties::dpiHeight, truncated, fieldName);
    case Field::cameraMake:
        return imageText(file, &ImageProperties::cameraMake, fieldName, missing);
    case Field::cameraModel:
        return imageText(file, &ImageProperties::cameraModel, fieldName, missing);
    case Field::creator:
        return imageText(file, &ImageProperties::creator, fieldName, missing);
    case Field::latitude:
        return imageNumber(&ImageProperties::latitude, coordinate, fieldName);
    case Field::longitude:
        return imageNumber(&ImageProperties::longitude, coordinate, fieldName);
    case Field::subsecondsOriginal:
        return imageText(file, &ImageProperties::subsecondsOriginal, fieldName, missing);
    case Field::subsecondsDigitized:
        return imageText(file, &ImageProperties::subsecondsDigitized, fieldName, missing);
    case Field::lensModel:
        return imageText(file, &ImageProperties::lensModel, fieldName, missing);
    case Field::focalLength:
        // The unit is added only to a number that could be written, so a value without text leaves
        // no lone "mm" behind. Aperture below does the same with its leading "f": 2.8 gives
        // "f2.8".
        return imageNumber(&ImageProperties::focalLength, [](double v) -> std::optional<QString> {
            const auto text = numberText(v);
            return text ? std::optional<QString>(*text + QStringLiteral("mm")) : std::nullopt;
        }, fieldName);
    case Field::aperture:
        return imageNumber(&ImageProperties::aperture, [](double v) -> std::optional<QString> {
            const auto text = numberText(v);
            return text ? std::optional<QString>(u'f' + *text) : std::nullopt;
        }, fieldName);
    case Field::shutterSpeed:
        return imageNumber(&ImageProperties::exposureTime, shutterSpeedText, fieldName);
    case Field::iso:
        return imageNumber(&ImageProperties::iso, [](qint64 v) -> std::optional<QString> {
            return QStringLiteral("ISO") + decimal(v);
        }, fieldName);
    case Field::orientation:
        // The label is added when the image properties are absent as well as when they lack one of
        // the two pixel sizes.
        return labelled(file.imageProperties ? orientationText(*file.imageProperties) : std::nullopt, fieldName, missing);
    case Field::cameraSerial:
        return imageText(file, &ImageProperties::cameraSerial, fieldName, missing);
    case Field::copyright:
        return imageText(file, &ImageProperties::copyright, fieldName, missing);
    }
    // Each enumerator has a case that returns, so this line only serves a value outside the enum.
    return QString();
}

DisplayValue tokenValueForDisplay(const QString &fieldName, const RenameAction &action, const FileItem &file)
{
    // Unlike the naming of a list, no earlier step has changed the name here, so the base comes
    // straight from the current name.
    const QString base = file.isFolder() ? file.currentName : PathText::deletingPathExtension(file.currentName);
    QStringList missing;
    // Index 0 makes a sequence field show its start number. The list of labels is local, so
    // showing a value never adds to the missing information of a proposed name.
    const QString text = tokenValue(fieldName, action, file, base, 0, missing);
    // The flag can be set although there is text to show, for example "unknown" for a missing
    // artist.
    return {text, !missing.isEmpty()};
}

DisplayDate dateForDisplay(const RenameAction &action, const FileItem &file)
{
    QStringList missing;
    const std::optional<QDateTime> date = dateForAction(action, file, missing);
    // A date and the flag can come together: a photo without a capture date shows its creation
    // date and is still marked as missing information.
    return {date, !missing.isEmpty()};
}

} // namespace RenamePlanner
