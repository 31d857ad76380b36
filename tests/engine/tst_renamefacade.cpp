/*
 * Runs renames and copies on real files in temporary folders, through the C++ engine, the file
 * operations and the C functions, then reads the disk back. A table of names feeds one test, which
 * compares the reported outcome, path and message with what is left in the folder. Other tests
 * cover a folder tree with a link, the release of memory handed out by the C functions, and a
 * change of case on an exFAT volume.
 */
#include "engine/RenameFacade.h"
#include "engine/qv_rename.h"
#include "platform/FileOperations.h"

#include "support/TestVolume.h"

#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestRenameFacade : public QObject
{
    Q_OBJECT

private slots:
    // Outcomes are compared as plain numbers, so a reordered enum fails here: 0 is renamed, 1
    // copied, 2 left under its own name, 3 failed. The number matters because C callers receive it
    // as an int.
    void outcomes_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("destination"); // name, empty when none
        QTest::addColumn<QString>("errorText");
        QTest::newRow("own name") << "Photo.jpg" << false << 2 << "Photo.jpg" << "";
        QTest::newRow("taken name") << "Other.jpg" << false << 0 << "Other 2.jpg" << "";
        QTest::newRow("free name") << "New.jpg" << false << 0 << "New.jpg" << "";
        // A rename to its own name leaves the file alone, but a copy needs a second file, so the
        // same name becomes “Photo 2.jpg”, with the number before the extension.
        QTest::newRow("copy onto itself") << "Photo.jpg" << true << 1 << "Photo 2.jpg" << "";
        QTest::newRow("blank") << "  " << false << 3 << ""
                               << "“Photo.jpg” wasn't renamed: its new name would be blank.";
        QTest::newRow("leading dot") << ".hidden" << false << 3 << ""
                                     << "“Photo.jpg” wasn't renamed: “.hidden” starts with a dot, which would hide the file.";
        // A slash can't be part of a file name, so each one becomes a colon and no subfolder is
        // involved.
        QTest::newRow("slashes") << "a/b/c.jpg" << false << 0 << "a:b:c.jpg" << "";
    }
    void outcomes()
    {
        QFETCH(QString, newName);
        QFETCH(bool, copy);
        QFETCH(int, outcome);
        QFETCH(QString, destination);
        QFETCH(QString, errorText);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Photo.jpg"));
        QVERIFY(writeFile(source, "photo"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("Other.jpg")), "other"));

        const QVRenameResult result = QVRenameEngine::renameItem(source, newName, dir.path(), copy);
        QCOMPARE(int(result.outcome()), outcome);
        // An empty expected name is handled apart because filePath would turn it into the folder's
        // path, not an empty string.
        QCOMPARE(result.destinationPath().value_or(QString()), destination.isEmpty() ? QString() : dir.filePath(destination));
        QCOMPARE(result.error() ? result.error()->text() : QString(), errorText);
        if (!destination.isEmpty())
            QCOMPARE(readFile(dir.filePath(destination)), QByteArray("photo"));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("Other.jpg"))), QByteArray("other"));
        // The source is gone only after a real rename (0). A copy keeps it, and so do outcomes 2
        // and 3.
        QCOMPARE(QFileInfo::exists(source), copy || outcome >= 2);
    }

    void copiesTreesAndLinksWithoutOverwriting()
    {
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("tree"));
        QVERIFY(QDir().mkpath(tree + QStringLiteral("/sub")));
        QVERIFY(writeFile(tree + QStringLiteral("/sub/f.txt"), "f"));
        // The link's text is relative, so a faithful copy of it points into the copied tree and
        // not back into the original. The target check below depends on that.
        QVERIFY(::symlink("sub/f.txt", QFile::encodeName(tree + QStringLiteral("/link")).constData()) == 0);
        const QVRenameResult result = QVRenameEngine::renameItem(tree, QStringLiteral("tree"), dir.path(), true);
        QCOMPARE(result.outcome(), QVRenameOutcome::copied);
        const QString copy = dir.filePath(QStringLiteral("tree 2"));
        QCOMPARE(*result.destinationPath(), copy);
        QCOMPARE(readFile(copy + QStringLiteral("/sub/f.txt")), QByteArray("f"));
        QCOMPARE(QFileInfo(copy + QStringLiteral("/link")).symLinkTarget(), copy + QStringLiteral("/sub/f.txt"));
        QVERIFY(QFileInfo(copy + QStringLiteral("/link")).isSymLink());

        // A folder copied into itself is refused and leaves nothing behind.
        QCOMPARE(FileOperations::system().copyItem(tree, tree + QStringLiteral("/sub/inside")), EINVAL);
        QVERIFY(!QFileInfo::exists(tree + QStringLiteral("/sub/inside")));
        // A copy onto an existing item is refused and leaves that item alone.
        QCOMPARE(FileOperations::system().copyItem(tree + QStringLiteral("/sub/f.txt"), copy + QStringLiteral("/sub/f.txt")), EEXIST);
    }

    void cInterface()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("a.txt")), "a"));
        // Strings returned by these functions belong to the caller and go back through qv_free.
        char *name = qv_sanitized_name("x/y/z");
        QCOMPARE(QByteArray(name), QByteArray("x:y:z"));
        qv_free(name);
        const QByteArray folder = QFile::encodeName(dir.path());
        const QByteArray source = QFile::encodeName(dir.filePath(QStringLiteral("a.txt")));
        char *planned = qv_available_destination("a.txt", folder.constData(), source.constData(), 1);
        QCOMPARE(QByteArray(planned), folder + "/a 2.txt");
        qv_free(planned);

        // A result holds its own strings, released together by qv_rename_result_free. The path is
        // null on failure and the error text is null on success.
        qv_rename_result ok = qv_rename_item(source.constData(), "b.txt", folder.constData(), 0);
        QCOMPARE(ok.outcome, int(QV_RENAMED));
        QCOMPARE(QByteArray(ok.destination_path), folder + "/b.txt");
        QVERIFY(!ok.error_text);
        qv_rename_result_free(&ok);

        // The joined path is a temporary that lives until the end of this statement, long enough
        // for the call to read it.
        qv_rename_result failed = qv_rename_item((folder + "/missing.txt").constData(), "c.txt", folder.constData(), 0);
        QCOMPARE(failed.outcome, int(QV_FAILED));
        QVERIFY(!failed.destination_path);
        QCOMPARE(QString::fromUtf8(failed.error_text), QStringLiteral("“missing.txt” couldn't be renamed because it no longer exists."));
        qv_rename_result_free(&failed);
        QCOMPARE(qvRenameOutcomeFromInt(3), std::optional(QVRenameOutcome::failed));
        QCOMPARE(qvRenameOutcomeFromInt(4), std::nullopt);
    }

    void caseOnlyRenameOnExfat()
    {
        QV_REQUIRE_EXFAT(exfat);
        QTemporaryDir dir(exfat + QStringLiteral("/facade-XXXXXX"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("photo.jpg")), "p"));
        // exFAT ignores case when it looks up a name, so “Photo.jpg” already seems taken, by the
        // file being renamed. The engine must not number it.
        const QVRenameResult result = QVRenameEngine::renameItem(dir.filePath(QStringLiteral("photo.jpg")), QStringLiteral("Photo.jpg"), dir.path(), false);
        QCOMPARE(result.outcome(), QVRenameOutcome::renamed);
        // The folder listing shows the stored spelling. An existence check would accept either
        // case and prove nothing.
        QCOMPARE(*FileOperations::system().folderEntries(dir.path()), QStringList{"Photo.jpg"});
    }
};

QTEST_GUILESS_MAIN(TestRenameFacade)
#include "tst_renamefacade.moc"
