/*
 * Reads the shipped help pages and holds them to the program's real behaviour. readPage flattens a
 * page into a list of elements with their attributes, text and anchors; initTestCase loads the
 * pages once into m_manual and m_feedback, which the tests then share. The examples in the manual
 * can be run: readExample turns the data- attributes of an element into a file and a rename
 * action, and RenamePlanner has to give the name that the page shows. Other tests follow links and
 * menu paths, look for remote resources, run the build's script for the feedback page with
 * different settings and compare the About box with what the manual says of it.
 */
#include "app/ShellTestSupport.h"

#include "app/ApplicationIdentity.h"
#include "app/ApplicationVersion.h"

#include "model/ActionVocabulary.h"
#include "model/FileItem.h"
#include "model/RenameAction.h"
#include "model/RenamePlanner.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// Reads the pages that ship with the program: the manual and the feedback page. The pages
// are written as well-formed XML (which the text browser reads as HTML), so they can be
// read here element by element.
namespace {

// One start tag of a page, with the nesting flattened: a child is a later entry in the list, and
// its text is repeated in its parents.
struct Element
{
    QString name;
    QXmlStreamAttributes attributes;
    QString text; // all text inside it
};

struct Page
{
    QString file;
    QList<Element> elements; // in document order
    // Values of id and name attributes, on whatever element they stand; these are the targets that
    // a link's fragment may name.
    QSet<QString> anchors;
    // Empty when the page was read to its end. Otherwise elements and anchors hold just what came
    // before the error.
    QString error;
};

Page readPage(const QString &path)
{
    Page page;
    page.file = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        page.error = QStringLiteral("cannot open");
        return page;
    }
    QXmlStreamReader reader(&file);
    // Works as a stack, innermost element last. Indexes are kept rather than pointers because
    // appending to page.elements can move its contents.
    QList<qsizetype> open; // indexes of the elements being read
    // An XML error also makes atEnd() true, so a malformed page ends the loop and is reported
    // below.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // Tag names are lowercased so that the tests can compare with one spelling; attribute
            // names are kept as written.
            Element element{reader.name().toString().toLower(), reader.attributes(), {}};
            for (const char *anchor : {"id", "name"})
                if (element.attributes.hasAttribute(QLatin1String(anchor)))
                    page.anchors.insert(element.attributes.value(QLatin1String(anchor)).toString());
            page.elements.append(element);
            open.append(page.elements.size() - 1);
        } else if (reader.isCharacters()) {
            // Text goes to each open element, not just the innermost. For a paragraph "New name"
            // whose second word is bold, the bold element gets "name" and the paragraph "New
            // name".
            for (qsizetype index : std::as_const(open))
                page.elements[index].text += reader.text();
        } else if (reader.isEndElement() && !open.isEmpty()) {
            open.removeLast();
        }
    }
    if (reader.hasError())
        page.error = QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
    return page;
}

// Folds line breaks and runs of spaces into one space and trims the ends, so that the way the HTML
// is wrapped does not matter in a comparison.
QString simplified(const QString &text)
{
    return text.simplified();
}

QString attribute(const Element &element, const char *name)
{
    return element.attributes.value(QLatin1String(name)).toString();
}

