/*
 * Pins down how PathText splits, joins and cleans paths, working on text alone: the paths named
 * here need not exist. Tables feed the splitting, standardizing and folder-membership checks,
 * while joining is checked directly. The functions have to agree on the edge cases, namely the
 * root, doubled or trailing slashes, names that start with a dot and names that end in one.
 */
#include "platform/PathText.h"

#include <QTest>

class TestPathText : public QObject
{
    Q_OBJECT

private slots:
    void components_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("withoutExtension");
        // A leading dot starts a hidden name and no extension, so nothing is cut off; in
        // ".env.txt" only the second dot counts.
        QTest::newRow("hidden file") << ".env" << ".env" << "" << "" << ".env";
        // The extension is empty, yet removing it still takes the dot away: "a." becomes "a".
        QTest::newRow("trailing dot") << "a." << "a." << "" << "" << "a";
        QTest::newRow("two dots") << "a.b.txt" << "a.b.txt" << "" << "txt" << "a.b";
        // The root is its own last component and its own parent, so a loop that climbs to parents
        // must stop when the path no longer changes.
        QTest::newRow("root") << "/" << "/" << "/" << "" << "/";
        // Slashes are tidied even when there is no extension to remove: "a//b/" gives "a/b".
        QTest::newRow("doubled and trailing slash") << "a//b/" << "b" << "a" << "" << "a/b";
        QTest::newRow("absolute") << "/Users/x/IMG.JPG" << "IMG.JPG" << "/Users/x" << "JPG" << "/Users/x/IMG";
        QTest::newRow("dot in folder only") << "/a.b/c" << "c" << "/a.b" << "" << "/a.b/c";
        QTest::newRow("top level") << "/a" << "a" << "/" << "" << "/a";
        QTest::newRow("hidden with extension") << ".env.txt" << ".env.txt" << "" << "txt" << ".env";
        QTest::newRow("empty") << "" << "" << "" << "" << "";
    }
    void components()
    {
        QFETCH(QString, path);
        QFETCH(QString, last);
        QCOMPARE(PathText::lastPathComponent(path), last);
        QFETCH(QString, parent);
        QCOMPARE(PathText::deletingLastPathComponent(path), parent);
        QFETCH(QString, extension);
        QCOMPARE(PathText::pathExtension(path), extension);
        QFETCH(QString, withoutExtension);
        QCOMPARE(PathText::deletingPathExtension(path), withoutExtension);
    }

    void standardizing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dot and dotdot") << "x/./y/../z" << "x/z";
        // Step by step: the empty part and "." are dropped, ".." takes "c" away again, and the
        // trailing slash goes, which leaves "/a/b/d".
        QTest::newRow("absolute") << "/a//b/./c/../d/" << "/a/b/d";
        QTest::newRow("above root") << "/../a" << "/a";
        QTest::newRow("root") << "/" << "/";
        // A relative path has no known parent to cancel "..", so it stays, whereas at the root it
        // is dropped.
        QTest::newRow("relative above") << "../a" << "../a";
    }
    void standardizing()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(PathText::standardizing(path), expected);
    }

    void nameDirectlyIn_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name"); // null: not plainly in the folder
        QTest::newRow("plain") << "/a/b.txt" << "/a" << "b.txt";
        // The root already ends in a slash; adding another before comparing would look for "//"
        // and miss "/b".
        QTest::newRow("in the root") << "/b" << "/" << "b";
        QTest::newRow("deeper") << "/a/c/b" << "/a" << QString();
        // A bare prefix test would accept this one, since "/ab/c" starts with "/a"; the match has
        // to end at a separator.
        QTest::newRow("other folder, same start") << "/ab/c" << "/a" << QString();
        QTest::newRow("doubled slash") << "/a//b" << "/a" << QString();
        QTest::newRow("trailing slash") << "/a/b/" << "/a" << QString();
        QTest::newRow("no folder") << "b" << "" << QString();
    }
    void nameDirectlyIn()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        const auto found = PathText::nameDirectlyIn(path, folder);
        // A null name in the table stands for no result, which is why isNull is tested and not
        // isEmpty.
        QCOMPARE(found.has_value(), !name.isNull());
        if (found)
            QCOMPARE(found->toString(), name);
    }

    void appending()
    {
        QCOMPARE(PathText::appendingPathComponent("/", "b"), QStringLiteral("/b"));
        QCOMPARE(PathText::appendingPathComponent("a/", "b"), QStringLiteral("a/b"));
        // An empty folder adds no slash, otherwise the relative name "b" would turn into the
        // absolute "/b".
        QCOMPARE(PathText::appendingPathComponent("", "b"), QStringLiteral("b"));
        QCOMPARE(PathText::appendingPathExtension("a", "txt"), QStringLiteral("a.txt"));
        QCOMPARE(PathText::appendingPathExtension("a", ""), QStringLiteral("a"));
        // True although pathExtension gives an empty text for the same name: this function tells a
        // final dot from no extension.
        QVERIFY(PathText::hasPathExtension("a."));
        QVERIFY(!PathText::hasPathExtension(".env"));
    }
};

QTEST_APPLESS_MAIN(TestPathText)
#include "tst_pathtext.moc"
