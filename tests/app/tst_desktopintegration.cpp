/*
 * Checks how Quorvantile hooks into a desktop: its desktop entries, the actions it adds to Thunar
 * and Nautilus, and what an installation leaves on disk. Outside tools run through run(), which
 * folds exit status and output into one Run, while readAll() and write() move whole files as bytes
 * so that comparisons are exact. The merging of Thunar's actions is tried first on byte arrays
 * alone, then on real folders, including a shared one and a full disk. Tests that write files do
 * so below a QTemporaryDir of their own, so they share no state and leave the user's real settings
 * alone.
 */
#include "app/FileManagerActions.h"
#include "support/SharedFolder.h"
#include "support/SmallVolume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// QV_SOURCE_DIR has to expand to a string literal, as the preprocessor joins it with the path
// here. The entries come from the source tree, so these checks need no installation.
const QString desktopFolder = QStringLiteral(QV_SOURCE_DIR "/data/desktop");

// What a finished program left behind, as run() returns it.
struct Run
{
    // Stays -1 when the program did not start, crashed or ran out of time, so comparing with 0
    // covers those cases too.
    int status = -1;
    QByteArray output;
};

// Runs a program to its end and waits for it. An empty environment means the caller's own is
// inherited; a filled one replaces it completely, so it must bring its own PATH if the program
// needs one.
Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    // Error messages land in the same output, so a failing check can print them, and a check for
    // silence covers both channels.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    // Waits up to 120000 ms, that is two minutes. The exit code has a meaning after a normal exit,
    // hence the second condition.
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    result.output = process.readAll();
    return result;
}