// Splits the class attribute into words, so a test for "example" is not met by a longer class name
// that contains it.
QStringList classes(const Element &element)
{
    return attribute(element, "class").split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString manualFolder()
{
    return QStringLiteral(QV_SOURCE_DIR "/data/Manual");
}

// The feedback page as this build wrote it from its template.
QString feedbackFolder()
{
    return QStringLiteral(QV_BUILD_DATA_DIR "/MoreApps");
}

// Mail to these names goes nowhere: they are reserved for examples and tests.
bool isReservedDomain(const QString &domain)
{
    // Matches whole labels at the end of the domain: "mail.example.com" is reserved, while
    // "myexample.com" is not, because a dot or the start has to come before "example".
    static const QRegularExpression reserved(
        QStringLiteral("(^|\\.)(example|invalid|test|localhost|local)$|(^|\\.)example\\.(com|net|org)$"),
        QRegularExpression::CaseInsensitiveOption);
    return reserved.match(domain).hasMatch();
}

struct WrittenPage
{
    // Exit code of the script; stays -1 when it did not end normally within the time limit.
    int status = -1;
    QByteArray output;
    Page page;
};

// The feedback page written by the build's script with these settings.
WrittenPage writeFeedbackPage(const QString &address, const QString &projectUrl)
{
    // Removed with its contents on return, so the page has to be read into memory before then.
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("Feedback.html"));
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    // Arguments are passed as a list without a shell, so quotes and angle brackets in a setting
    // reach CMake as they are. The -D definitions must come before -P to be visible in the script.
    cmake.start(QStringLiteral(QV_CMAKE_COMMAND),
                {QStringLiteral("-DTEMPLATE=" QV_SOURCE_DIR "/data/MoreApps/Feedback.html.in"),
                 QStringLiteral("-DOUTPUT=") + output, QStringLiteral("-DADDRESS=") + address,
                 QStringLiteral("-DPROJECT_URL=") + projectUrl, QStringLiteral("-P"),
                 QStringLiteral(QV_SOURCE_DIR "/cmake/FeedbackPage.cmake")});
    WrittenPage written;
    if (cmake.waitForFinished(60000) && cmake.exitStatus() == QProcess::NormalExit)
        written.status = cmake.exitCode();
    written.output = cmake.readAll();
    if (written.status == 0)
        written.page = readPage(output);
    return written;
}

// Targets in document order, which the test of the build settings relies on; an anchor without
// href is left out.
QStringList linksOf(const Page &page)
{
    QStringList links;
    for (const Element &element : page.elements)
        if (element.name == QLatin1String("a") && element.attributes.hasAttribute(QLatin1String("href")))
            links.append(element.attributes.value(QLatin1String("href")).toString());
    return links;
}

// ---- Examples ------------------------------------------------------------------------

const QHash<QString, RenameActionType> &actionKeys()
{
    // The words data-action may hold. readExample rejects any other, so a new kind of action needs
    // an entry here before the manual can have examples of it.
    static const QHash<QString, RenameActionType> keys = {
        {"customFormat", RenameActionType::customFormat}, {"replace", RenameActionType::replace},
        {"musicFormat", RenameActionType::musicFormat}, {"imageFormat", RenameActionType::imageFormat},
        {"dateFormat", RenameActionType::dateFormat}, {"convertCase", RenameActionType::convertCase},
        {"sequence", RenameActionType::sequence}, {"removeCharacters", RenameActionType::removeCharacters},
        {"addPrefix", RenameActionType::addPrefix}, {"addSuffix", RenameActionType::addSuffix},
        {"setExtension", RenameActionType::setExtension}, {"insertCharacters", RenameActionType::insertCharacters},
    };
    return keys;
}

// "[Year]-[Month] text" as tokens.
Format parseFormat(const QString &text)
{
    Format tokens;
    // A field is a pair of brackets with at least one character between them; "[]" stays plain
    // text.
    static const QRegularExpression field(QStringLiteral("\\[([^\\]]+)\\]"));
    // End of the last field handled. In "[Year]-[Month] text" the fields span 0 to 6 and 7 to 14,
    // so the literals are "-" at 6 and " text" from 14: four tokens in all.
    qsizetype at = 0;
    QRegularExpressionMatchIterator it = field.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Skips the empty literal that would arise between two adjoining fields or before a field
        // at the start.
        if (match.capturedStart() > at)
            tokens.append(FormatToken::literal(text.mid(at, match.capturedStart() - at)));
        tokens.append(FormatToken::metadata(match.captured(1)));
        at = match.capturedEnd();
    }
    if (at < text.size())
        tokens.append(FormatToken::literal(text.mid(at)));
    return tokens;
}

// One example of the manual: its file, its action and the name the page promises.
struct Example
{
    QString page;
    RenameActionType type = RenameActionType::customFormat;
    // Stays empty when readExample gives up on an unknown action, so problem has to be checked
    // before this is used.
    std::optional<FileItem> file;
    RenameAction action;
    qint64 index = 0;
    // Set only when the example gives data-shared-index; an absent number is not the same as 0.
    std::optional<qint64> sharedIndex;
    QString after;
    QStringList missing;
    QString problem; // an attribute this test does not know, or a bad value
};

