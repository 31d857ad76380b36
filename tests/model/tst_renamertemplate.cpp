// The ready-made renamers: what each one says about itself, the actions it builds, and that
// every one of them turns its own example into the name it promises.
#include "model/FileItem.h"
#include "model/RenamePlanner.h"
#include "model/RenamerTemplate.h"

#include <QTest>

#include <unicode/timezone.h>

namespace {

// Gives the word that opens a description, so a template with the wrong kind fails with a readable
// difference. The switch has no default label, which lets a compiler that checks enum switches
// report a kind without a case.
QString kindName(RenameActionType type)
{
    switch (type) {
    case RenameActionType::customFormat: return QStringLiteral("customFormat");
    case RenameActionType::replace: return QStringLiteral("replace");
    case RenameActionType::musicFormat: return QStringLiteral("musicFormat");
    case RenameActionType::imageFormat: return QStringLiteral("imageFormat");
    case RenameActionType::dateFormat: return QStringLiteral("dateFormat");
    case RenameActionType::convertCase: return QStringLiteral("convertCase");
    case RenameActionType::sequence: return QStringLiteral("sequence");
    case RenameActionType::removeCharacters: return QStringLiteral("removeCharacters");
    case RenameActionType::addPrefix: return QStringLiteral("addPrefix");
    case RenameActionType::addSuffix: return QStringLiteral("addSuffix");
    case RenameActionType::setExtension: return QStringLiteral("setExtension");
    case RenameActionType::insertCharacters: return QStringLiteral("insertCharacters");
    }
    return QStringLiteral("?");
}

// Fields as [Name], literals as "text".
QString formatText(const Format &format)
{
    // Tokens are joined by one blank, so a blank that is itself a literal stays visible inside its
    // quotes: Year and Month with a hyphen between them give [Year] "-" [Month].
    QStringList parts;
    for (const FormatToken &token : format)
        parts.append(token.isMetadata() ? u'[' + token.text + u']' : u'"' + token.text + u'"');
    return parts.join(u' ');
}

// The kind, then every field that differs from a new action of that kind, in field order.
// A field that a template sets but should not shows up here as well.
QString describe(const RenameAction &action)
{
    // The defaults come from makeAction itself, so a description names just what a template
    // changed. The id is not described, because it differs between two builds of the same
    // template.
    const RenameAction fresh = RenameAction::makeAction(action.type);
    QStringList parts{kindName(action.type)};
    const auto number = [&](const char *key, auto value, auto freshValue) {
        if (value != freshValue)
            parts.append(QString::fromLatin1(key) + u'='
                         + (value ? QString::number(*value) : QStringLiteral("none")));
    };
    const auto plain = [&](const char *key, qint64 value, qint64 freshValue) {
        if (value != freshValue)
            parts.append(QString::fromLatin1(key) + u'=' + QString::number(value));
    };
    const auto flag = [&](const char *key, bool value, bool freshValue) {
        if (value != freshValue)
            parts.append(QString::fromLatin1(key) + u'=' + (value ? QStringLiteral("true") : QStringLiteral("false")));
    };
    // Absent and empty are different texts here. A replacement by nothing appears as replace="",
    // as in the Tidy Downloads row, while a cleared field would appear as none.
    const auto text = [&](const char *key, const std::optional<QString> &value,
                          const std::optional<QString> &freshValue) {
        if (value != freshValue)
            parts.append(QString::fromLatin1(key) + u'=' + (value ? u'"' + *value + u'"' : QStringLiteral("none")));
    };
    // The order of these calls is the order of the words in the expected strings: find comes
    // before isRegEx, caseSensitive and applyToSelection. Moving a call changes what the rows of
    // catalogue_data() must say.
    text("name", action.name, fresh.name);
    if (!(action.format == fresh.format))
        parts.append(QStringLiteral("format=") + formatText(action.format));
    text("find", action.find, fresh.find);
    text("replace", action.replace, fresh.replace);
    flag("isRegEx", action.isRegEx, fresh.isRegEx);
    flag("caseSensitive", action.caseSensitive, fresh.caseSensitive);
    plain("applyToSelection", action.applyToSelection, fresh.applyToSelection);
    plain("caseSelectionType", action.caseSelectionType, fresh.caseSelectionType);
    plain("yearFormat", action.yearFormat, fresh.yearFormat);
    plain("monthFormat", action.monthFormat, fresh.monthFormat);
    plain("dayFormat", action.dayFormat, fresh.dayFormat);
    plain("hourFormat", action.hourFormat, fresh.hourFormat);
    plain("minuteFormat", action.minuteFormat, fresh.minuteFormat);
    plain("secondFormat", action.secondFormat, fresh.secondFormat);
    plain("dateFormatType", action.dateFormatType, fresh.dateFormatType);
    number("sequenceDigits", action.sequenceDigits, fresh.sequenceDigits);
    number("sequenceIncrementStep", action.sequenceIncrementStep, fresh.sequenceIncrementStep);
    number("sequenceStartFrom", action.sequenceStartFrom, fresh.sequenceStartFrom);
    text("prefix", action.prefix, fresh.prefix);
    text("suffix", action.suffix, fresh.suffix);
    text("fileExtension", action.fileExtension, fresh.fileExtension);
    flag("removeFromEnd", action.removeFromEnd, fresh.removeFromEnd);
    flag("sequenceSharedByName", action.sequenceSharedByName, fresh.sequenceSharedByName);
    return parts.join(u' ');
}

// Looks an id up by a linear search and returns nullptr when no template has it. The pointer goes
// into the list that catalogue() keeps, so it stays valid after the call.
const RenamerTemplate *findTemplate(const QString &id)
{
    for (const RenamerTemplate &t : RenamerTemplate::catalogue()) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// A file with everything a template may read: created at nine on the example day, a photo
// taken later that day, music tags and a generated name.
FileItem exampleFile(const QString &path)
{
    // The first date is the one the Date First example shows, 2026-11-19. The other two lie in
    // 2027, so a template that read one of them would give a name with the wrong year.
    FileItem file(QUuid::createUuid(), QUrl::fromLocalFile(path), std::nullopt, utc(2026, 11, 19, 9, 0, 0),
                  utc(2027, 1, 2, 3, 4, 5), utc(2027, 2, 3, 4, 5, 6), false, false);
    ImageProperties photo;
    // Same day as the creation date but another time, 14:32:05 against 09:00:00. The hour in a
    // name therefore tells which of the two dates was read.
    photo.dateTaken = utc(2026, 11, 19, 14, 32, 5);
    photo.cameraModel = QStringLiteral("X-T5");
    photo.lensModel = QStringLiteral("XF35mmF1.4 R");
    file.imageProperties = photo;
    AudioTags tags;
    tags.trackNumber = 3;
    tags.title = QStringLiteral("Feeling Good");
    tags.artist = QStringLiteral("Ilse Marrow");
    file.audioTags = tags;
    file.aiName = QStringLiteral("Residential Lease Agreement");
    return file;
}

} // namespace

// Tests the templates from two sides: catalogue() compares the stored texts and the actions built,
// and namesThroughTheNameComputation() runs the renamer over the example to see that the promised
// name comes out. Qt Test fills a table with the slot ending in _data, then calls the slot of the
// same name once for each row.
class TestRenamerTemplate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Dates are written in the current zone: pin it, in ICU's own default too.
        qputenv("TZ", "UTC");
        // adoptDefault takes ownership of the zone object, so it is not deleted here. Qt Test runs
        // this slot before the others, so no name is computed under another zone.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
    }

    // The tags are positions in the catalogue, counted from 1, because catalogue() turns them into
    // an index. A new template in the middle means renumbering the rows after it and changing the
    // expected size of 11.
    void catalogue_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("needsAI");
        QTest::addColumn<QStringList>("actions");

        const QString lowerExtension = QStringLiteral("convertCase applyToSelection=2 caseSelectionType=1");
        // The two raw strings are joined into one, so the blank at the end of the first is part of
        // the expected text. The date source differs from the default here: the example expects
        // 14.32.05, the time the photo was taken, and not the creation time.
        QTest::newRow("1") << "photos-by-date-taken" << "Photos" << "Photos by Date Taken"
                           << "The date and time each photo was taken, from the camera." << "IMG_4101.JPG"
                           << "2026-11-19 14.32.05.jpg" << false
                           << QStringList{R"(customFormat format=[Year] "-" [Month] "-" [Day] " " [Hour] "." )"
                                          R"([Minute] "." [Second] dateFormatType=4)",
                                          lowerExtension};
        // The example carries its own folder, since the new name is built from it. No sequence
        // field is listed, so the three digits of 001 come from the defaults.
        QTest::newRow("2") << "client-delivery" << "Photos" << "Client Delivery"
                           << "The folder's name and a number, for sending a set of photos."
                           << "Smith Wedding/DSCF0412.jpg" << "Smith Wedding 001.jpg" << false
                           << QStringList{R"(customFormat format=[Parent Folder] " " [Sequence])", lowerExtension};
        // Two names joined by " + " stand for two files, which namesThroughTheNameComputation()
        // splits again. The folder Trip is not in the example, so that test has to supply it.
        QTest::newRow("3") << "raw-jpeg-pairs" << "Photos" << "RAW + JPEG Pairs"
                           << "A RAW file and its JPEG get the same number, so they stay together."
                           << "IMG_0001.CR3 + IMG_0001.JPG" << "Trip 001.cr3 + Trip 001.jpg" << false
                           << QStringList{R"(customFormat format=[Parent Folder] " " [Sequence] )"
                                          R"(sequenceSharedByName=true)",
                                          lowerExtension};
        QTest::newRow("4") << "camera-and-lens" << "Photos" << "Camera and Lens"
                           << "Which camera and lens took each photo, before its name." << "DSCF0412.jpg"
                           << "X-T5 XF35mmF1.4 R DSCF0412.jpg" << false
                           << QStringList{R"(imageFormat format=[Camera Model] " " [Lens Model] " " [File Name])"};
        QTest::newRow("5") << "track-and-title" << "Music" << "Track and Title"
                           << "The track number and song title, from the file's tags." << "track3.mp3"
                           << "03 Feeling Good.mp3" << false
                           << QStringList{R"(musicFormat format=[Track NO] " " [Title])"};
        QTest::newRow("6") << "artist-title" << "Music" << "Artist - Title"
                           << "The artist and song title, from the file's tags." << "track3.mp3"
                           << "Ilse Marrow - Feeling Good.mp3" << false
                           << QStringList{R"(musicFormat format=[Artist] " - " [Title])"};
        QTest::newRow("7") << "date-first" << "Documents" << "Date First"
                           << "The date the file was created, before its name, so files sort by date."
                           << "Invoice.pdf" << "2026-11-19 Invoice.pdf" << false
                           << QStringList{R"(customFormat format=[Year] "-" [Month] "-" [Day] " " [File Name])"};
        // The one row with needsAI true, and so the one template that templates(false) has to
        // leave out.
        QTest::newRow("8") << "describe-with-ai" << "Documents" << "Describe with AI"
                           << "The date and a name your computer writes from what's in the file, on-device."
                           << "scan_0042.pdf" << "2026-11-19 Residential Lease Agreement.pdf" << true
                           << QStringList{R"(customFormat format=[Year] "-" [Month] "-" [Day] " " [AI Name])"};
        // Traced: my_file (1) loses its " (1)" and becomes my_file, then my file, then My File,
        // and last .PDF becomes .pdf. The first pattern ends in $, so it works only while the step
        // looks at the name without its extension.
        QTest::newRow("9") << "tidy-downloads" << "Clean Up" << "Tidy Downloads"
                           << "Removes copy numbers like (1), turns underscores into spaces, capitalizes words."
                           << "my_file (1).PDF" << "My File.pdf" << false
                           << QStringList{R"(replace find="\s*\(\d+\)$" replace="" isRegEx=true applyToSelection=0)",
                                          R"(replace find="_" replace=" " applyToSelection=0)",
                                          "convertCase applyToSelection=0 caseSelectionType=3", lowerExtension};
        // Traced: Summer Photo #2.JPG is lowercased together with its extension, then a run of
        // other characters becomes one hyphen, so the blank and # before the 2 give
        // summer-photo-2. The last step trims hyphens left at the ends: (a) would become -a- and
        // then a. Both patterns stay off the extension, or its dot would turn into a hyphen too.
        QTest::newRow("10") << "web-safe-names" << "Clean Up" << "Web-Safe Names"
                            << "Lowercase letters, numbers and hyphens only, for websites and servers."
                            << "Summer Photo #2.JPG" << "summer-photo-2.jpg" << false
                            << QStringList{"convertCase caseSelectionType=1",
                                           R"(replace find="[^a-z0-9]+" replace="-" isRegEx=true applyToSelection=0)",
                                           R"(replace find="^-+|-+$" replace="" isRegEx=true applyToSelection=0)"};
        // The optional blank, the two spellings of shot and the optional from let one pattern
        // cover Screenshot, Screen Shot and Screenshot From. Both letter cases are spelled out
        // because the step is case-sensitive. The second step finds nothing in a name without " at
        // " and leaves it as it is.
        QTest::newRow("11") << "screenshots-by-date" << "Clean Up" << "Screenshots by Date"
                            << "Keeps just the date and time of screenshots."
                            << "Screenshot 2026-11-19 at 14.32.05.png" << "2026-11-19 14.32.05.png" << false
                            << QStringList{R"(replace find="^Screen ?[Ss]hot ([Ff]rom )?" replace="" isRegEx=true )"
                                           R"(caseSensitive=true applyToSelection=0)",
                                           R"(replace find=" at " replace=" " caseSensitive=true applyToSelection=0)"};
    }

    void catalogue()
    {
        QFETCH(QString, id);
        QFETCH(QString, group);
        QFETCH(QString, name);
        QFETCH(QString, summary);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, needsAI);
        QFETCH(QStringList, actions);

        // Row "1" is index 0 and row "11" is index 10. The size is checked before at() is called,
        // so the index stays within the list.
        const int index = QString::fromLatin1(QTest::currentDataTag()).toInt() - 1;
        QCOMPARE(RenamerTemplate::catalogue().size(), 11);
        const RenamerTemplate &t = RenamerTemplate::catalogue().at(index);
        QCOMPARE(t.id, id);
        QCOMPARE(RenamerTemplate::groupTitle(t.group), group);
        QCOMPARE(t.name, name);
        QCOMPARE(t.summary, summary);
        QCOMPARE(t.before, before);
        QCOMPARE(t.after, after);
        QCOMPARE(t.needsAI, needsAI);

        const QList<RenameAction> built = t.buildActions();
        QStringList described;
        for (const RenameAction &action : built)
            described.append(describe(action));
        // Comparing whole lists also catches an action too many, one too few or two in the wrong
        // order.
        QCOMPARE(described, actions);
        // Fresh actions on every call.
        const QList<RenameAction> again = t.buildActions();
        // The two must be equal although their ids differ, so the comparison of actions has to
        // leave the id out.
        for (qsizetype i = 0; i < built.size(); ++i)
            QVERIFY(built[i].id != again[i].id && built[i] == again[i]);
    }

    // The argument says whether a model is available. Comparing lists of ids checks the order as
    // well as the choice, so templates(false) has to keep the remaining ten in catalogue order.
    void offerLeavesOutTheModelTemplateWithoutAModel()
    {
        const auto ids = [](const QList<RenamerTemplate> &list) {
            QStringList result;
            for (const RenamerTemplate &t : list)
                result.append(t.id);
            return result;
        };
        QStringList all = ids(RenamerTemplate::catalogue());
        QCOMPARE(ids(RenamerTemplate::templates(true)), all);
        // removeOne does nothing when the id is not there, so the size of 10 below also proves
        // that the catalogue did hold this template.
        all.removeOne(QStringLiteral("describe-with-ai"));
        QCOMPARE(ids(RenamerTemplate::templates(false)), all);
        QCOMPARE(all.size(), 10);
        // Once built, the catalogue is the same list on every call.
        QCOMPARE(&RenamerTemplate::catalogue(), &RenamerTemplate::catalogue());
    }

    void groupsByExactTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("group"); // -1: none
        QTest::newRow("Photos") << "Photos" << int(RenamerTemplate::Group::photos);
        QTest::newRow("Music") << "Music" << int(RenamerTemplate::Group::music);
        QTest::newRow("Documents") << "Documents" << int(RenamerTemplate::Group::documents);
        QTest::newRow("Clean Up") << "Clean Up" << int(RenamerTemplate::Group::cleanUp);
        // Near misses: the match ignores neither letter case nor blanks, and the name of an
        // enumerator is no title.
        QTest::newRow("lower case") << "photos" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("trailing blank") << "Music " << -1;
        QTest::newRow("case name") << "cleanUp" << -1;
    }

    void groupsByExactTitle()
    {
        QFETCH(QString, title);
        QFETCH(int, group);
        const auto found = RenamerTemplate::groupFromTitle(title);
        QCOMPARE(found ? int(*found) : -1, group);
        if (found)
            QCOMPARE(RenamerTemplate::groupTitle(*found), title);
    }

    void sectionOrder()
    {
        using G = RenamerTemplate::Group;
        QCOMPARE(RenamerTemplate::allGroups(), (QList<G>{G::photos, G::music, G::documents, G::cleanUp}));
    }

    void renamersFromOneTemplateShareNothing()
    {
        const RenamerTemplate &t = *findTemplate(QStringLiteral("tidy-downloads"));
        const RenameSequence a = RenamerTemplate::makeRenamer(t);
        const RenameSequence b = RenamerTemplate::makeRenamer(t);
        QCOMPARE(a.name, QStringLiteral("Tidy Downloads"));
        QCOMPARE(b.name, a.name);
        // The uuid has to be set as well as different: if just one of the two were empty, the
        // comparison alone would still pass.
        QVERIFY(!a.uuid.isEmpty() && a.uuid != b.uuid);
        QCOMPARE(a.actions.size(), 4);
        for (qsizetype i = 0; i < a.actions.size(); ++i)
            QVERIFY(a.actions[i].id != b.actions[i].id);
    }

    // `name` empty: the template's own example, each " + " pair of it. Files sit in `folder`.
    void namesThroughTheNameComputation_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        QTest::newRow("photos by date taken") << "photos-by-date-taken" << "/p" << "" << "";
        // The example holds a folder of its own, so the full path is /p/Smith Wedding/DSCF0412.jpg
        // and the parent folder is Smith Wedding.
        QTest::newRow("client delivery") << "client-delivery" << "/p" << "" << "";
        QTest::newRow("raw + jpeg") << "raw-jpeg-pairs" << "/p/Trip" << "" << "";
        QTest::newRow("camera and lens") << "camera-and-lens" << "/p" << "" << "";
        QTest::newRow("track and title") << "track-and-title" << "/m" << "" << "";
        QTest::newRow("artist - title") << "artist-title" << "/m" << "" << "";
        QTest::newRow("date first") << "date-first" << "/d" << "" << "";
        QTest::newRow("describe with ai") << "describe-with-ai" << "/d" << "" << "";
        QTest::newRow("tidy downloads") << "tidy-downloads" << "/d" << "" << "";
        QTest::newRow("web-safe") << "web-safe-names" << "/d" << "" << "";
        QTest::newRow("screenshot") << "screenshots-by-date" << "/s" << "" << "";
        QTest::newRow("gnome screenshot") << "screenshots-by-date" << "/s"
                                          << "Screenshot from 2026-11-19 14-32-05.png" << "2026-11-19 14-32-05.png";
        // A capital F, and a counter at the end: the pattern is tied to the start of the name, so
        // -1 survives.
        QTest::newRow("gnome screenshot, From") << "screenshots-by-date" << "/s"
                                                << "Screenshot From 2026-11-19 14-32-05-1.png"
                                                << "2026-11-19 14-32-05-1.png";
        QTest::newRow("screen shot") << "screenshots-by-date" << "/s" << "Screen Shot 2019-03-02 at 10.00.01.png"
                                     << "2019-03-02 10.00.01.png";
    }

    void namesThroughTheNameComputation()
    {
        QFETCH(QString, id);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const RenamerTemplate *t = findTemplate(id);
        QVERIFY(t);
        // An example without " + " splits into a list of one, so single files and pairs take the
        // same path. The RAW example gives IMG_0001.CR3 and IMG_0001.JPG.
        const QStringList before = name.isEmpty() ? t->before.split(QStringLiteral(" + ")) : QStringList{name};
        const QStringList after = name.isEmpty() ? t->after.split(QStringLiteral(" + ")) : QStringList{expected};
        QCOMPARE(before.size(), after.size());

        const RenameSequence renamer = RenamerTemplate::makeRenamer(*t);
        QStringList names;
        // The two numbers passed to proposedName are 0 for each file, so both halves of the RAW +
        // JPEG example come out as 001.
        for (const QString &example : before) {
            const RenamePlanner::NewName result =
                RenamePlanner::proposedName(exampleFile(folder + u'/' + example), renamer, 0, 0);
            // The entries are joined into the failure message, so a template that needs more than
            // exampleFile() supplies says what it lacked.
            QVERIFY2(result.missingInfo.isEmpty(), qPrintable(result.missingInfo.join(u',')));
            names.append(result.name);
        }
        QCOMPARE(names, after);
    }
};

// Writes a main() that creates no application object, so the tests cannot rely on one. The moc
// file is included below because the class with Q_OBJECT is declared in this source file and not
// in a header.
QTEST_APPLESS_MAIN(TestRenamerTemplate)
#include "tst_renamertemplate.moc"
