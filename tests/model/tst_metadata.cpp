/*
 * Checks how photo and music metadata is read, from files on disk and from values filled in by
 * hand. File tests write an image or audio file into a shared temporary folder, or take a stored
 * one, and compare what MetadataProvider returns, field by field or as a whole record. Rule tests
 * skip the file and call imagePropertiesFrom, audioTagsFrom, leadingNumber and ExifDate::parse
 * directly. Two tests go on to a FileItem and check the name a rename sequence proposes from the
 * loaded fields. The expected capture times hold for the time zone pinned in initTestCase, which
 * Qt Test runs first.
 */
#include "model/FileItem.h"
#include "model/MetadataProvider.h"
#include "model/RenamePlanner.h"
#include "platform/ExifDate.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <exiv2/exiv2.hpp>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <unicode/timezone.h>

// Lets QTest::addColumn and QFETCH carry a whole AudioTags record in tagsOfOtherTagSystems; a type
// unknown to the meta-type system cannot be a column.
Q_DECLARE_METATYPE(AudioTags)

// Fixtures are made here (images with QImage and exiv2, music files from a few hand-made
// bytes and TagLib) or, for tags written as other programs write them, kept in
// tests/data/metadata (see its README).
class TestMetadata : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // QV_TEST_DATA_DIR has to be a string literal, since it is joined to the next literal at
    // compile time. Stored files are read in place, so tests must not write to them.
    static QString stored(const QString &name) { return QStringLiteral(QV_TEST_DATA_DIR "/metadata/") + name; }

    // The folder and what is in it go away with m_dir at the end of the run. The tests share it,
    // so two tests that use the same name would overwrite each other's file.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Parses "numerator/denominator"; several fractions parted by spaces become one value with
    // several components, as GPS degrees, minutes and seconds need. ExifData::add copies the
    // value, so the local may go out of scope, and it appends without looking for an existing key,
    // so a key should be added once.
    static void rational(Exiv2::ExifData &exif, const char *key, const char *text)
    {
        Exiv2::URationalValue value;
        value.read(text);
        exif.add(Exiv2::ExifKey(key), &value);
    }

    // Changes the metadata of an image that already exists on disk. Reading comes before filling
    // because writeMetadata writes back what the Image object holds: without the read, metadata
    // already in the file would be lost. Exiv2 reports failures by throwing, so nothing is
    // returned to check.
    static void writeMetadata(const QString &file, const std::function<void(Exiv2::Image &)> &fill)
    {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
        image->readMetadata();
        fill(*image);
        image->writeMetadata();
    }

    // MPEG-1 layer III frames, 128 kbit/s at 44.1 kHz: enough for TagLib to take the
    // file as MP3.
    QString makeMp3(const QString &name)
    {
        // The frame length follows from the rate: 144 * 128000 / 44100 = 417.9, cut to 417 because
        // the padding bit in the header is clear.
        QByteArray frame(417, '\0');
        // The four header bytes: eleven set bits to synchronise on, then MPEG-1 layer III without
        // a checksum, then the indexes for 128 kbit/s and 44.1 kHz. If the rate or the padding bit
        // changes, the frame length above must change with it.
        frame[0] = char(0xFF);
        frame[1] = char(0xFB);
        frame[2] = char(0x90);
        frame[3] = char(0x00);
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // Frames in a row put the next header exactly 417 bytes after the last one, where the
        // length worked out from the header says it should be.
        for (int i = 0; i < 8; ++i)
            file.write(frame);
        // The QFile closes as it goes out of scope, which flushes the frames to disk before the
        // caller opens the file with TagLib.
        return file.fileName();
    }

    // Builds one MPEG-4 box: a four-byte size, a four-letter type, then the body. The size counts
    // its own eight header bytes, so a body of 100 bytes gives 108. Boxes nest by passing one
    // result as the body of the next. The type must have at least four characters, as four are
    // read from the pointer.
    static QByteArray atom(const char *type, const QByteArray &body)
    {
        QByteArray result(4, '\0');
        const quint32 size = quint32(8 + body.size());
        // Most significant byte first, by shifts of 24, 16, 8 and 0: a size of 108 is stored as 00
        // 00 00 6C.
        for (int i = 0; i < 4; ++i)
            result[i] = char(size >> (24 - 8 * i));
        return result + QByteArray(type, 4) + body;
    }

    // An MPEG-4 audio file with no samples: a file type and a movie header, which is all
    // TagLib needs to add its item list.
    QString makeM4a(const QString &name)
    {
        // The body is the major brand, a four-byte minor version of zero, and two compatible
        // brands, 16 bytes in all. The zero bytes need the counting constructor, since a plain
        // string literal would end at the first of them.
        const QByteArray ftyp = atom("ftyp", QByteArray("M4A ") + QByteArray(4, '\0') + "M4A isom");
        // A movie header of version 0 has a body of 100 bytes. Offsets below count from the start
        // of that body, and the zero in byte 0 is what marks the version.
        QByteArray mvhd(100, '\0');
        mvhd[15] = char(0x03); // time scale 1000
        mvhd[14] = char(0xE8);
        mvhd[20] = char(0x01); // rate 1.0
        mvhd[24] = char(0x01); // volume 1.0
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(ftyp + atom("moov", atom("mvhd", mvhd)));
        return file.fileName();
    }