// A file that can't be opened reads as empty, the same as an empty file. Comparisons with known
// content therefore fail for a missing file without a check of their own.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &content)
{
    // Opening a file for writing creates the file but not its folders, so a path such as
    // config/Thunar/uca.xml needs them made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A foreign action that must survive merging byte for byte. It holds what a careless rewrite of
// the XML would alter: tabs, an entity, empty elements and the two bytes C3 A9, which are one
// character in UTF-8.
const QByteArray otherAction = "<action>\n"
                               "\t<icon>utilities-terminal</icon>\n"
                               "\t<name>Open Terminal Here</name>\n"
                               "\t<unique-id>1575817823893960-1</unique-id>\n"
                               "\t<command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
                               "\t<description>Caf\xC3\xA9 &amp; more</description>\n"
                               "\t<patterns>*</patterns>\n"
                               "\t<startup-notify/>\n"
                               "\t<directories/>\n"
                               "</action>";

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row.
class TestDesktopIntegration : public QObject
{
    Q_OBJECT

private slots:
    void desktopEntriesAreValid_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("application") << "quorvantile.desktop";
        QTest::newRow("service menu") << "quorvantile-servicemenu.desktop";
    }

    void desktopEntriesAreValid()
    {
        QFETCH(QString, file);
        if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
            QSKIP("desktop-file-validate is missing: run scripts/install-deps");
        // Exit status 0 is not enough: the validator must also print nothing, so a mere warning
        // fails the row and is shown as the message.
        const Run result = run(QStringLiteral("desktop-file-validate"), {desktopFolder + u'/' + file});
        QVERIFY2(result.status == 0 && result.output.isEmpty(), result.output.constData());
    }

    // Installing Quorvantile makes it the program that opens nothing: not unknown files
    // (it once claimed application/octet-stream, which made it their opener in a clean
    // profile), not pictures, text, PDFs, music or folders. Files go to it through the
    // file managers' own actions and "Open With Other Application".
    void itOpensNoKindOfFile_data()
    {
        QTest::addColumn<QString>("type");
        for (const char *type : {"application/octet-stream", "image/jpeg", "text/plain", "application/pdf", "audio/mpeg",
                                 "inode/directory"})
            QTest::newRow(type) << QString::fromLatin1(type);
    }

    void itOpensNoKindOfFile()
    {
        QFETCH(QString, type);
        // Both tools are needed, one to build the cache and one to query it. Without them the row
        // is skipped, not failed.
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty())
            QSKIP("xdg-utils or desktop-file-utils are missing: run scripts/install-deps");
        QTemporaryDir home;
        // This folder must be "applications" below the XDG_DATA_HOME set further down, since that
        // is where the query looks for entries.
        const QString applications = home.filePath(QStringLiteral("data/applications"));
        QDir().mkpath(applications);
        QVERIFY(QFile::copy(desktopFolder + QStringLiteral("/quorvantile.desktop"),
                            applications + QStringLiteral("/quorvantile.desktop")));
        // Has to run after the copy, because it builds the type cache from the entries it finds in
        // the folder.
        QCOMPARE(run(QStringLiteral("update-desktop-database"), {applications}).status, 0);

        // Starts empty, so nothing from the session that runs the test, such as its desktop or its
        // default programs, can sway the answer.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        // Nothing creates this folder, so entries installed system-wide stay out of the query.
        env.insert(QStringLiteral("XDG_DATA_DIRS"), home.filePath(QStringLiteral("none")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        const Run opener = run(QStringLiteral("xdg-mime"), {"query", "default", type}, env);
        // Having no default at all is a good answer, so the output is searched for our name and
        // the exit status is not compared.
        QVERIFY2(!opener.output.contains("quorvantile"), opener.output.constData());
        QVERIFY(!readAll(applications + QStringLiteral("/mimeinfo.cache")).contains("quorvantile"));
    }

    // Every launcher of ours puts its files after "--", so that no name is read as an
    // option.
    void launchersEndTheOptions()
    {
        // The line breaks on both sides pin the whole line: a further argument or a missing "--"
        // would no longer match.
        QVERIFY(readAll(desktopFolder + QStringLiteral("/quorvantile.desktop")).contains("\nExec=quorvantile -- %F\n"));
        const QByteArray serviceMenu = readAll(desktopFolder + QStringLiteral("/quorvantile-servicemenu.desktop"));
        // The service menu holds two actions, and both must end their options this way.
        QCOMPARE(serviceMenu.count("Exec=quorvantile --service -- %F\n"), 2);
        // The quotes around $@ keep a name with spaces as one argument.
        QVERIFY(FileManagerActions::nautilusScript().contains("exec quorvantile --service -- \"$@\"\n"));
        QVERIFY(FileManagerActions::thunarAction().contains("<command>quorvantile --service -- %F</command>"));
    }

    // Thunar's actions file gets our action and keeps everything else as it was; a second
    // run changes nothing. A file that is not Thunar's actions is left alone.
    void theThunarActionIsMerged_data()
    {
        QTest::addColumn<QByteArray>("before");
        // Rows compare whole files, so line breaks and the place of our action among the others
        // count as well.
        QTest::addColumn<QByteArray>("after"); // "<ours>" stands for our action; empty: refused
        const QByteArray header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        QTest::newRow("no file") << QByteArray() << header + "<actions>\n<ours>\n</actions>\n";
        QTest::newRow("other actions kept")
            << header + "<actions>\n" + otherAction + "\n</actions>\n"
            << header + "<actions>\n" + otherAction + "\n<ours>\n</actions>\n";
        // The old entry shares our unique-id but has another name. Ours must take its position,
        // ahead of the other action, and not be added at the end as a second one.
        QTest::newRow("ours replaced in place")
            << header + "<actions>\n<action><unique-id>quorvantile-rename</unique-id><name>Old</name></action>\n" +
                   otherAction + "\n</actions>\n"
            << header + "<actions>\n<ours>\n" + otherAction + "\n</actions>\n";
        // The self-closing element has to be opened up to take the action.
        QTest::newRow("empty actions") << header + "<actions/>\n" << header + "<actions>\n<ours>\n</actions>\n";
        // Three refusals follow: elements left unclosed, well-formed XML with another root
        // element, and a byte E9 followed by "<", which is not a valid UTF-8 sequence.
        QTest::newRow("not XML") << QByteArray("<actions><action>") << QByteArray();
        QTest::newRow("another file") << header + "<menu/>\n" << QByteArray();
        QTest::newRow("not UTF-8") << QByteArray("<actions><action><name>caf\xE9</name></action></actions>")
                                   << QByteArray();
    }

    void theThunarActionIsMerged()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const FileManagerActions::Merge merge = FileManagerActions::mergeThunarAction(before);
        // For a refused input the error alone is checked; content and changed are not looked at.
        if (after.isEmpty()) {
            QVERIFY(!merge.error.isEmpty());
            return;
        }
        QVERIFY2(merge.error.isEmpty(), qPrintable(merge.error));
        // The placeholder is filled from thunarAction() itself, so the table holds when the
        // action's text changes.
        QCOMPARE(merge.content, QByteArray(after).replace("<ours>", FileManagerActions::thunarAction()));
        // Holds for each accepted row, as none of them starts out with our current action in
        // place.
        QVERIFY(merge.changed);
        // Feeding the result back in must find our action up to date. Otherwise each installation
        // would rewrite the file.
        const FileManagerActions::Merge again = FileManagerActions::mergeThunarAction(merge.content);
        QVERIFY(!again.changed);
        QCOMPARE(again.content, merge.content);
    }

    // The per-user pieces in the user's folders: a backup of a changed uca.xml, nothing
    // rewritten the second time, a refused file left untouched.
    void perUserPiecesAreInstalled()
    {
        QTemporaryDir home;
        const QString config = home.filePath(QStringLiteral("config"));
        const QString uca = config + QStringLiteral("/Thunar/uca.xml");
        const QByteArray original = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n" + otherAction + "\n</actions>\n";
        write(uca, original);
        // An empty string means success; anything else is the error text.
        QVERIFY(FileManagerActions::installThunarAction(config).isEmpty());
        QVERIFY(readAll(uca).contains(FileManagerActions::thunarAction()));
        QVERIFY(readAll(uca).contains(otherAction));
        QCOMPARE(readAll(uca + QStringLiteral(".bak")), original);
        const QDateTime written = QFileInfo(uca).lastModified();
        // Removing the first backup makes a second one visible: if the next run wrote a backup
        // again, the file would be back.
        QFile::remove(uca + QStringLiteral(".bak"));
        QVERIFY(FileManagerActions::installThunarAction(config).isEmpty());
        QVERIFY(!QFileInfo::exists(uca + QStringLiteral(".bak")));
        QCOMPARE(QFileInfo(uca).lastModified(), written);

        // Replaces the merged file with one whose root is not Thunar's, which the installation
        // must refuse without touching it.
        write(uca, "<menu/>");
        QVERIFY(!FileManagerActions::installThunarAction(config).isEmpty());
        QCOMPARE(readAll(uca), QByteArray("<menu/>"));

        const QString data = home.filePath(QStringLiteral("data"));
        QVERIFY(FileManagerActions::installNautilusScript(data).isEmpty());
        const QFileInfo script(data + QStringLiteral("/nautilus/scripts/Rename with Quorvantile"));
        // Nautilus offers scripts that are executable, so the right content alone would not do.
        QVERIFY(script.isFile() && script.isExecutable());
        QCOMPARE(readAll(script.filePath()), FileManagerActions::nautilusScript());
    }

    // Folders set to a shared one (/tmp), where another user made the name of Thunar's
    // actions or of the Nautilus script a link to a file of the user's: nothing is read into
    // a backup or written through the link, and the error says why.
    void anotherUsersLinkIsNotWrittenThrough_data()
    {
        QTest::addColumn<bool>("thunar");
        QTest::addColumn<bool>("targetExists");
        // With the target in place, its content could leak into a backup or be overwritten; with a
        // dangling link, writing through it would create the target. The rows cover both dangers.
        QTest::newRow("Thunar's actions, a link to an actions file") << true << true;
        QTest::newRow("Thunar's actions, a link to a file not there yet") << true << false;
        QTest::newRow("the Nautilus script") << false << true;
    }
    void anotherUsersLinkIsNotWrittenThrough()
    {
        QFETCH(bool, thunar);
        QFETCH(bool, targetExists);
        // Giving a link to another user takes root, so an ordinary run skips these rows.
        if (!SharedFolder::canActAsOthers())
            QSKIP("making another user's link needs root");
        QTemporaryDir home;
        const QString target = home.filePath(QStringLiteral("mine.xml"));
        const QByteArray original = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n" + otherAction + "\n</actions>\n";
        if (targetExists)
            write(target, original);
        const QString base = home.filePath(QStringLiteral("base"));
        const QString shared = base + (thunar ? QStringLiteral("/Thunar") : QStringLiteral("/nautilus/scripts"));
        // Makes the parent alone; the last folder is left to makeFolder(), which gives it its
        // special mode.
        QVERIFY(QDir().mkpath(QFileInfo(shared).absolutePath()));
        // Octal 1777 is the mode of /tmp: everyone may write, and the sticky bit keeps users from
        // removing each other's files.
        QVERIFY(SharedFolder::makeFolder(shared, 01777));
        const QString name = thunar ? QStringLiteral("uca.xml") : QStringLiteral("Rename with Quorvantile");
        QVERIFY(SharedFolder::makeLink(target, shared + u'/' + name, SharedFolder::otherUser));

        const QString error = thunar ? FileManagerActions::installThunarAction(base)
                                     : FileManagerActions::installNautilusScript(base);
        // The end of the message is compared, so the wording before the quoted name is free to
        // vary.
        QVERIFY2(error.endsWith(QStringLiteral("\u201C") + name + QStringLiteral("\u201D is a link made by another user")),
                 qPrintable(error));
        // A target that was missing must still be missing, and one that existed must still be
        // there with its old content.
        QCOMPARE(QFileInfo::exists(target), targetExists);
        if (targetExists)
            QCOMPARE(readAll(target), original);
        // The link must be the sole entry left, with no backup or temporary file beside it.
        // QDir::System is needed because Qt lists a broken link as a system entry.
        QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{name});
    }

    // A disk that fills up while Thunar's actions are merged: the error is told and the
    // user's actions file stays as it was.
    void aFullDiskKeepsThunarsActions()
    {
        QTemporaryDir home;
        // The small volume serves as the configuration folder, so the merge has to write on the
        // disk that fills up.
        QV_SMALL_VOLUME(volume, home.filePath(QStringLiteral("config")));
        const QString uca = volume.filePath(QStringLiteral("Thunar/uca.xml"));
        const QByteArray original = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n" + otherAction + "\n</actions>\n";
        write(uca, original);
        // Comes after the actions file is written, which still needs space, and before the merge,
        // which must find none.
        QVERIFY(volume.fill());
        const QString error = FileManagerActions::installThunarAction(volume.path());
        QVERIFY2(error.endsWith(QStringLiteral("No space left on device")), qPrintable(error));
        QCOMPARE(readAll(uca), original);
    }

    // `cmake --install` puts the entry, the icon, the service menu and the pages in place.
    void installationPutsTheDesktopPiecesInPlace()
    {
        QTemporaryDir prefix;
        // Installs from the existing build folder into a temporary prefix, so the system's own
        // folders are not involved.
        const Run install = run(QStringLiteral(QV_CMAKE_COMMAND),
                                {"--install", QStringLiteral(QV_BUILD_DIR), "--prefix", prefix.path()});
        QVERIFY2(install.status == 0, install.output.constData());
        const QString share = prefix.filePath(QStringLiteral("share"));
        QVERIFY(QFileInfo(prefix.filePath(QStringLiteral("bin/quorvantile"))).isExecutable());
        QCOMPARE(readAll(share + QStringLiteral("/applications/quorvantile.desktop")),
                 readAll(desktopFolder + QStringLiteral("/quorvantile.desktop")));
        QVERIFY(QFileInfo::exists(share + QStringLiteral("/icons/hicolor/scalable/apps/quorvantile.svg")));
        // The service menu is installed under a shorter name than in the source tree, hence the
        // two different names compared below.
        const QFileInfo serviceMenu(share + QStringLiteral("/kio/servicemenus/quorvantile.desktop"));
        QVERIFY(serviceMenu.isExecutable());
        QCOMPARE(readAll(serviceMenu.filePath()), readAll(desktopFolder + QStringLiteral("/quorvantile-servicemenu.desktop")));
        QVERIFY(QFileInfo::exists(share + QStringLiteral("/quorvantile/Manual/index.html")));
        QVERIFY(QFileInfo::exists(share + QStringLiteral("/quorvantile/MoreApps/Feedback.html")));
        // The page must be there in its finished form, without the template it is named after.
        QVERIFY(!QFileInfo::exists(share + QStringLiteral("/quorvantile/MoreApps/Feedback.html.in")));
    }
};

// No test here opens a window, so a main without a GUI application is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestDesktopIntegration)
#include "tst_desktopintegration.moc"
