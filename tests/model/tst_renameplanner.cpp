/*
 * Checks how RenamePlanner turns a file and a list of rename actions into a new name. The helpers
 * at the top build files and actions in memory; tables then run them through tokenValue for one
 * field, or through applyActions and proposedName for whole names. Next to the text, the planner
 * collects labels for information it lacked, and many tests check both. Dates depend on ICU's
 * default time zone, which is shared by the whole process, so tests that read dates closely pin it
 * first. The last tests cover state kept across names: failed patterns, shared sequence numbers
 * and calls from several threads.
 */
#include "model/FileItem.h"
#include "model/NamingRun.h"
#include "model/RenamePlanner.h"
#include "platform/RegularExpression.h"

#include <QTest>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

// Needed to pack a QList<RenameAction> into the QVariant column of newNames_data.
Q_DECLARE_METATYPE(RenameAction)

namespace {

// Sets the zone for the whole process, and it stays until the next call. ICU takes ownership of
// the new zone object. An id that ICU does not know gives a zone that behaves like GMT, not an
// error, so a misspelt id shows up as wrong hours.
void pinZone(const QString &id)
{
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.toStdString())));
}

// Times left out mean midnight, so utc(2019, 1, 1) is the first moment of that year in UTC.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Makes an item with a fixed date, so results do not depend on the day the tests run. The paths
// need not exist; metadata is put into the item by the caller.
FileItem fileAt(const QString &path, bool isDirectory = false, bool isPackage = false)
{
    return FileItem(QUuid::createUuid(), QUrl::fromLocalFile(path), std::nullopt, std::nullopt, std::nullopt,
                    utc(2001, 1, 1), isDirectory, isPackage);
}

// The files the field tables read.
FileItem fixture(const QString &name)
{
    // The values are chosen to sit on the edges that the rows of fieldValues_data test. The
    // creator and the camera serial are left unset, and the rows for absent fields rely on that.
    if (name == u"photo") {
        FileItem file = fileAt(QStringLiteral("/home/me/Trips/Lisbon/IMG_0001.jpg"));
        file.dateCreated = utc(2020, 2, 3, 4, 5, 6);
        // One second before the new year in UTC, so the year is 2022 there but already 2023 in
        // Tokyo.
        file.dateModified = utc(2022, 12, 31, 23, 59, 59);
        file.dateAdded = utc(2023, 6, 1, 12);
        ImageProperties p;
        p.pixelWidth = 4000;
        p.pixelHeight = 3000;
        // Orientation 6 is a quarter turn: 4000 by 3000 pixels are shown as 3000 by 4000, which is
        // portrait.
        p.orientation = 6;
        // Just under 300, to show that the density is cut to 299 and not rounded.
        p.dpiWidth = 299.9;
        p.dpiHeight = 72.0;
        p.cameraMake = QStringLiteral("Canon");
        p.cameraModel = QString(); // stored empty: present
        p.latitude = 48.8566;
        p.longitude = -2.35;
        p.subsecondsOriginal = QStringLiteral("05");
        p.dateTaken = utc(2021, 7, 4, 15, 0, 0); // a Sunday afternoon in UTC, Monday in Tokyo
        p.lensModel = QStringLiteral("EF 50mm");
        p.focalLength = 4.25;
        p.aperture = 8.0;
        p.exposureTime = 0.004;
        p.iso = 200;
        file.imageProperties = p;
        return file;
    }
    // Equal sides stay square whatever the turn, so the orientation value must not lead to
    // "Portrait".
    if (name == u"square") {
        FileItem file = fileAt(QStringLiteral("/p/sq.png"));
        ImageProperties p;
        p.pixelWidth = 3000;
        p.pixelHeight = 3000;
        p.orientation = 6;
        file.imageProperties = p;
        return file;
    }
    // The tag says 1999 and the creation date 2018, so a result tells which source was used. No
    // artist, no modification date and no capture date are set.
    if (name == u"song") {
        FileItem file = fileAt(QStringLiteral("/music/Wild Is the Wind/03.mp3"));
        file.dateCreated = utc(2018, 5, 6);
        AudioTags tags;
        tags.title = QStringLiteral("Feeling Good");
        tags.trackNumber = 7;
        tags.year = 1999;
        file.audioTags = tags;
        return file;
    }
    // Has a tag record with nothing in it, as opposed to "bare", where no record was loaded.
    if (name == u"tagless") {
        FileItem file = fileAt(QStringLiteral("/music/x.mp3"));
        file.dateCreated = utc(2018, 5, 6);
        file.audioTags = AudioTags();
        return file;
    }
    if (name == u"folder")
        return fileAt(QStringLiteral("/x/Album.2024"), true);
    // "bare": no creation date, nothing loaded.
    FileItem file = fileAt(QStringLiteral("/a/b/c/notes.txt"));
    // The creation date is removed but a modification date is set: this shows that a missing
    // creation date is not replaced by the modification date.
    file.dateCreated.reset();
    file.dateModified = utc(2019, 1, 1);
    return file;
}