// Collects the data- attributes in a map and takes each known one out as it is used. What is left
// at the end is unknown, so a misspelt attribute is reported instead of being ignored.
Example readExample(const QString &pageName, const Element &element)
{
    Example example;
    example.page = pageName;
    QHash<QString, QString> data;
    for (const QXmlStreamAttribute &attr : element.attributes)
        if (attr.name().startsWith(QLatin1String("data-")))
            data.insert(attr.name().mid(5).toString(), attr.value().toString());
    // Returns an empty string for an absent attribute. Where absence must leave a default alone,
    // has() is asked first; the yes-or-no attributes need no such check, since absent simply means
    // no.
    auto take = [&data](const char *name) { return data.take(QString::fromLatin1(name)); };
    auto has = [&data](const char *name) { return data.contains(QString::fromLatin1(name)); };
    // Bad text gives 0 and is noted in problem. Reading goes on, and a later bad value replaces
    // the note.
    auto number = [&example](const QString &text) {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (!ok)
            example.problem = QStringLiteral("not a number: ") + text;
        return value;
    };
    auto choice = [&example](const QString &text, const QHash<QString, qint64> &values) {
        if (!values.contains(text))
            example.problem = QStringLiteral("unknown choice: ") + text;
        return values.value(text);
    };
    // Empty text means no date and is no error. Text that is not an ISO date gives an invalid
    // value and a problem.
    auto date = [&example](const QString &text) -> std::optional<QDateTime> {
        if (text.isEmpty())
            return std::nullopt;
        const QDateTime value = QDateTime::fromString(text, Qt::ISODate);
        if (!value.isValid())
            example.problem = QStringLiteral("not a date: ") + text;
        return value;
    };

    const QString kind = take("action");
    if (!actionKeys().contains(kind)) {
        example.problem = QStringLiteral("unknown action: ") + kind;
        return example;
    }
    example.type = actionKeys().value(kind);
    RenameAction action = RenameAction::makeAction(example.type);
    if (has("format"))
        action.format = parseFormat(take("format"));
    if (has("find"))
        action.find = take("find");
    if (has("replace"))
        action.replace = take("replace");
    // Goes into the same field as data-replace; with both attributes given, this one wins.
    if (has("text"))
        action.replace = take("text");
    action.isRegEx = take("regex") == QLatin1String("yes");
    action.caseSensitive = take("case-sensitive") == QLatin1String("yes");
    if (has("apply-to"))
        action.applyToSelection = choice(take("apply-to"), {{"name", 0}, {"name-and-extension", 1}, {"extension", 2}});
    if (has("case"))
        action.caseSelectionType = choice(take("case"), {{"upper", 0}, {"lower", 1}, {"sentence", 2}, {"title", 3}});
    // A count and a position go into the step and start fields of the sequence, so data-step and
    // data-start further down would overwrite them.
    if (has("count"))
        action.sequenceIncrementStep = number(take("count"));
    if (has("position"))
        action.sequenceStartFrom = number(take("position"));
    action.removeFromEnd = take("from-end") == QLatin1String("yes");
    if (has("extension"))
        action.fileExtension = take("extension");
    if (has("start"))
        action.sequenceStartFrom = number(take("start"));
    if (has("step"))
        action.sequenceIncrementStep = number(take("step"));
    if (has("digits"))
        action.sequenceDigits = number(take("digits"));
    action.sequenceSharedByName = take("same-number") == QLatin1String("yes");
    // The numbers are not consecutive: "taken" is 4, and no word here stands for 3.
    if (has("date"))
        action.dateFormatType = choice(take("date"), {{"created", 0}, {"modified", 1}, {"added", 2}, {"taken", 4}});
    if (has("year"))
        action.yearFormat = choice(take("year"), {{"YYYY", 0}, {"YY", 1}});
    if (has("month"))
        action.monthFormat = choice(take("month"), {{"MM", 0}, {"M", 1}, {"Name", 2}});
    if (has("day"))
        action.dayFormat = choice(take("day"), {{"DD", 0}, {"D", 1}, {"Mon", 2}, {"Monday", 3}});
    if (has("hour"))
        action.hourFormat = choice(take("hour"), {{"HH", 0}, {"H", 1}, {"hh", 2}, {"h", 3}});
    example.action = action;

    if (has("index"))
        example.index = number(take("index"));
    if (has("shared-index"))
        example.sharedIndex = number(take("shared-index"));

    const QString folder = has("path") ? take("path") : QStringLiteral("/home/you/Documents");
    const QString before = take("before");
    const bool isFolder = take("folder") == QLatin1String("yes");
    // data-added falls back to FileItem::distantPast() because it is passed as a plain date, while
    // the created and modified dates are passed on even when absent.
    FileItem file(QUuid::createUuid(), QUrl::fromLocalFile(folder + QLatin1Char('/') + before), before,
                  date(take("created")), date(take("modified")),
                  date(take("added")).value_or(FileItem::distantPast()), isFolder, false);

    // The records a rename loads for the renamer: here from the example's attributes.
    AudioTags tags;
    // Named fields are filled and the rest keep their defaults, so an example can show what
    // happens when a tag is absent.
    if (has("title"))
        tags.title = take("title");
    if (has("artist"))
        tags.artist = take("artist");
    if (has("album"))
        tags.album = take("album");
    if (has("genre"))
        tags.genre = take("genre");
    if (has("track"))
        tags.trackNumber = number(take("track"));
    if (has("disk"))
        tags.diskNumber = number(take("disk"));
    if (has("year-tag"))
        tags.year = number(take("year-tag"));
    file.audioTags = tags;
    ImageProperties properties;
    if (has("width"))
        properties.pixelWidth = number(take("width"));
    if (has("height"))
        properties.pixelHeight = number(take("height"));
    if (has("orientation"))
        properties.orientation = number(take("orientation"));
    if (has("camera-model"))
        properties.cameraModel = take("camera-model");
    if (has("lens"))
        properties.lensModel = take("lens");
    if (has("focal"))
        properties.focalLength = take("focal").toDouble();
    if (has("aperture"))
        properties.aperture = take("aperture").toDouble();
    if (has("exposure"))
        properties.exposureTime = take("exposure").toDouble();
    if (has("iso"))
        properties.iso = number(take("iso"));
    if (has("taken"))
        properties.dateTaken = date(take("taken"));
    file.imageProperties = properties;
    example.file = file;

    example.after = take("after");
    // Split at comma and space. The order has to match what the planner reports, since the lists
    // are compared whole.
    if (has("missing"))
        example.missing = take("missing").split(QStringLiteral(", "));
    // Reported only when nothing else went wrong, so that an earlier and more exact message is
    // kept. A misspelt data-formt, for example, leaves "formt" in the map.
    if (!data.isEmpty() && example.problem.isEmpty())
        example.problem = QStringLiteral("unknown attributes: ") + QStringList(data.keys()).join(QStringLiteral(", "));
    return example;
}

} // namespace

