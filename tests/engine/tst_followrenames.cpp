#include "engine/FollowRenames.h"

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
        QTest::newRow("swap through a temporary name")
            << MoveList{{"/x/a", "/x/t"}, {"/x/b", "/x/a"}, {"/x/t", "/x/b"}} << QStringList{"/x/a", "/x/b"}
            << QStringList{"/x/b", "/x/a"};
        QTest::newRow("inside a renamed folder")
            << MoveList{{"/x/old", "/x/new"}} << QStringList{"/x/old/f.txt", "/x/old"}
            << QStringList{"/x/new/f.txt", "/x/new"};
        QTest::newRow("renamed, then its folder")
            << MoveList{{"/x/old/f.txt", "/x/old/g.txt"}, {"/x/old", "/x/new"}} << QStringList{"/x/old/f.txt"}
            << QStringList{"/x/new/g.txt"};
        QTest::newRow("folder moved before the file is not taken back")
            << MoveList{{"/x/old", "/x/new"}, {"/x/old/f.txt", "/x/old/g.txt"}} << QStringList{"/x/old/f.txt"}
            << QStringList{"/x/new/f.txt"};
        QTest::newRow("ancestors end at a slash")
            << MoveList{{"/x/a", "/x/b"}} << QStringList{"/x/ab/f.txt", "/x/a"} << QStringList{"/x/ab/f.txt", "/x/b"};
        QTest::newRow("exact text: case and normalisation count")
            << MoveList{{"/x/A", "/x/B"}, {"/x/\u00e9", "/x/C"}} << QStringList{"/x/a", "/x/e\u0301"}
            << QStringList{"/x/a", "/x/e\u0301"};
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
        QCOMPARE(QuickLook::followRenames({"/x/./a", "/x//c", "/y/a"}, moves),
                 (QStringList{"/x/b", "/x//c", "/y/a"}));
        QCOMPARE(QuickLook::followRenames({}, moves), QStringList{});
        QCOMPARE(RenamePreview::normalizedPath(QStringLiteral("/x/../y/")), QStringLiteral("/y"));
        QCOMPARE(RenamePreview::normalizedPath(QStringLiteral("/x//y/")), QStringLiteral("/x//y/"));
    }
};

QTEST_GUILESS_MAIN(TestFollowRenames)
#include "tst_followrenames.moc"