// "key=value,key=value" onto an action: the settings the field tables vary.
RenameAction actionWith(RenameActionType type, const QString &settings, qint64 *index)
{
    // Settings not named in the text keep the defaults of makeAction, so an empty text gives the
    // plain action.
    RenameAction action = RenameAction::makeAction(type);
    for (const QString &pair : settings.split(u',', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0);
        // toLongLong gives 0 for text that is no number. The largest value in the tables,
        // 9223372036854775807, just fits.
        const qint64 value = pair.section(u'=', 1).toLongLong();
        if (key == u"date") action.dateFormatType = value;
        else if (key == u"year") action.yearFormat = value;
        else if (key == u"month") action.monthFormat = value;
        else if (key == u"day") action.dayFormat = value;
        else if (key == u"hour") action.hourFormat = value;
        else if (key == u"minute") action.minuteFormat = value;
        else if (key == u"start") action.sequenceStartFrom = value;
        else if (key == u"step") action.sequenceIncrementStep = value;
        else if (key == u"digits") action.sequenceDigits = value;
        else if (key == u"index") *index = value;
        else qFatal("unknown setting %s", qPrintable(key));
    }
    return action;
}

RenameAction action(RenameActionType type)
{
    return RenameAction::makeAction(type);
}

// Replaces the default format of the action, so an empty format really means no tokens at all.
RenameAction formatAction(RenameActionType type, const Format &format)
{
    RenameAction a = RenameAction::makeAction(type);
    a.format = format;
    return a;
}

// The target picks the part of the name: 0 the base, 1 the whole name with its dot, 2 the
// extension. Without the last two arguments the search is for plain text and ignores case.
RenameAction replaceAction(const QString &find, const QString &replace, qint64 target, bool regex = false,
                           bool caseSensitive = false)
{
    RenameAction a = RenameAction::makeAction(RenameActionType::replace);
    a.find = find;
    a.replace = replace;
    a.applyToSelection = target;
    a.isRegEx = regex;
    a.caseSensitive = caseSensitive;
    return a;
}

// Case types are 0 upper, 1 lower, 2 sentence and 3 title, and another number acts as sentence
// case. The target is numbered as in replaceAction.
RenameAction caseAction(qint64 caseType, qint64 target)
{
    RenameAction a = RenameAction::makeAction(RenameActionType::convertCase);
    a.caseSelectionType = caseType;
    a.applyToSelection = target;
    return a;
}

// Positions and counts travel in the fields that sequences use for start and step. Positions count
// from 1, or from the end of the name when fromEnd is set.
RenameAction characters(bool insert, qint64 position, qint64 count, const QString &text = QString(), bool fromEnd = false)
{
    RenameAction a = RenameAction::makeAction(insert ? RenameActionType::insertCharacters : RenameActionType::removeCharacters);
    a.sequenceStartFrom = position;
    a.sequenceIncrementStep = count;
    // A removal without text leaves the replacement as makeAction set it; an insertion stores its
    // text even when it is empty.
    if (insert || !text.isEmpty())
        a.replace = text;
    a.removeFromEnd = fromEnd;
    return a;
}

// Serves prefixes and suffixes alike, as a format of one literal token.
RenameAction affix(RenameActionType type, const QString &text)
{
    RenameAction a = RenameAction::makeAction(type);
    a.format = {FormatToken::literal(text)};
    return a;
}

RenameAction extensionAction(const QString &extension)
{
    RenameAction a = RenameAction::makeAction(RenameActionType::setExtension);
    a.fileExtension = extension;
    return a;
}

FormatToken field(const char *name)
{
    return FormatToken::metadata(QString::fromUtf8(name));
}

} // namespace

class TestRenamePlanner : public QObject
{
    Q_OBJECT

private slots:
    // Leaves the process in UTC, since the last test pins another zone.
    void cleanupTestCase() { pinZone(QStringLiteral("UTC")); }