class TestManual : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QStringList files = QDir(manualFolder()).entryList({QStringLiteral("*.html")}, QDir::Files);
        // linksResolve starts its walk at this page.
        QVERIFY(files.contains(QStringLiteral("index.html")));
        for (const QString &file : files) {
            const Page page = readPage(manualFolder() + QLatin1Char('/') + file);
            // A failure here ends initTestCase, and Qt Test then skips the other tests, so they
            // can rely on pages that were read to the end.
            QVERIFY2(page.error.isEmpty(), qPrintable(file + QStringLiteral(": ") + page.error));
            m_manual.insert(file, page);
        }
        // Kept out of m_manual, so it is not among the pages that the index must reach.
        m_feedback = readPage(feedbackFolder() + QStringLiteral("/Feedback.html"));
        QVERIFY2(m_feedback.error.isEmpty(), qPrintable(m_feedback.error));
    }

    // Every action has a page whose title is the action's title, with examples of it.
    void everyActionHasASectionWithExamples()
    {
        for (RenameActionType type : RenameActionTypes::addActionOrder()) {
            const QString title = RenameActionTypes::title(type);
            QString pageWithTitle;
            for (auto it = m_manual.cbegin(); it != m_manual.cend(); ++it)
                for (const Element &element : it->elements)
                    if ((element.name == QLatin1String("h1") || element.name == QLatin1String("h2")) &&
                        simplified(element.text) == title)
                        pageWithTitle = it.key();
            QVERIFY2(!pageWithTitle.isEmpty(), qPrintable(QStringLiteral("no section for ") + title));
            int examples = 0;
            // Counts over the whole page, not just the section; data-action tells apart the
            // examples of actions that share a page.
            for (const Element &element : m_manual.value(pageWithTitle).elements)
                if (classes(element).contains(QLatin1String("example")) &&
                    actionKeys().value(attribute(element, "data-action")) == type)
                    ++examples;
            QVERIFY2(examples >= 3, qPrintable(title + QStringLiteral(": too few examples")));
        }
    }

    // Every example's new name is what the name computation gives, the row shows both
    // names, and the missing information it promises is what is reported.
    void examplesMatchTheNameComputation()
    {
        int count = 0;
        for (auto it = m_manual.cbegin(); it != m_manual.cend(); ++it) {
            for (const Element &element : it->elements) {
                if (!classes(element).contains(QLatin1String("example")))
                    continue;
                ++count;
                const Example example = readExample(it.key(), element);
                const QString where = it.key() + QStringLiteral(": ") + attribute(element, "data-before") +
                                      QStringLiteral(" → ") + example.after;
                // Has to come before the call below: with an unknown action there is no file to
                // dereference.
                QVERIFY2(example.problem.isEmpty(), qPrintable(where + QStringLiteral(": ") + example.problem));
                const RenamePlanner::NewName name =
                    RenamePlanner::applyActions(*example.file, {example.action}, example.index, example.sharedIndex);
                QVERIFY2(name.name == example.after, qPrintable(where + QStringLiteral(" gives ") + name.name));
                QVERIFY2(name.missingInfo == example.missing,
                         qPrintable(where + QStringLiteral(" misses ") + name.missingInfo.join(QStringLiteral(", "))));
                const QString shown = simplified(element.text);
                // Both sides are simplified because the row's text has lost its double spaces: a
                // name with two spaces in a row would otherwise not be found in it.
                QVERIFY2(shown.contains(simplified(example.file->currentName)) && shown.contains(simplified(example.after)),
                         qPrintable(where + QStringLiteral(": the row shows ") + shown));
            }
        }
        // Guards against a pass over nothing, for instance if the class name in the pages changed.
        QVERIFY(count >= 50);
    }

    // Every menu path the pages name is an item of the menu bar.
    void menuPathsExist()
    {
        int count = 0;
        for (const Page &page : m_manual) {
            for (const Element &element : page.elements) {
                if (element.name != QLatin1String("span") || !classes(element).contains(QLatin1String("menu")))
                    continue;
                ++count;
                const QString path = simplified(element.text);
                QVERIFY2(knownMenuPaths().contains(path), qPrintable(page.file + QStringLiteral(": ") + path));
            }
        }
        QVERIFY(count >= 30);
    }

    // Every link inside the pages leads to a page and an anchor that exist; every page can
    // be reached from the index; links out are https or mail only.
    void linksResolve()
    {
        // Breadth-first walk from the index. A page enters reached at the moment it is queued, so
        // pages that link to one another are visited once and the loop ends.
        QSet<QString> reached{QStringLiteral("index.html")};
        QStringList queue{QStringLiteral("index.html")};
        while (!queue.isEmpty()) {
            const QString file = queue.takeFirst();
            const Page page = m_manual.value(file);
            for (const Element &element : page.elements) {
                if (element.name != QLatin1String("a") || !element.attributes.hasAttribute(QLatin1String("href")))
                    continue;
                const QUrl link(attribute(element, "href"));
                const QString where = file + QStringLiteral(": ") + link.toString();
                // A scheme marks a link as leading out. Such a link is judged by its scheme alone
                // and is not opened.
                if (!link.isRelative()) {
                    QVERIFY2(link.scheme() == QLatin1String("https") || link.scheme() == QLatin1String("mailto"),
                             qPrintable(where));
                    continue;
                }
                // A link such as "#top" has an empty path and points into the page it stands on.
                const QString target = link.path().isEmpty() ? file : link.path();
                // The manual is one flat folder, so a target has to be a bare file name that is a
                // key of m_manual.
                QVERIFY2(!target.contains(QLatin1Char('/')) && m_manual.contains(target), qPrintable(where));
                if (link.hasFragment())
                    QVERIFY2(m_manual.value(target).anchors.contains(link.fragment()), qPrintable(where));
                if (!reached.contains(target)) {
                    reached.insert(target);
                    queue.append(target);
                }
            }
        }
        for (const QString &file : m_manual.keys())
            QVERIFY2(reached.contains(file), qPrintable(file + QStringLiteral(" cannot be reached from the index")));

        // The feedback page is not part of the walk: its relative links are looked up by fragment
        // among its own anchors.
        for (const Element &element : m_feedback.elements) {
            if (element.name != QLatin1String("a"))
                continue;
            const QUrl link(attribute(element, "href"));
            if (link.isRelative())
                QVERIFY(m_feedback.anchors.contains(link.fragment()));
            else
                QVERIFY(link.scheme() == QLatin1String("https") || link.scheme() == QLatin1String("mailto"));
        }
    }

    // Nothing is loaded from outside the folder: no scripts, no frames, no remote images or
    // style sheets, and every local resource exists.
    void nothingRemote()
    {
        QList<Page> pages = m_manual.values();
        pages.append(m_feedback);
        static const QSet<QString> forbidden = {"script", "iframe", "object", "embed", "frame", "applet", "form"};
        for (const Page &page : std::as_const(pages)) {
            const QString folder = page.file == QLatin1String("Feedback.html") ? feedbackFolder() : manualFolder();
            for (const Element &element : page.elements) {
                QVERIFY2(!forbidden.contains(element.name), qPrintable(page.file + QStringLiteral(": <") + element.name));
                QString resource;
                if (element.name == QLatin1String("img"))
                    resource = attribute(element, "src");
                else if (element.name == QLatin1String("link"))
                    resource = attribute(element, "href");
                else
                    continue;
                const QUrl url(resource);
                // An address that starts with "//" has no scheme, so isRelative() accepts it
                // although it names a host; hence the separate check. ".." is refused because it
                // could lead out of the folder.
                QVERIFY2(url.isRelative() && !resource.startsWith(QLatin1String("//")) && !resource.contains(QLatin1String("..")),
                         qPrintable(page.file + QStringLiteral(": ") + resource));
                QVERIFY2(QFileInfo::exists(folder + QLatin1Char('/') + url.path()), qPrintable(page.file + QStringLiteral(": ") + resource));
            }
            // Inline styles can load things too, through url() or @import.
            for (const Element &element : page.elements)
                if (element.name == QLatin1String("style"))
                    QVERIFY(!element.text.contains(QLatin1String("url(")) && !element.text.contains(QLatin1String("@import")));
        }
        QFile css(manualFolder() + QStringLiteral("/style.css"));
        QVERIFY(css.open(QIODevice::ReadOnly));
        const QByteArray sheet = css.readAll();
        QVERIFY(!sheet.contains("url(") && !sheet.contains("@import"));
    }

    // The feedback page shows no address that cannot receive mail: the build's page, and
    // the page with each kind of setting. Without an address it says where feedback goes
    // instead; a setting that leads nowhere stops the build.
    void theFeedbackPageOffersOnlyWaysThatWork()
    {
        for (const QString &link : linksOf(m_feedback)) {
            if (!link.startsWith(QLatin1String("mailto:")))
                continue;
            // path() of a mailto link is the address alone, without the "?subject=" part;
            // section() below then gives what follows the first "@".
            const QString address = QUrl(link).path();
            QVERIFY2(!isReservedDomain(address.section(u'@', 1)), qPrintable(link));
        }
    }

    void theFeedbackPageFollowsTheBuildSettings_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("projectUrl");
        QTest::addColumn<QStringList>("links"); // empty with `says` empty: the build stops
        QTest::addColumn<QString>("says");
        // With no setting the script still succeeds and writes a page, one without links.
        QTest::newRow("nothing set") << "" << "" << QStringList{} << "built without an address for feedback";
        QTest::newRow("an address") << "feedback@quorvantile.org" << ""
                                    << QStringList{"mailto:feedback@quorvantile.org?subject=Quorvantile%20feedback"}
                                    << "Write to us";
        QTest::newRow("the project's page") << "" << "https://quorvantile.org/contact"
                                            << QStringList{"https://quorvantile.org/contact"}
                                            << "Feedback goes through the project";
        QTest::newRow("both") << "feedback@quorvantile.org" << "https://quorvantile.org"
                              << QStringList{"mailto:feedback@quorvantile.org?subject=Quorvantile%20feedback",
                                             "https://quorvantile.org"}
                              << "Write to us";
        // From here on says is empty: the script has to refuse reserved domains, malformed
        // addresses and a project page over plain http.
        QTest::newRow("an address reserved for examples") << "feedback@quorvantile.example" << "" << QStringList{} << "";
        QTest::newRow("example.com") << "a@mail.example.com" << "" << QStringList{} << "";
        QTest::newRow("not an address") << "feedback at quorvantile.org" << "" << QStringList{} << "";
        QTest::newRow("markup in the address") << "a\"<b>@quorvantile.org" << "" << QStringList{} << "";
        QTest::newRow("a page over http") << "" << "http://quorvantile.org" << QStringList{} << "";
    }

    void theFeedbackPageFollowsTheBuildSettings()
    {
        QFETCH(QString, address);
        QFETCH(QString, projectUrl);
        QFETCH(QStringList, links);
        QFETCH(QString, says);
        const WrittenPage written = writeFeedbackPage(address, projectUrl);
        if (says.isEmpty()) {
            QVERIFY2(written.status != 0, written.output.constData());
            return;
        }
        QVERIFY2(written.status == 0, written.output.constData());
        QVERIFY2(written.page.error.isEmpty(), qPrintable(written.page.error));
        // Order counts: with both settings given, the mail link comes before the project's.
        QCOMPARE(linksOf(written.page), links);
        QString text;
        // Looks at the body alone, so a phrase in the page's head would not count.
        for (const Element &element : written.page.elements)
            if (element.name == QLatin1String("body"))
                text = simplified(element.text);
        QVERIFY2(text.contains(says), qPrintable(text));
    }

    // What the manual says the About box shows, it shows.
    void theAboutBoxShowsWhatTheManualSays()
    {
        QString promise;
        const Page &menus = m_manual[QStringLiteral("menus.html")];
        for (qsizetype i = 0; i < menus.elements.size(); ++i) {
            const Element &element = menus.elements.at(i);
            if (element.name == QLatin1String("tr") && element.text.contains(QStringLiteral("Help > About Quorvantile")))
                promise = simplified(element.text);
        }
        QVERIFY(!promise.isEmpty());
        // Has to return with the box still open, since nobody is there to close it. The text is
        // copied out before close(), and the box is not touched after that.
        QMessageBox *box = showAboutBox(nullptr);
        const QString shown = box->text();
        box->close();
        // A check applies only if the manual makes the promise, so the box may show more than the
        // manual says.
        if (promise.contains(QStringLiteral("version"), Qt::CaseInsensitive))
            QVERIFY2(shown.contains(buildVersion()), qPrintable(shown));
        // "licen" covers both spellings, licence and license.
        for (const QString &word : {QStringLiteral("licen"), QStringLiteral("copyright"), QStringLiteral("author")})
            if (promise.contains(word, Qt::CaseInsensitive))
                QVERIFY2(shown.contains(word, Qt::CaseInsensitive), qPrintable(promise + QStringLiteral(" | ") + shown));
    }

private:
    // Keyed by file name without the folder, the same form that links between the pages use.
    QHash<QString, Page> m_manual;
    Page m_feedback;
};

// Creates a full application object, which the About box needs as a widget.
QTEST_MAIN(TestManual)
#include "tst_manual.moc"
