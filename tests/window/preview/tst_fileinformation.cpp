/*
 * Tests what the preview lists about a file and which metadata has to be read for that. make()
 * puts a file item and a rename sequence together in memory, lets FileInformation::make turn them
 * into sections, and described() flattens those into lines that are compared in order.
 * previewNeeds() covers the step before: from the name, the folder flag and the rename fields
 * alone, which reads are wanted. The items' paths are made up, and the tests put no files there.
 */
#include "model/AINaming.h"
#include "model/FormatToken.h"
#include "model/RenameAction.h"
#include "window/preview/FileInformation.h"

#include <QTest>

// Test data columns carry these types inside a QVariant, which needs them declared as metatypes;
// the macro has to stand outside a namespace.
Q_DECLARE_METATYPE(FileItem)
Q_DECLARE_METATYPE(std::optional<RenameSequence>)

namespace {

// The expected en_US times have this narrow no-break space before AM or PM; an ordinary space
// looks alike in a failure message but doesn't compare equal.
const QString nbsp = QStringLiteral("\u202F");

QDateTime utc(int day, int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second), Qt::UTC);
}

// The three dates fall on different days, 16 for created, 17 for modified and 18 for added, so a
// mixed-up date shows in the expected lines.
FileItem fileItem(const QString &name, bool isDirectory = false)
{
    const QString path = QStringLiteral("/photos/") + name;
    return FileItem(QUuid::createUuid(), path, path, name, utc(16, 10, 33, 12), utc(17, 8, 0, 0), utc(18, 21, 15, 0),
                    isDirectory, false);
}

// A field that starts with a quote mark becomes literal text without the mark, so "- gives a plain
// dash; other fields become metadata tokens.
RenameAction withFormat(RenameActionType type, const QStringList &fields, qint64 dateSource = 0)
{
    RenameAction action = RenameAction::makeAction(type);
    // Drops whatever format makeAction filled in, so that just the fields passed here decide which
    // details the renamer uses.
    action.format.clear();
    for (const QString &field : fields) {
        if (field.startsWith(u'"'))
            action.format.append(FormatToken::literal(field.mid(1)));
        else
            action.format.append(FormatToken::metadata(field));
    }
    action.dateFormatType = dateSource;
    return action;
}

// "Section: Label = value", "Section: Label (none)" or "Section: Label (none, uses …)".
QStringList described(const QList<FileInformation::Section> &sections)
{
    QStringList lines;
    for (const FileInformation::Section &section : sections) {
        for (const FileInformation::Field &field : section.fields) {
            QString line = section.title + QStringLiteral(": ") + field.label;
            if (field.value)
                line += QStringLiteral(" = ") + *field.value;
            else if (field.standIn)
                line += QStringLiteral(" (none, uses ") + *field.standIn + u')';
            else
                line += QStringLiteral(" (none)");
            lines.append(line);
        }
    }
    return lines;
}

} // namespace