    // One row per field and setting: the zone, the fixture, the settings for actionWith, then the
    // expected text and the expected labels of missing information. Labels are not the same as
    // field names: "Track NO" reports "Track Number".
    void fieldValues_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("labels");
        const QString utcZone = QStringLiteral("UTC");
        const QString tokyo = QStringLiteral("Asia/Tokyo");
        // The enum travels as a plain int, for which QTest needs no declaration, and is cast back
        // in fieldValues.
        const int custom = int(RenameActionType::customFormat);
        const int music = int(RenameActionType::musicFormat);
        const QStringList none;
        // Keeps the order of the seven columns in one place; the values must be streamed in the
        // order in which the columns were added.
        auto row = [&](const char *tag, const QString &zone, const char *file, const char *name, int type,
                       const char *settings, const QString &expected, const QStringList &labels) {
            QTest::newRow(tag) << zone << QString::fromUtf8(file) << QString::fromUtf8(name) << type
                               << QString::fromUtf8(settings) << expected << labels;
        };
        // The result is the base handed to tokenValue, not the name in the path, so earlier
        // actions in a chain can show through.
        row("file name", utcZone, "photo", "File Name", custom, "", "given base", none);
        row("parent folder", utcZone, "photo", "Parent Folder", custom, "", "Lisbon", none);
        row("grandparent folder", utcZone, "photo", "Grandparent Folder", custom, "", "Trips", none);
        row("extension on disk", utcZone, "photo", "Extension", custom, "", "jpg", none);
        // "Album.2024" is a folder, so what follows the dot is no extension.
        row("extension of a folder", utcZone, "folder", "Extension", custom, "", "", none);
        row("ai name falls back", utcZone, "photo", "AI Name", custom, "", "given base", none);
        // A name that is no field gives empty text and no label, and the next row shows that the
        // case of the letters counts.
        row("unknown field", utcZone, "photo", "Nonsense", custom, "", "", none);
        row("field names are exact", utcZone, "photo", "file name", custom, "", "", none);
        row("sequence first", utcZone, "photo", "Sequence", custom, "start=1,step=1,digits=3,index=0", "001", none);
        // The number is the start plus index times step: 1 + 9 * 1 = 10, padded to three digits.
        // With step 0 in the next row, index 50 still gives 7.
        row("sequence tenth", utcZone, "photo", "Sequence", custom, "start=1,step=1,digits=3,index=9", "010", none);
        row("sequence step 0", utcZone, "photo", "Sequence", custom, "start=7,step=0,digits=2,index=50", "07", none);
        // The product of step and index is far beyond 64 bits; the result stops at the largest
        // value instead of wrapping around to a negative one.
        row("sequence overflow saturates", utcZone, "photo", "Sequence", custom,
            "start=1,step=9223372036854775807,digits=1,index=9223372036854775807", "9223372036854775807", none);
        row("track padded", utcZone, "song", "Track NO", music, "", "07", none);
        // A missing track counts as 0 and is reported. A missing disk, in the next row, becomes 1
        // without a label.
        row("track missing", utcZone, "tagless", "Track NO", music, "", "00", {"Track Number"});
        row("disk missing", utcZone, "tagless", "Disk NO", music, "", "1", none);
        row("title", utcZone, "song", "Title", music, "", "Feeling Good", none);
        row("title missing", utcZone, "tagless", "Title", music, "", "unknown", {"Title"});
        row("artist not loaded", utcZone, "photo", "Artist", custom, "", "unknown", {"Artist"});
        // The music format writes the full year from the tag whatever the year setting says.
        // Without a tag it falls back to the creation date, 2018, and still reports the year as
        // missing.
        row("music year ignores two digits", utcZone, "song", "Year", music, "year=1", "1999", none);
        row("music year falls back to date", utcZone, "tagless", "Year", music, "", "2018", {"Year"});
        row("custom year without date or tag", utcZone, "bare", "Year", custom, "", "", {"Date"});
        // A custom format asks for the date first: the song has no modification date, so the tag's
        // 1999 is used, but the label is for the date.
        row("custom year without date uses tag", utcZone, "song", "Year", custom, "date=1", "1999", {"Date"});
        row("year taken", utcZone, "photo", "Year", custom, "date=4", "2021", none);
        row("year taken two digits", utcZone, "photo", "Year", custom, "date=4,year=1", "21", none);
        row("year created", utcZone, "photo", "Year", custom, "", "2020", none);
        row("year modified utc", utcZone, "photo", "Year", custom, "date=1", "2022", none);
        row("year modified tokyo", tokyo, "photo", "Year", custom, "date=1", "2023", none);
        row("year added", utcZone, "photo", "Year", custom, "date=2", "2023", none);
        // Without a capture date the creation date is taken and "Date Taken" reported. If that is
        // missing too, the next row expects both labels and no text, although the file has a
        // modification date.
        row("taken missing falls back", utcZone, "song", "Year", custom, "date=4", "2018", {"Date Taken"});
        row("taken and created missing", utcZone, "bare", "Month", custom, "date=4", "", {"Date Taken", "Date"});
        row("month name", utcZone, "photo", "Month", custom, "date=4,month=2", "July", none);
        row("month digits", utcZone, "photo", "Month", custom, "date=4,month=1", "7", none);
        row("day short name", utcZone, "photo", "Day", custom, "date=4,day=2", "Sun", none);
        row("day name", utcZone, "photo", "Day", custom, "date=4,day=3", "Sunday", none);
        // 15:00 on Sunday in UTC is midnight on Monday in Tokyo, nine hours ahead. The rows for
        // the hour and AM/PM use the same step.
        row("day name tokyo", tokyo, "photo", "Day", custom, "date=4,day=3", "Monday", none);
        // Hour format 2 is the twelve-hour clock with two digits: 15 becomes "03".
        row("hour twelve", utcZone, "photo", "Hour", custom, "date=4,hour=2", "03", none);
        row("hour tokyo", tokyo, "photo", "Hour", custom, "date=4", "00", none);
        row("am pm", utcZone, "photo", "AM/PM", custom, "date=4", "PM", none);
        row("am pm tokyo", tokyo, "photo", "AM/PM", custom, "date=4", "AM", none);
        row("minute single", utcZone, "photo", "Minute", custom, "date=4,minute=2", "0", none);
        row("width", utcZone, "photo", "Width", custom, "", "4000", none);
        row("width not loaded", utcZone, "bare", "Width", custom, "", "", {"Width"});
        row("dpi cut", utcZone, "photo", "Width DPI", custom, "", "299", none);
        row("dpi whole", utcZone, "photo", "Height DPI", custom, "", "72", none);
        row("camera make", utcZone, "photo", "Camera Make", custom, "", "Canon", none);
        // A model stored as empty text counts as known, so there is no label; a creator that was
        // not stored, in the next row, is reported.
        row("stored empty model", utcZone, "photo", "Camera Model", custom, "", "", none);
        row("creator absent", utcZone, "photo", "Creator", custom, "", "", {"Creator"});
        row("latitude", utcZone, "photo", "Latitude", custom, "", "48.8566", none);
        row("longitude", utcZone, "photo", "Longitude", custom, "", "-2.35", none);
        row("subseconds", utcZone, "photo", "Subseconds Original", custom, "", "05", none);
        row("lens", utcZone, "photo", "Lens Model", custom, "", "EF 50mm", none);
        // One decimal, with halves rounded away from zero: 4.25 becomes 4.3.
        row("focal length", utcZone, "photo", "Focal Length", custom, "", "4.3mm", none);
        row("aperture", utcZone, "photo", "Aperture", custom, "", "f8", none);
        // 1 / 0.004 = 250. A hyphen stands for the fraction bar, as a slash would part folders in
        // a path.
        row("shutter", utcZone, "photo", "Shutter Speed", custom, "", "1-250s", none);
        row("iso", utcZone, "photo", "ISO", custom, "", "ISO200", none);
        row("turned portrait", utcZone, "photo", "Orientation", custom, "", "Portrait", none);
        row("square", utcZone, "square", "Orientation", custom, "", "Square", none);
        row("orientation without sizes", utcZone, "bare", "Orientation", custom, "", "", {"Orientation"});
        row("serial absent", utcZone, "photo", "Camera Serial", custom, "", "", {"Camera Serial"});
    }
    void fieldValues()
    {
        QFETCH(QString, zone);
        QFETCH(QString, file);
        QFETCH(QString, fieldName);
        QFETCH(int, type);
        QFETCH(QString, settings);
        QFETCH(QString, expected);
        QFETCH(QStringList, labels);
        // The zone has to be set before tokenValue runs, as it may still be the one of the row
        // before.
        pinZone(zone);
        qint64 index = 0;
        const RenameAction a = actionWith(RenameActionType(type), settings, &index);
        QStringList missing;
        QCOMPARE(RenamePlanner::tokenValue(fieldName, a, fixture(file), QStringLiteral("given base"), index, missing), expected);
        // Labels are compared as a list, so their order counts too. tokenValue fills the list, so
        // this check must come after the call.
        QCOMPARE(missing, labels);
    }

    // Each value is written in two ways: as a number with at most one decimal, and as a shutter
    // speed. An empty expected text stands for no result.
    void photoNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("shutter");
        QTest::newRow("whole") << 4.0 << "4" << "4s";
        QTest::newRow("rounds half away") << 4.25 << "4.3" << "4.3s";
        QTest::newRow("aperture") << 2.8 << "2.8" << "2.8s";
        // As a number 0.04 rounds to 0, but as a shutter speed its reciprocal, 25, is whole and
        // gives "1-25s".
        QTest::newRow("rounds to zero") << 0.04 << "0" << "1-25s";
        QTest::newRow("1/3 s") << 1.0 / 3 << "0.3" << "1-3s";
        // The fraction form needs a reciprocal close to a whole number: 1 / 0.3 = 3.33 is not, so
        // the decimal form is used. For 0.033 it is 30.3, and the decimal form then rounds down to
        // "0s".
        QTest::newRow("0.3 s") << 0.3 << "0.3" << "0.3s";
        QTest::newRow("0.033 s") << 0.033 << "0" << "0s";
        QTest::newRow("2.5 s") << 2.5 << "2.5" << "2.5s";
        // The reciprocal would not fit into a 64-bit number, so the decimal form takes over.
        QTest::newRow("reciprocal beyond 64 bits") << 1e-300 << "0" << "0s";
        QTest::newRow("too large") << 1e300 << "" << "";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "" << "";
        QTest::newRow("not a number") << std::nan("") << "" << "";
    }
    void photoNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, number);
        QFETCH(QString, shutter);
        // numberText and shutterSpeedText return no value for numbers they cannot write; value_or
        // turns that into an empty text, which equals the empty column.
        QCOMPARE(RenamePlanner::numberText(value).value_or(QString()), number);
        QCOMPARE(RenamePlanner::shutterSpeedText(value).value_or(QString()), shutter);
    }

    void paddedNumber()
    {
        QCOMPARE(RenamePlanner::paddedNumber(5, 3), QStringLiteral("005"));
        QCOMPARE(RenamePlanner::paddedNumber(1234, 3), QStringLiteral("1234"));
        // A negative width means no padding, and the next line shows that a huge one is held at
        // 255 characters.
        QCOMPARE(RenamePlanner::paddedNumber(5, -4), QStringLiteral("5"));
        QCOMPARE(RenamePlanner::paddedNumber(5, 100000).size(), qsizetype(255));
        QCOMPARE(RenamePlanner::paddedNumber(0, 0), QStringLiteral("0"));
        // Zeros pad the whole text, a sign included, and the extremes keep every digit.
        QCOMPARE(RenamePlanner::paddedNumber(-5, 4), QStringLiteral("00-5"));
        QCOMPARE(RenamePlanner::paddedNumber(std::numeric_limits<qint64>::min(), 3),
                 QStringLiteral("-9223372036854775808"));
        // The largest number has 19 digits, so a width of 20 adds a single zero.
        QCOMPARE(RenamePlanner::paddedNumber(std::numeric_limits<qint64>::max(), 20),
                 QStringLiteral("09223372036854775807"));
    }

    // A photo number that is not finite counts as absent instead of writing "inf".
    void nonFinitePhotoNumberIsMissing()
    {
        FileItem file = fixture(QStringLiteral("photo"));
        file.imageProperties->focalLength = std::numeric_limits<double>::infinity();
        // This one is finite but too large for a whole 64-bit number; it must be treated as absent
        // as well.
        file.imageProperties->dpiWidth = 1e30;
        QStringList missing;
        const RenameAction a = action(RenameActionType::imageFormat);
        QCOMPARE(RenamePlanner::tokenValue(QStringLiteral("Focal Length"), a, file, {}, 0, missing), QString());
        QCOMPARE(RenamePlanner::tokenValue(QStringLiteral("Width DPI"), a, file, {}, 0, missing), QString());
        QCOMPARE(missing, QStringList({"Focal Length", "Width DPI"}));
    }

    // Collects labels over a format that names fields twice, then over two actions. The title
    // falls back to "unknown" and is reported; the unknown field adds nothing.
    void missingLabelsInOrderOnce()
    {
        const RenameAction a = formatAction(RenameActionType::customFormat,
                                            {field("Title"), field("Width"), field("Title"), field("Year"), field("Month"),
                                             field("Width"), field("Nonsense")});
        // The second action formats the base anew instead of adding to it, so the text appears
        // once. Its labels are the same and must not be listed again.
        const RenamePlanner::NewName result = RenamePlanner::applyActions(fixture(QStringLiteral("bare")), {a, a}, 0);
        QCOMPARE(result.name, QStringLiteral("unknownunknown.txt"));
        // Year and month both lack the same date and share the one label "Date".
        QCOMPARE(result.missingInfo, QStringList({"Title", "Width", "Date"}));
    }

    // Covers the calls that show a value outside a rename: they take no base, so the name comes
    // from the file, and they report missing information as a flag instead of a list.
    void display()
    {
        pinZone(QStringLiteral("UTC"));
        // A null index pointer will do here, because the settings have no "index" key.
        const RenameAction a = actionWith(RenameActionType::customFormat, QStringLiteral("date=4"), nullptr);
        const FileItem photo = fixture(QStringLiteral("photo"));
        const auto name = RenamePlanner::tokenValueForDisplay(QStringLiteral("File Name"), a, photo);
        QCOMPARE(name.text, QStringLiteral("IMG_0001"));
        QVERIFY(!name.missingInfo);
        QCOMPARE(RenamePlanner::tokenValueForDisplay(QStringLiteral("File Name"), a, fixture(QStringLiteral("folder"))).text,
                 QStringLiteral("Album.2024"));
        const auto creator = RenamePlanner::tokenValueForDisplay(QStringLiteral("Creator"), a, photo);
        QVERIFY(creator.missingInfo);
        const auto taken = RenamePlanner::dateForDisplay(a, photo);
        QCOMPARE(taken.date, std::optional(utc(2021, 7, 4, 15)));
        QVERIFY(!taken.missingInfo);
        // The song has no capture date: the creation date is shown in its place, with the flag
        // set.
        const auto fallback = RenamePlanner::dateForDisplay(a, fixture(QStringLiteral("song")));
        QCOMPARE(fallback.date, std::optional(utc(2018, 5, 6)));
        QVERIFY(fallback.missingInfo);
    }

    // Expected names for whole action lists. Folders are taken as one piece, while files and
    // packages split at the last dot into base and extension.
    void newNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind"); // 0 file, 1 folder, 2 package
        QTest::addColumn<QVariant>("actions");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *tag, const QString &path, int kind, const QList<RenameAction> &actions,
                            const QString &expected) {
            QTest::newRow(tag) << path << kind << QVariant::fromValue(actions) << expected;
        };
        const QString photo = QStringLiteral("/p/photo.jpg");
        const QString bigPhoto = QStringLiteral("/p/Photo.jpg");
        const QString folder = QStringLiteral("/p/Album.2024");
        // Both accents are stored as a separate combining mark after the letter, the form in which
        // some file systems hand out names.
        const QString nfdName = QStringLiteral("/p/cafe\u0301 cre\u0300me.txt");
        // Three emoji joined by zero-width joiners: several code points that the user sees as one
        // character.
        const QString family = QStringLiteral("/p/\U0001F468\u200D\U0001F469\u200D\U0001F467abc.png");
        using T = RenameActionType;

        row("no actions", photo, 0, {}, QStringLiteral("photo.jpg"));
        // The second action works on the result of the first.
        row("actions chain", photo, 0, {formatAction(T::customFormat, {field("File Name")}), affix(T::addSuffix, "_x")},
            QStringLiteral("photo_x.jpg"));
        row("empty format changes nothing", photo, 0, {formatAction(T::customFormat, {})}, QStringLiteral("photo.jpg"));
        row("plain insensitive", QStringLiteral("/p/img_001.JPG"), 0, {replaceAction("IMG", "Trip", 0)},
            QStringLiteral("Trip_001.JPG"));
        row("plain sensitive", QStringLiteral("/p/img_001.JPG"), 0, {replaceAction("IMG", "Trip", 0, false, true)},
            QStringLiteral("img_001.JPG"));
        // The search text has the accented letter as one code point and the name has it as two,
        // yet they match. The rest of the name keeps its decomposed form.
        row("plain nfc find in nfd name", nfdName, 0, {replaceAction(QStringLiteral("caf\u00e9"), "Tea", 0)},
            QStringLiteral("Tea cre\u0300me.txt"));
        row("plain insensitive nfd", nfdName, 0, {replaceAction(QStringLiteral("CR\u00c8ME"), "milk", 0)},
            QStringLiteral("cafe\u0301 milk.txt"));
        row("regex template", QStringLiteral("/p/a12b3.txt"), 0, {replaceAction("(\\d+)", "#$1", 0, true)},
            QStringLiteral("a#12b#3.txt"));
        // A group that the pattern does not have is replaced by nothing, so the digits vanish.
        row("regex missing group", QStringLiteral("/p/a12b3.txt"), 0, {replaceAction("(\\d+)", "$5", 0, true)},
            QStringLiteral("ab.txt"));
        // With a single group, $12 is read as $1 followed by the character 2: "12" becomes "122"
        // and "3" becomes "32".
        row("regex long group number", QStringLiteral("/p/a12b3.txt"), 0, {replaceAction("(\\d+)", "$12", 0, true)},
            QStringLiteral("a122b32.txt"));
        row("regex insensitive", QStringLiteral("/p/IMG_1.jpg"), 0, {replaceAction("img_", "", 0, true)},
            QStringLiteral("1.jpg"));
        row("regex sensitive", QStringLiteral("/p/IMG_1.jpg"), 0, {replaceAction("img_", "", 0, true, true)},
            QStringLiteral("IMG_1.jpg"));
        row("bad pattern", QStringLiteral("/p/a[1].txt"), 0, {replaceAction("[", "x", 1, true)},
            QStringLiteral("a[1].txt"));
        row("extension replaced", QStringLiteral("/p/photo.jpeg"), 0, {replaceAction("jpeg", "jpg", 2)}, photo.mid(3));
        // With the extension gone, its dot goes too; in the next row a new extension brings its
        // own dot.
        row("extension emptied", QStringLiteral("/p/photo.jpeg"), 0, {replaceAction("jpeg", "", 2)},
            QStringLiteral("photo"));
        row("empty extension gains one", QStringLiteral("/p/README"), 0, {replaceAction("^$", "txt", 2, true)},
            QStringLiteral("README.txt"));
        // The dot is plain text here, not a pattern, so just the two real dots change.
        row("whole name across the dot", QStringLiteral("/p/a.b.txt"), 0, {replaceAction(".", "_", 1)},
            QStringLiteral("a_b_txt"));
        row("empty find", photo, 0, {replaceAction("", "x", 1)}, QStringLiteral("photo.jpg"));
        row("title case", QStringLiteral("/p/my holiday photo.JPG"), 0, {caseAction(3, 0)},
            QStringLiteral("My Holiday Photo.JPG"));
        // A letter starts a word after a digit, a space, a hyphen, an underscore or a dot, but not
        // after an apostrophe.
        row("title case words", QStringLiteral("/p/1st place o'neil-x_y.z.txt"), 0, {caseAction(3, 0)},
            QStringLiteral("1St Place O'neil-X_Y.Z.txt"));
        row("sentence case", QStringLiteral("/p/my HOLIDAY photo.JPG"), 0, {caseAction(2, 0)},
            QStringLiteral("My holiday photo.JPG"));
        // The combining mark stays with its letter when the letter is raised.
        row("sentence case on decomposed letter", QStringLiteral("/p/e\u0301LAN.txt"), 0, {caseAction(2, 0)},
            QStringLiteral("E\u0301lan.txt"));
        row("unknown case is sentence", QStringLiteral("/p/aB.txt"), 0, {caseAction(9, 0)}, QStringLiteral("Ab.txt"));
        row("lower extension only", QStringLiteral("/p/PHOTO.JPG"), 0, {caseAction(1, 2)}, QStringLiteral("PHOTO.jpg"));
        // One letter becomes two, so a changed name may be longer than the old one.
        row("upper sharp s", QStringLiteral("/p/stra\u00dfe.txt"), 0, {caseAction(0, 1)}, QStringLiteral("STRASSE.TXT"));
        // The whole name is mapped at once: a sigma that ends a word lowers to the final sigma.
        const QString odysseus = QStringLiteral("/p/\u039f\u0394\u03a5\u03a3\u03a3\u0395\u03a5\u03a3 \u03a3\u0391\u03a3.txt");
        row("lower final sigma", odysseus, 0, {caseAction(1, 0)},
            QStringLiteral("\u03bf\u03b4\u03c5\u03c3\u03c3\u03b5\u03c5\u03c2 \u03c3\u03b1\u03c2.txt"));
        row("sentence final sigma", odysseus, 0, {caseAction(2, 0)},
            QStringLiteral("\u039f\u03b4\u03c5\u03c3\u03c3\u03b5\u03c5\u03c2 \u03c3\u03b1\u03c2.txt"));
        row("title final sigma", odysseus, 0, {caseAction(3, 0)},
            QStringLiteral("\u039f\u03b4\u03c5\u03c3\u03c3\u03b5\u03c5\u03c2 \u03a3\u03b1\u03c2.txt"));
        // On the whole name the dot is case-ignorable: the sigma before it is not final.
        row("whole name sigma before extension", QStringLiteral("/p/\u039f\u03a3.TXT"), 0, {caseAction(1, 1)},
            QStringLiteral("\u03bf\u03c3.txt"));
        row("folder suffix", folder, 1, {affix(T::addSuffix, "_x")}, QStringLiteral("Album.2024_x"));
        row("folder set extension", folder, 1, {extensionAction("bak")}, QStringLiteral("Album.2024.bak"));
        // The target is the extension, and a folder has none, so nothing changes.
        row("folder sentence case keeps dots", folder, 1, {caseAction(0, 2)}, QStringLiteral("Album.2024"));
        row("package splits", QStringLiteral("/Apps/Tool.app"), 2, {affix(T::addPrefix, "x ")}, QStringLiteral("x Tool.app"));
        // Spaces, tabs and leading dots are stripped, while the case of the letters is kept. Dots
        // inside, as in the next row, stay.
        row("set extension trimmed", photo, 0, {extensionAction(QStringLiteral(" .JPEG \t"))}, QStringLiteral("photo.JPEG"));
        row("set extension dots", photo, 0, {extensionAction(QStringLiteral("..tar.gz"))}, QStringLiteral("photo.tar.gz"));
        row("set extension empty", photo, 0, {extensionAction(QString())}, QStringLiteral("photo"));
        // Text in the prefix field is still used when the format is left as makeAction made it.
        row("prefix legacy text", photo, false,
            {[] { RenameAction a = RenameAction::makeAction(RenameActionType::addPrefix); a.prefix = QStringLiteral("2024 "); return a; }()},
            QStringLiteral("2024 photo.jpg"));
        // The text goes in front of the character at that position; 0 acts like 1, and a position
        // past the end appends.
        row("insert at 1", bigPhoto, 0, {characters(true, 1, 0, "X")}, QStringLiteral("XPhoto.jpg"));
        row("insert at 0", bigPhoto, 0, {characters(true, 0, 0, "X")}, QStringLiteral("XPhoto.jpg"));
        row("insert at 3", bigPhoto, 0, {characters(true, 3, 0, "X")}, QStringLiteral("PhXoto.jpg"));
        row("insert beyond end", bigPhoto, 0, {characters(true, 9, 0, "X")}, QStringLiteral("PhotoX.jpg"));
        // Counted from the end, 1 is behind the last character and 2 in front of it.
        row("insert 2 from end", bigPhoto, 0, {characters(true, 2, 0, "X", true)}, QStringLiteral("PhotXo.jpg"));
        row("insert 1 from end", bigPhoto, 0, {characters(true, 1, 0, "X", true)}, QStringLiteral("PhotoX.jpg"));
        row("remove 2 at 1", bigPhoto, 0, {characters(false, 1, 2)}, QStringLiteral("oto.jpg"));
        // A count that runs past the end removes what there is: "Photo" from position 4 loses
        // "to".
        row("remove 5 at 4", bigPhoto, 0, {characters(false, 4, 5)}, QStringLiteral("Pho.jpg"));
        row("remove 2 from end", bigPhoto, 0, {characters(false, 1, 2, {}, true)}, QStringLiteral("Pho.jpg"));
        row("remove beyond end", bigPhoto, 0, {characters(false, 6, 1)}, QStringLiteral("Photo.jpg"));
        row("remove nothing", bigPhoto, 0, {characters(false, 2, 0)}, QStringLiteral("Photo.jpg"));
        // A position below 1 removes nothing, unlike an insertion at 0, which is moved to the
        // start.
        row("remove negative", bigPhoto, 0, {characters(false, -1, 2)}, QStringLiteral("Photo.jpg"));
        row("remove whole base", photo, 0, {characters(false, 1, 5)}, QStringLiteral(".jpg"));
        // The text takes the place of the removed characters: "P", then the hyphen for "hot", then
        // "o".
        row("remove with text", bigPhoto, 0, {characters(false, 2, 3, "-")}, QStringLiteral("P-o.jpg"));
        // Characters are counted as the user sees them: the fourth is the letter with its mark,
        // and both are removed together.
        row("remove a decomposed letter", nfdName, 0, {characters(false, 4, 1)}, QStringLiteral("caf cre\u0300me.txt"));
        row("insert after an emoji family", family, 0, {characters(true, 2, 0, "X")},
            QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467Xabc.png"));
        row("remove an emoji family", family, 0, {characters(false, 1, 1)}, QStringLiteral("abc.png"));
        // The default music format for a file without tags shows the fallback of each field: 00
        // for the track and "unknown" for the texts.
        row("music format", QStringLiteral("/m/03.mp3"), 0, {action(T::musicFormat)},
            QStringLiteral("00.unknown - unknown - unknown.mp3"));
    }
    void newNames()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(QVariant, actions);
        QFETCH(QString, expected);
        // A package is a directory as well, so both flags are set for kind 2.
        const FileItem file = fileAt(path, kind != 0, kind == 2);
        QCOMPARE(RenamePlanner::applyActions(file, actions.value<QList<RenameAction>>(), 0).name, expected);
    }

    // With no extension and an empty base nothing would be left for a name, so a single space is
    // returned. In newNames, ".jpg" stays as it is because the extension is still there.
    void emptyBaseBecomesSpace()
    {
        FileItem file = fileAt(QStringLiteral("/p/x"));
        file.currentName = QString();
        QCOMPARE(RenamePlanner::applyActions(file, {characters(false, 1, 0)}, 0).name, QStringLiteral(" "));
    }

    // A pattern that does not compile leaves the name alone and reports nothing as missing. The
    // last check looks the pattern up under its case-insensitive key and expects no usable
    // expression there.
    void badPatternAddsNoLabel()
    {
        RenameSequence renamer;
        renamer.actions = {replaceAction("(unclosed", "x", 1, true)};
        const auto result = RenamePlanner::proposedName(fileAt(QStringLiteral("/p/(unclosed.txt")), renamer, 0);
        QCOMPARE(result, (RenamePlanner::NewName{QStringLiteral("(unclosed.txt"), {}}));
        QVERIFY(!RenamePlanner::regexCache().find(QStringLiteral("i:(unclosed")));
    }

    // A pattern with catastrophic backtracking gives up after its time limit and leaves the
    // whole target as it was, like a pattern that does not compile.
    void runawayPatternLeavesNameUnchanged()
    {
        // The "!" keeps the $ from matching after the run of 40 letters, so the engine would try
        // the ways of splitting the run between the two plus signs, about 2 to the power of 39.
        const QString name = QString(40, u'a') + QStringLiteral("!.txt");
        const QList<RenameAction> actions{replaceAction("(a+)+$", "x", 0, true)};
        const auto result = RenamePlanner::applyActions(fileAt(QStringLiteral("/p/") + name), actions, 0);
        QCOMPARE(result.name, name);
        QVERIFY(result.missingInfo.isEmpty());

        // Within one run the pattern then counts as failed: a name it would match at once
        // stays as it is too. Another run, or a name on its own, tries the pattern again.
        const FileItem quick = fileAt(QStringLiteral("/p/baa.txt"));
        // The run carries the failure from one name to the next, so the order of these calls
        // matters: the slow name has to come first.
        NamingRun run;
        QCOMPARE(RenamePlanner::applyActions(fileAt(QStringLiteral("/p/") + name), actions, 0, {}, &run).name, name);
        QCOMPARE(RenamePlanner::applyActions(quick, actions, 1, {}, &run).name, QStringLiteral("baa.txt"));
        // The failure belongs to one pattern: another pattern in the same run still works.
        QCOMPARE(RenamePlanner::applyActions(quick, {replaceAction("a+$", "x", 0, true)}, 1, {}, &run).name,
                 QStringLiteral("bx.txt"));
        NamingRun next;
        QCOMPARE(RenamePlanner::applyActions(quick, actions, 1, {}, &next).name, QStringLiteral("bx.txt"));
        QCOMPARE(RenamePlanner::applyActions(quick, actions, 1).name, QStringLiteral("bx.txt"));
    }

    // Two numbers in one name: the first action uses the shared position, the suffix the file's
    // own. With shared position 4 the first is 1 + 4 = 5 for both files, while the suffix starts
    // at 0 and gives 7 and 8.
    void sequenceSharedByName()
    {
        RenameAction numbered = actionWith(RenameActionType::sequence, QStringLiteral("start=1,step=1,digits=3"), nullptr);
        numbered.sequenceSharedByName = true;
        RenameAction unshared = affix(RenameActionType::addSuffix, QString());
        unshared.format = {FormatToken::literal(QStringLiteral("-")), field("Sequence")};
        unshared.sequenceStartFrom = 0;
        const QList<RenameAction> actions = {numbered, unshared};
        QCOMPARE(RenamePlanner::applyActions(fileAt(QStringLiteral("/p/photo.jpg")), actions, 7, 4).name,
                 QStringLiteral("005_photo-007.jpg"));
        QCOMPARE(RenamePlanner::applyActions(fileAt(QStringLiteral("/p/photo.xmp")), actions, 8, 4).name,
                 QStringLiteral("005_photo-008.xmp"));
        // Without a shared position the file's own is used: 1 + 8 = 9.
        QCOMPARE(RenamePlanner::applyActions(fileAt(QStringLiteral("/p/photo.xmp")), actions, 8).name,
                 QStringLiteral("009_photo-008.xmp"));
    }

    // Names computed on 8 threads at once equal those computed on one.
    void eightThreads()
    {
        // Pinned before the threads start, because it changes a setting that they all read.
        pinZone(QStringLiteral("Europe/Paris"));
        RenameSequence renamer;
        // Mixes the steps that depend on ICU or on shared objects: a regular expression, dates, a
        // weekday name and title case.
        renamer.actions = {replaceAction("IMG_(\\d+)", "P$1", 0, true),
                           action(RenameActionType::dateFormat),
                           affix(RenameActionType::addSuffix, QStringLiteral(" ")),
                           [] { RenameAction a = action(RenameActionType::addSuffix); a.format = {field("Sequence"), field("Day")}; a.dayFormat = 3; return a; }(),
                           caseAction(3, 0)};
        std::vector<FileItem> files;
        for (int i = 0; i < 400; ++i) {
            FileItem file = fileAt(QStringLiteral("/p/IMG_%1 caf\u00e9.jpg").arg(i));
            // One day later for each file, at 23:00 UTC. That is past midnight in Paris, so each
            // name shows the following day: the first file, from 1 January 2020, reads 2 January,
            // a Thursday.
            file.dateCreated = utc(2020, 1, 1).addSecs(qint64(i) * 86400 + 3600 * 23);
            files.push_back(file);
        }
        // Worked out on this thread first. The vectors are not changed afterwards, so the threads
        // can read them without a lock.
        std::vector<QString> expected;
        for (int i = 0; i < int(files.size()); ++i)
            expected.push_back(RenamePlanner::proposedName(files[size_t(i)], renamer, i).name);
        // Ties the results to one known name; otherwise the threads would be compared just with
        // the planner itself.
        QCOMPARE(expected[0], QStringLiteral("2020-01-02 P0 Café 001Thursday.jpg"));

        // Threads count differences here and the check follows after the join, because a failing
        // QCOMPARE only returns from the function it stands in.
        std::atomic<int> mismatches = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            // The lambda captures locals by reference, so the threads must be joined before this
            // function ends.
            threads.emplace_back([&] {
                for (int round = 0; round < 3; ++round) {
                    for (int i = 0; i < int(files.size()); ++i) {
                        if (RenamePlanner::proposedName(files[size_t(i)], renamer, i).name != expected[size_t(i)])
                            ++mismatches;
                    }
                }
            });
        }
        for (auto &thread : threads)
            thread.join();
        QCOMPARE(mismatches.load(), 0);
    }
};

// A core application is enough, as these tests make no images or windows.
QTEST_GUILESS_MAIN(TestRenamePlanner)
#include "tst_renameplanner.moc"
