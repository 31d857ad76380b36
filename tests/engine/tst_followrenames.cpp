/*
 * Checks how a list of moves is carried over to paths and file items recorded before the moves
 * ran. Moves apply in list order, so the result of one is matched against the next, and moving a
 * folder takes along what lies below it. One table-driven slot compares plain paths; the others go
 * through QuickLook and through whole items, where more than the path changes.
 */
#include "engine/FollowRenames.h"
#include "platform/NativePath.h"

#include <QTest>

using RenameEngine::Move;
using RenameEngine::MoveList;

class TestFollowRenames : public QObject
{
    Q_OBJECT

private slots:
    void pathsAfterRenames_data()
    {
        QTest::addColumn<MoveList>("moves");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("through a temporary name")
            << MoveList{{"/x/a", "/x/t"}, {"/x/t", "/x/b"}} << QStringList{"/x/a"} << QStringList{"/x/b"};
        // The second move takes /x/b to /x/a after the move away from /x/a has been passed, so
        // that path stops there instead of going on to /x/t.
        QTest::newRow("swap through a temporary name")
            << MoveList{{"/x/a", "/x/t"}, {"/x/b", "/x/a"}, {"/x/t", "/x/b"}} << QStringList{"/x/a", "/x/b"}
            << QStringList{"/x/b", "/x/a"};
        QTest::newRow("inside a renamed folder")
            << MoveList{{"/x/old", "/x/new"}} << QStringList{"/x/old/f.txt", "/x/old"}
            << QStringList{"/x/new/f.txt", "/x/new"};
        QTest::newRow("renamed, then its folder")
            << MoveList{{"/x/old/f.txt", "/x/old/g.txt"}, {"/x/old", "/x/new"}} << QStringList{"/x/old/f.txt"}
            << QStringList{"/x/new/g.txt"};
        // After the first move the path is /x/new/f.txt, so the second move, which still names
        // /x/old/f.txt, no longer matches it.
        QTest::newRow("folder moved before the file is not taken back")
            << MoveList{{"/x/old", "/x/new"}, {"/x/old/f.txt", "/x/old/g.txt"}} << QStringList{"/x/old/f.txt"}
            << QStringList{"/x/new/f.txt"};
        QTest::newRow("ancestors end at a slash")
            << MoveList{{"/x/a", "/x/b"}} << QStringList{"/x/ab/f.txt", "/x/a"} << QStringList{"/x/ab/f.txt", "/x/b"};
        QTest::newRow("exact text: case and normalisation count")
            << MoveList{{"/x/A", "/x/B"}, {"/x/\u00e9", "/x/C"}} << QStringList{"/x/a", "/x/e\u0301"}
            << QStringList{"/x/a", "/x/e\u0301"};
        // Both ends of a move are normalised: /x/./a matches /x/a, and /x/y/../b becomes /x/b.
        QTest::newRow("dot components in moves") << MoveList{{"/x/./a", "/x/y/../b"}} << QStringList{"/x/a"}
                                                 << QStringList{"/x/b"};
        QTest::newRow("no moves") << MoveList{} << QStringList{"/x/./a"} << QStringList{"/x/./a"};
    }
    void pathsAfterRenames()
    {
        QFETCH(MoveList, moves);
        QFETCH(QStringList, paths);
        QFETCH(QStringList, expected);
        QCOMPARE(RenamePreview::pathsAfterRenames(paths, moves), expected);
    }

    void quickLookFollows()
    {
        const MoveList moves{{"/x/a", "/x/b"}};
        // The first path matches once its dot component is resolved, while a path that no move
        // touches comes back as written, double slash included.
        QCOMPARE(QuickLook::followRenames({"/x/./a", "/x//c", "/y/a"}, moves),
                 (QStringList{"/x/b", "/x//c", "/y/a"}));
        QCOMPARE(QuickLook::followRenames({}, moves), QStringList{});
        // Resolving dot components also drops the trailing slash; without any, the text stays as
        // it is.
        QCOMPARE(RenamePreview::normalizedPath(QStringLiteral("/x/../y/")), QStringLiteral("/y"));
        QCOMPARE(RenamePreview::normalizedPath(QStringLiteral("/x//y/")), QStringLiteral("/x//y/"));
    }

    void itemsAfterRenames()
    {
        // Takes bytes rather than a QString because the \xe9 name below is not valid UTF-8 and
        // would not survive the conversion.
        auto item = [](const QByteArray &path, bool folder = false) {
            return FileItem(QUuid::createUuid(), NativePath::toUrl(path), std::nullopt, std::nullopt, std::nullopt,
                            FileItem::distantPast(), folder, false);
        };
        FileItem renamed = item("/x/a.jpg");
        renamed.manualName = QStringLiteral("typed");
        renamed.aiName = QStringLiteral("beach");
        renamed.imageProperties = ImageProperties{};
        const FileItem untouched = item("/x/c.jpg");
        FileItem inFolder = item("/x/dir/d.txt");
        inFolder.setStatusPending(); // dates not read yet: read at the new place when needed
        // A name in another encoding inside a folder that moves keeps its exact bytes.
        const FileItem undecodableRaw = item(QByteArray("/x/dir/caf\xe9.txt"));
        const MoveList moves{{"/x/a.jpg", "/x/a (renaming 1A2B).jpg"}, {"/x/a (renaming 1A2B).jpg", "/x/b.jpg"},
                             {"/x/dir", "/x/folder"}};

        const QList<FileItem> after =
            RenamePreview::itemsAfterRenames({renamed, untouched, inFolder, undecodableRaw}, moves);
        QCOMPARE(after.size(), 4);
        QCOMPARE(after[0].id, renamed.id);
        QCOMPARE(after[0].path(), QStringLiteral("/x/b.jpg"));
        QCOMPARE(after[0].originalName, QStringLiteral("b.jpg"));
        QCOMPARE(after[0].currentName, QStringLiteral("b.jpg"));
        QCOMPARE(after[0].aiName, std::optional<QString>(QStringLiteral("beach")));
        QVERIFY(after[0].imageProperties.has_value());
        // A move drops the typed name but keeps the id, the AI name and the image properties.
        QVERIFY(!after[0].manualName.has_value());
        QVERIFY(after[1] == untouched);
        QCOMPARE(after[2].path(), QStringLiteral("/x/folder/d.txt"));
        QVERIFY(!after[2].isStatusLoaded());
        QVERIFY(after[0].isStatusLoaded());
        QVERIFY(undecodableRaw.hasUndecodablePath());
        QCOMPARE(after[3].nativePath(), QByteArray("/x/folder/caf\xe9.txt"));
        QVERIFY(after[3].hasUndecodablePath());

        // With no moves the typed name stays.
        QCOMPARE(RenamePreview::itemsAfterRenames({renamed}, {}).first().manualName, renamed.manualName);
    }
};

// Runs without a GUI application; the moc include below is needed because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(TestFollowRenames)
#include "tst_followrenames.moc"