private slots:
    // Runs once before the tests; if the folder could not be made, the failed check keeps them
    // from running. The zone becomes ICU's default for the whole process, and adoptDefault takes
    // ownership of the object, so it is not deleted here.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Capture dates are read in the current zone: pin it.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Europe/Paris"));
    }

    // Writes EXIF, IPTC and XMP into one JPEG and checks how the reader merges, trims and converts
    // them. The odd inputs are deliberate partners of the checks below, so change them in pairs.
    void photoWithEveryKindOfData()
    {
        const QString file = path("photo.jpg");
        QImage(40, 30, QImage::Format_RGB32).save(file, "JPEG");
        writeMetadata(file, [](Exiv2::Image &image) {
            Exiv2::ExifData &exif = image.exifData();
            exif["Exif.Image.Make"] = "Canon";
            exif["Exif.Image.Model"] = "EOS R5";
            exif["Exif.Image.Artist"] = "Ann";
            exif["Exif.Image.Copyright"] = "   ";
            // The cast picks the unsigned short type that EXIF uses for this tag, as for the ISO
            // value below.
            exif["Exif.Image.Orientation"] = uint16_t(6);
            exif["Exif.Photo.DateTimeOriginal"] = "2021:06:15 14:30:05";
            exif["Exif.Photo.SubSecTimeOriginal"] = "042";
            exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
            exif["Exif.Photo.BodySerialNumber"] = " 12345 ";
            // A focal length of zero means unknown and has to come back as absent, not as 0.
            rational(exif, "Exif.Photo.FocalLength", "0/1");
            rational(exif, "Exif.Photo.FNumber", "28/10");
            rational(exif, "Exif.Photo.ExposureTime", "1/250");
            // Degrees, minutes and seconds: 48 + 51/60 = 48.85 and 2 + 21/60 = 2.35.
            rational(exif, "Exif.GPSInfo.GPSLatitude", "48/1 51/1 0/1");
            rational(exif, "Exif.GPSInfo.GPSLongitude", "2/1 21/1 0/1");
            // South and west make the coordinates negative; the lower-case letter checks that case
            // does not matter.
            exif["Exif.GPSInfo.GPSLatitudeRef"] = "s";
            exif["Exif.GPSInfo.GPSLongitudeRef"] = "W";
            image.iptcData()["Iptc.Application2.Copyright"] = "Ann Photo";
            // The EXIF data has no lens model, so the name must come from this XMP field.
            image.xmpData()["Xmp.aux.Lens"] = "RF 24-70mm";
        });

        const ImageProperties p = MetadataProvider::imageProperties(QUrl::fromLocalFile(file));
        QCOMPARE(p.pixelWidth, std::optional<qint64>(40));
        QCOMPARE(p.pixelHeight, std::optional<qint64>(30));
        QCOMPARE(p.dpiWidth, std::optional(96.0)); // Qt writes a JFIF density in dpi
        QCOMPARE(p.cameraMake, std::optional(QStringLiteral("Canon")));
        QCOMPARE(p.cameraModel, std::optional(QStringLiteral("EOS R5")));
        QCOMPARE(p.creator, std::optional(QStringLiteral("Ann")));
        // A copyright of spaces lets the IPTC notice through.
        QCOMPARE(p.copyright, std::optional(QStringLiteral("Ann Photo")));
        QCOMPARE(p.orientation, std::optional<qint64>(6));
        // 14:30:05 in Paris in June is summer time, two hours ahead of UTC, hence 12:30:05.
        QCOMPARE(p.dateTaken, std::optional(QDateTime(QDate(2021, 6, 15), QTime(12, 30, 5), QTimeZone::utc())));
        QCOMPARE(p.subsecondsOriginal, std::optional(QStringLiteral("042")));
        // SubSecTimeOriginal alone was written; it must not fill the field for the digitized time
        // too.
        QVERIFY(!p.subsecondsDigitized);
        QCOMPARE(p.iso, std::optional<qint64>(400));
        // The spaces around the serial number are trimmed.
        QCOMPARE(p.cameraSerial, std::optional(QStringLiteral("12345")));
        QVERIFY(!p.focalLength);
        QCOMPARE(p.aperture, std::optional(2.8));
        QCOMPARE(p.exposureTime, std::optional(0.004));
        QCOMPARE(p.lensModel, std::optional(QStringLiteral("RF 24-70mm")));
        // Adding the expected size to a negative coordinate should leave about zero. The small
        // tolerance is there because the sum of the three fractions need not be exact in binary.
        QVERIFY(p.latitude && qAbs(*p.latitude + 48.85) < 1e-9);
        QVERIFY(p.longitude && qAbs(*p.longitude + 2.35) < 1e-9);
    }

    // The plain file is compared as a whole record, so a field that turns up without any metadata
    // behind it fails the test. In the second file a date of zeros and a fraction with a zero
    // denominator must both read as absent.
    void jpegWithoutExifAndBadDates()
    {
        const QString plain = path("plain.jpg");
        QImage(7, 5, QImage::Format_RGB32).save(plain, "JPEG");
        ImageProperties expected;
        expected.pixelWidth = 7;
        expected.pixelHeight = 5;
        expected.dpiWidth = expected.dpiHeight = 96.0;
        QCOMPARE(MetadataProvider::imageProperties(QUrl::fromLocalFile(plain)), expected);

        const QString bad = path("baddate.jpg");
        QImage(7, 5, QImage::Format_RGB32).save(bad, "JPEG");
        writeMetadata(bad, [](Exiv2::Image &image) {
            image.exifData()["Exif.Photo.DateTimeOriginal"] = "0000:00:00 00:00:00";
            // 48/0 has no value; it must not reach the record as infinity.
            rational(image.exifData(), "Exif.GPSInfo.GPSLatitude", "48/0 0/1 0/1");
        });
        const ImageProperties p = MetadataProvider::imageProperties(QUrl::fromLocalFile(bad));
        QVERIFY(!p.dateTaken);
        QVERIFY(!p.latitude);
    }

    // PNG stores whole dots per metre, so common densities come back slightly off: 72 dpi is
    // 2834.6 per metre, stored as 2835, which reads as 72.009. The reader takes such values back
    // to the whole number. 1000 per metre is 25.4 dpi, too far from a whole number to be a
    // rounding, and is kept.
    void pngDensity_data()
    {
        QTest::addColumn<int>("dotsPerMeter");
        QTest::addColumn<double>("dpi");
        QTest::newRow("72 dpi") << 2835 << 72.0;
        QTest::newRow("96 dpi") << 3779 << 96.0;
        QTest::newRow("300 dpi") << 11811 << 300.0;
        QTest::newRow("not a rounding") << 1000 << 25.4;
    }
    void pngDensity()
    {
        QFETCH(int, dotsPerMeter);
        QFETCH(double, dpi);
        QImage image(3, 2, QImage::Format_ARGB32);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        // The density is part of the file name, so the rows do not overwrite each other.
        const QString file = path(QStringLiteral("d%1.png").arg(dotsPerMeter));
        QVERIFY(image.save(file, "PNG"));
        // Adds an EXIF block that holds a model but no resolution: the density still has to come
        // from the image itself.
        writeMetadata(file, [](Exiv2::Image &img) { img.exifData()["Exif.Image.Model"] = "Scanner"; });
        const ImageProperties p = MetadataProvider::imageProperties(QUrl::fromLocalFile(file));
        QCOMPARE(p.dpiWidth, std::optional(dpi));
        QCOMPARE(p.dpiHeight, std::optional(dpi));
        QCOMPARE(p.pixelWidth, std::optional<qint64>(3));
        QCOMPARE(p.cameraModel, std::optional(QStringLiteral("Scanner")));
    }

    // Feeds the property map straight to imagePropertiesFrom, which allows types and values that
    // are hard to get into a real file.
    void propertyTypesAreChecked()
    {
        // Values of the wrong type are refused, the plain texts are kept as they are,
        // and a missing reference leaves a coordinate unsigned.
        const QVariantMap properties{
            {"PixelWidth", QStringLiteral("640")},
            {"{TIFF}", QVariantMap{{"Make", qint64(5)}, {"Model", QStringLiteral(" ")}, {"Orientation", qint64(3)}}},
            {"{Exif}", QVariantMap{{"ISOSpeedRatings", QVariantList{QStringLiteral("100")}},
                                   {"FNumber", -1.0}, {"LensModel", QStringLiteral("\n")}}},
            {"{ExifAux}", QVariantMap{{"LensModel", QStringLiteral("Aux")}}},
            {"{GPS}", QVariantMap{{"Latitude", 48.85}, {"Longitude", QStringLiteral("2.35")}}},
        };
        // What survives of the map: a model of one space is kept, but a lens model of one line
        // break gives way to the one in {ExifAux}. The negative aperture is dropped like the
        // values of the wrong type.
        ImageProperties expected;
        expected.cameraModel = QStringLiteral(" ");
        expected.orientation = 3;
        expected.lensModel = QStringLiteral("Aux");
        expected.latitude = 48.85;
        QCOMPARE(MetadataProvider::imagePropertiesFrom(properties), expected);
    }

    // Expected values are in UTC while the texts are Paris time: two hours ahead in June, one in
    // January, so midnight on New Year's Day 2020 falls on 31 December 2019 at 23:00.
    void exifDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime none;
        QTest::newRow("summer time") << "2021:06:15 14:30:05"
                                     << QDateTime(QDate(2021, 6, 15), QTime(12, 30, 5), QTimeZone::utc());
        QTest::newRow("winter time") << "2020:01:01 00:00:00"
                                     << QDateTime(QDate(2019, 12, 31), QTime(23, 0), QTimeZone::utc());
        // From here on the text must be refused as a whole: impossible dates are not rolled over
        // to the next month or day, and text after the time is not ignored.
        QTest::newRow("all zero") << "0000:00:00 00:00:00" << none;
        QTest::newRow("30 February") << "2021:02:30 10:00:00" << none;
        QTest::newRow("hour 25") << "2021:02:01 25:00:00" << none;
        QTest::newRow("trailing text") << "2021:02:01 10:00:00Z" << none;
        QTest::newRow("dashes") << "2021-02-01 10:00:00" << none;
        QTest::newRow("date only") << "2021:02:01" << none;
        QTest::newRow("empty") << "" << none;
    }
    void exifDates()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> parsed = ExifDate::parse(text);
        // A refused text gives no value, which value_or turns into the same invalid date that the
        // table uses for "none".
        QCOMPARE(parsed.value_or(QDateTime()), expected);
    }

    // Each inner block ends before the file is read back, so TagLib has closed it by then. Album,
    // title and disk stay unset in the expected record: an empty title or an empty frame must
    // count as absent.
    void mp3Tags()
    {
        const QString v4 = makeMp3("v4.mp3");
        {
            TagLib::MPEG::File mp3(QFile::encodeName(v4).constData());
            QVERIFY(mp3.isValid());
            // The argument asks TagLib to create the tag, as the bare frames have none.
            TagLib::ID3v2::Tag *tag = mp3.ID3v2Tag(true);
            tag->setTitle("");
            tag->setArtist("Artist");
            tag->setGenre("Jazz");
            // addFrame hands the frame over to the tag, which deletes it; that is why the frames
            // made with new are not freed here.
            auto track = new TagLib::ID3v2::TextIdentificationFrame("TRCK", TagLib::String::UTF8);
            track->setText("3/12");
            tag->addFrame(track);
            auto disk = new TagLib::ID3v2::TextIdentificationFrame("TPOS", TagLib::String::UTF8);
            tag->addFrame(disk); // present, but empty
            auto recorded = new TagLib::ID3v2::TextIdentificationFrame("TDRC", TagLib::String::UTF8);
            recorded->setText("2019-05-01T10:00");
            tag->addFrame(recorded);
            // Saves the ID3v2 tag and strips other kinds, so the values read back can come from
            // nowhere else.
            QVERIFY(mp3.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4));
        }
        AudioTags expected;
        expected.artist = QStringLiteral("Artist");
        expected.genre = QStringLiteral("Jazz");
        expected.trackNumber = 3;
        expected.year = 2019;
        QCOMPARE(MetadataProvider::audioTags(QUrl::fromLocalFile(v4)), expected);

        // An ID3v2.3 year.
        const QString v3 = makeMp3("v3.mp3");
        {
            TagLib::MPEG::File mp3(QFile::encodeName(v3).constData());
            // setYear makes a recording-time frame; saving as version 2.3 turns it into that
            // version's own year frame.
            mp3.ID3v2Tag(true)->setYear(1999);
            mp3.ID3v2Tag()->setTrack(7);
            QVERIFY(mp3.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v3));
        }
        const AudioTags old = MetadataProvider::audioTags(QUrl::fromLocalFile(v3));
        QCOMPARE(old.year, std::optional<qint64>(1999));
        QCOMPARE(old.trackNumber, std::optional<qint64>(7));
    }

    void m4aTags()
    {
        const QString file = makeM4a("song.m4a");
        {
            TagLib::MP4::File m4a(QFile::encodeName(file).constData());
            QVERIFY(m4a.isValid());
            TagLib::MP4::Tag *tag = m4a.tag();
            tag->setTitle("Song");
            tag->setAlbum("Album");
            // Number and total: the total of 10 is not reported. For the disk below, a total of 0
            // must not disturb the number.
            tag->setItem("trkn", TagLib::MP4::Item(5, 10));
            tag->setItem("disk", TagLib::MP4::Item(2, 0));
            tag->setItem("\251day", TagLib::StringList("2007-03-04T00:00:00Z"));
            QVERIFY(m4a.save());
        }
        AudioTags expected;
        expected.title = QStringLiteral("Song");
        expected.album = QStringLiteral("Album");
        expected.trackNumber = 5;
        expected.diskNumber = 2;
        expected.year = 2007;
        QCOMPARE(MetadataProvider::audioTags(QUrl::fromLocalFile(file)), expected);
    }

    // Checks which source wins when several hold the same field. The items are filled by hand, so
    // an item that is present but empty can be told from one that is absent.
    void tagRules()
    {
        // An empty ID3 item blocks the iTunes fallback and the creation date fallback.
        MusicTags::Items items;
        items.id3TrackNumber = QString();
        items.itunesTrackNumber = QStringLiteral("4");
        // "/2" has no leading digits, yet it is present: the disc number 1 from iTunes must not
        // replace it.
        items.id3PartOfSet = QStringLiteral("/2");
        items.itunesDiscNumber = QStringLiteral("1");
        items.id3Year = QStringLiteral("n/a");
        items.id3RecordingTime = QString();
        items.creationDate = QStringLiteral("2001");
        QCOMPARE(MetadataProvider::audioTagsFrom(items), AudioTags{});

        // The other tag systems come last.
        items = {};
        // The same blocking holds here: the empty iTunes number hides the 2 of the property, while
        // the track, with nothing before it, is read from "05/10" as 5.
        items.itunesDiscNumber = QString();
        items.propertyDiscNumber = QStringLiteral("2");
        items.propertyTrackNumber = QStringLiteral("05/10");
        QVERIFY(!MetadataProvider::audioTagsFrom(items).diskNumber);
        QCOMPARE(MetadataProvider::audioTagsFrom(items).trackNumber, std::optional<qint64>(5));

        items = {};
        items.itunesTrackNumber = QStringLiteral("4/9");
        // A year is found inside the text, unlike a track number, which has to stand at the start.
        items.creationDate = QStringLiteral("c. 1987");
        const AudioTags tags = MetadataProvider::audioTagsFrom(items);
        QCOMPARE(tags.trackNumber, std::optional<qint64>(4));
        QCOMPARE(tags.year, std::optional<qint64>(1987));
    }

    void leadingNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number"); // -1: none
        QTest::newRow("track of total") << "3/12" << qint64(3);
        QTest::newRow("leading zero") << "07" << qint64(7);
        QTest::newRow("no leading digits") << "/12" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        // The run is taken as "2²" and fails to convert as a whole; it is not cut back to the 2.
        QTest::newRow("superscript is numeric but no number") << QString::fromUtf8("2\u00b2") << qint64(-1);
        // Twenty digits exceed the largest 64-bit number, about 9.2e18. The result is none, not
        // the limit.
        QTest::newRow("too large") << "99999999999999999999" << qint64(-1);
    }
    void leadingNumbers()
    {
        QFETCH(QString, text);
        QFETCH(qint64, number);
        QCOMPARE(MetadataProvider::leadingNumber(text).value_or(-1), number);
    }

    // Texts that cameras and older tools wrote in Latin-1 or Windows-1252 read as those,
    // an IPTC record's declared UTF-8 as UTF-8.
    void photoTextsInEveryEncoding_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // Both IPTC files must give this same text, although their bytes differ.
        const QString notice = QStringLiteral("\u00a9 \u00dcmit \u00c7elik");
        QTest::newRow("IPTC latin-1, no record") << "iptc-latin1.jpg" << "Copyright" << notice;
        QTest::newRow("IPTC declared utf-8") << "iptc-utf8-declared.jpg" << "Copyright" << notice;
        // Three fields of one file in three encodings: the choice is made for each text, not once
        // for the file.
        QTest::newRow("EXIF latin-1") << "exif-latin1.jpg" << "Creator" << QStringLiteral("\u00dcmit \u00c7elik");
        QTest::newRow("EXIF utf-8") << "exif-latin1.jpg" << "Camera Make" << QStringLiteral("Caf\u00e9");
        // The euro sign tells Windows-1252 from Latin-1, where the same byte is a control
        // character.
        QTest::newRow("EXIF windows-1252") << "exif-latin1.jpg" << "Camera Model" << QStringLiteral("Mod\u00e8le \u20ac 5");
    }
    void photoTextsInEveryEncoding()
    {
        QFETCH(QString, file);
        QFETCH(QString, field);
        QFETCH(QString, value);
        // As the user sees it: the field in a new name.
        RenameAction action = RenameAction::makeAction(RenameActionType::imageFormat);
        action.format = {FormatToken::metadata(field)};
        RenameSequence renamer;
        renamer.actions = {action};
        FileItem item(QUuid::createUuid(), QUrl::fromLocalFile(stored(file)), std::nullopt, std::nullopt,
                      std::nullopt, FileItem::distantPast(), false, false);
        // Loads just the metadata kinds that the actions ask for. This has to come before
        // proposedName, which works from what the item already holds.
        item.loadMetadata(neededMetadata(renamer));
        const RenamePlanner::NewName name = RenamePlanner::proposedName(item, renamer, 0);
        QCOMPARE(name.name, value + QStringLiteral(".jpg"));
        // An empty list shows that the field was really found and not replaced by a fallback.
        QVERIFY(name.missingInfo.isEmpty());
    }

    // Vorbis comments (FLAC, Ogg) and APE tags give the same fields as ID3 and iTunes
    // atoms, numbers by the same rules ("07", "3/12").
    void tagsOfOtherTagSystems_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<AudioTags>("expected");
        AudioTags album;
        album.title = QStringLiteral("Intro");
        album.artist = QStringLiteral("Ensemble");
        album.album = QStringLiteral("Suite");
        album.genre = QStringLiteral("Classical");
        album.trackNumber = 7;
        album.diskNumber = 2;
        album.year = 2019;
        QTest::newRow("FLAC") << "vorbis-comment.flac" << album;
        QTest::newRow("Ogg Vorbis") << "vorbis-comment.ogg" << album;
        QTest::newRow("MP3 with an APE tag") << "ape-tag.mp3" << album;
        // The fields left unset must come back as absent; the disk and the track are given without
        // a padding or a total.
        AudioTags ofTotal;
        ofTotal.title = QStringLiteral("Coda");
        ofTotal.trackNumber = 3;
        ofTotal.diskNumber = 1;
        QTest::newRow("FLAC track of total") << "track-of-total.flac" << ofTotal;
    }
    void tagsOfOtherTagSystems()
    {
        QFETCH(QString, file);
        QFETCH(AudioTags, expected);
        QCOMPARE(MetadataProvider::audioTags(QUrl::fromLocalFile(stored(file))), expected);
    }

    // The "Track and Title" template numbers a FLAC album by its tags, not all 00.
    void trackAndTitleOfFlac()
    {
        RenameAction action = RenameAction::makeAction(RenameActionType::musicFormat);
        action.format = {FormatToken::metadata(QStringLiteral("Disk NO")), FormatToken::literal(QStringLiteral("-")),
                         FormatToken::metadata(QStringLiteral("Track NO")), FormatToken::literal(QStringLiteral(" ")),
                         FormatToken::metadata(QStringLiteral("Title"))};
        RenameSequence renamer;
        renamer.actions = {action};
        FileItem item(QUuid::createUuid(), QUrl::fromLocalFile(stored(QStringLiteral("vorbis-comment.flac"))),
                      std::nullopt, std::nullopt, std::nullopt, FileItem::distantPast(), false, false);
        item.loadMetadata(neededMetadata(renamer));
        // The disk is written as it is, the track padded to two digits, and no field is reported
        // as missing.
        QCOMPARE(RenamePlanner::proposedName(item, renamer, 0),
                 (RenamePlanner::NewName{QStringLiteral("2-07 Intro.flac"), {}}));
    }

    // Text, a missing file with an image suffix and a folder must all give empty records instead
    // of an error.
    void nonMediaFilesGiveEmptyRecords()
    {
        const QString text = path("readme.txt");
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain text");
        // Closing flushes the text, so the readers below see the content and not an empty file.
        file.close();
        for (const QString &p : {text, path("missing.jpg"), m_dir.path()}) {
            QCOMPARE(MetadataProvider::imageProperties(QUrl::fromLocalFile(p)), ImageProperties{});
            QCOMPARE(MetadataProvider::audioTags(QUrl::fromLocalFile(p)), AudioTags{});
        }
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it for the test
// slots to be found.
QTEST_MAIN(TestMetadata)
#include "tst_metadata.moc"