class TestFileInformation : public QObject
{
    Q_OBJECT

private slots:
    void make_data()
    {
        QTest::addColumn<FileItem>("item");
        QTest::addColumn<std::optional<RenameSequence>>("renamer");
        QTest::addColumn<QStringList>("lines");
        const auto renamer = [](const QList<RenameAction> &actions) {
            return std::optional<RenameSequence>(RenameSequence{QStringLiteral("r"), QStringLiteral("r"), actions});
        };
        const QString created = QStringLiteral("Dec 16, 2026, 10:33:12") + nbsp + QStringLiteral("AM");
        const QString modified = QStringLiteral("Dec 17, 2026, 8:00:00") + nbsp + QStringLiteral("AM");
        const QString added = QStringLiteral("Dec 18, 2026, 9:15:00") + nbsp + QStringLiteral("PM");

        // Year, Month and Day read the same date, and source 1 is the modification date here. It
        // appears once at the top and is then left out under Dates.
        QTest::newRow("date fields read their source once")
            << fileItem("a.txt")
            << renamer({withFormat(RenameActionType::customFormat, {"Year", "\"-", "Month", "\"-", "Day"}, 1)})
            << QStringList{"Used by This Renamer: Modified = " + modified, "Dates: Created = " + created,
                           "Dates: Added = " + added};

        FileItem photo = fileItem("p.jpg");
        photo.imageProperties = ImageProperties{};
        photo.imageProperties->cameraModel = QStringLiteral("X100V");
        // imageProperties is present but holds no capture date, so the field has no value and
        // names Created as its substitute. Created still keeps its own line under Dates.
        QTest::newRow("missing capture date falls back to the creation date")
            << photo
            << renamer({withFormat(RenameActionType::customFormat, {"Year"}, MetadataFields::dateFormatTypePhotoTaken)})
            << QStringList{"Used by This Renamer: Photo taken (none, uses Created, " + created + ")",
                           "Photo: Camera Model = X100V", "Dates: Created = " + created,
                           "Dates: Modified = " + modified, "Dates: Added = " + added};

        FileItem song = fileItem("s.mp3");
        song.audioTags = AudioTags{};
        song.audioTags->year = 1999;
        song.audioTags->title = QStringLiteral("Intro");
        song.dateAdded = FileItem::distantPast();
        // Year reads the tag here, 1999, and not a date; having moved to the top, it isn't
        // repeated under Music.
        QTest::newRow("music Year is the tag; no disk number, no Disk NO")
            << song << renamer({withFormat(RenameActionType::musicFormat, {"Year"})})
            << QStringList{"Used by This Renamer: Year = 1999", "Music: Title = Intro",
                           "Dates: Created = " + created, "Dates: Modified = " + modified};

        // Both actions read Camera Model, yet one line is expected. Width has neither value nor
        // substitute, and the Photo section vanishes because its one filled detail moved up.
        QTest::newRow("one field for two actions")
            << photo
            << renamer({withFormat(RenameActionType::imageFormat, {"Camera Model"}),
                        withFormat(RenameActionType::customFormat, {"Camera Model", "Width"})})
            << QStringList{"Used by This Renamer: Camera Model = X100V", "Used by This Renamer: Width (none)",
                           "Dates: Created = " + created, "Dates: Modified = " + modified, "Dates: Added = " + added};

        FileItem plain = fileItem("plain");
        plain.dateAdded = FileItem::distantPast();
        QTest::newRow("only dates; distant past is no date")
            << plain << renamer({withFormat(RenameActionType::customFormat, {"File Name", "\"_", "Sequence"})})
            << QStringList{"Dates: Created = " + created, "Dates: Modified = " + modified};

        QTest::newRow("no renamer") << plain << std::optional<RenameSequence>()
                                    << QStringList{"Dates: Created = " + created, "Dates: Modified = " + modified};

        // aiName is unset, and unlike Width above this gives no line at all instead of one marked
        // none.
        QTest::newRow("name not generated yet")
            << plain << renamer({withFormat(RenameActionType::customFormat, {AINaming::tokenName()})})
            << QStringList{"Dates: Created = " + created, "Dates: Modified = " + modified};

        FileItem named = plain;
        named.aiName = QStringLiteral("Beach sunset");
        QTest::newRow("generated name")
            << named << renamer({withFormat(RenameActionType::addSuffix, {AINaming::tokenName()})})
            << QStringList{"Used by This Renamer: AI Name = Beach sunset", "Dates: Created = " + created,
                           "Dates: Modified = " + modified};
    }

    // Passing the locale and the time zone explicitly keeps the expected texts independent of the
    // machine's settings.
    void make()
    {
        QFETCH(FileItem, item);
        QFETCH(std::optional<RenameSequence>, renamer);
        QTEST(described(FileInformation::make(item, renamer, QStringLiteral("en_US"), QStringLiteral("UTC"))), "lines");
    }

    void previewNeeds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isDirectory");
        QTest::addColumn<QString>("field"); // a field the renamer reads, or none
        QTest::addColumn<QList<int>>("needs");
        const int tags = int(MetadataNeed::audioTags);
        const int image = int(MetadataNeed::imageProperties);
        QTest::newRow("image") << "a.jpg" << false << "" << QList<int>{image};
        QTest::newRow("audio") << "a.mp3" << false << "" << QList<int>{tags};
        QTest::newRow("video") << "a.mp4" << false << "" << QList<int>{tags};
        QTest::newRow("text") << "a.txt" << false << "" << QList<int>{};
        QTest::newRow("folder named like a photo") << "trip.jpg" << true << "" << QList<int>{};
        // A folder by itself asks for nothing, as the row above shows; the tags are needed for the
        // renamer's Artist field.
        QTest::newRow("folder, renamer reads a tag") << "trip" << true << "Artist" << QList<int>{tags};
        QTest::newRow("never generated names") << "a.txt" << false << "AI Name" << QList<int>{};
    }

    void previewNeeds()
    {
        QFETCH(QString, name);
        QFETCH(bool, isDirectory);
        QFETCH(QString, field);
        QFETCH(QList<int>, needs);
        std::optional<RenameSequence> renamer;
        // An empty field leaves the optional unset, so these rows test a file with no renamer
        // rather than one with an empty format.
        if (!field.isEmpty())
            renamer = RenameSequence{"r", "r", {withFormat(RenameActionType::customFormat, {field})}};
        MetadataNeeds expected;
        for (int need : needs)
            expected.insert(MetadataNeed(need));
        QCOMPARE(FileInformation::previewNeeds(fileItem(name, isDirectory), renamer), expected);
    }
};

QTEST_GUILESS_MAIN(TestFileInformation)
#include "tst_fileinformation.moc"
