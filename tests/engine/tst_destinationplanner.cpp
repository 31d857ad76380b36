/*
 * Checks how a wanted file name becomes a destination path, using real files in temporary folders;
 * nothing is actually renamed. The tests with a planner object depend on call order: each
 * successful plan reserves its path and moves a per-name number forward, so later expectations
 * build on earlier calls, and names about to be freed are marked before planning. Tests that need
 * no such memory call the free functions, which judge one name or path by itself. Where the number
 * of disk lookups matters, a counting subclass of the file operations is passed to the planner.
 */
#include "engine/DestinationPlanner.h"
#include "engine/UnusableNameError.h"
#include "platform/FileOperations.h"

#include "support/TestVolume.h"

#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace RenameEngine;

// Lets the optional travel through Qt's meta-type system, which the test data columns use; the
// macro has to stand at global scope.
Q_DECLARE_METATYPE(std::optional<RenameEngine::UnusableName>)

namespace {

// The real operations, counting how often each path is looked up.
class CountingOperations : public FileOperations
{
public:
    QHash<QString, int> lookups;
    // Counts before forwarding, so a lookup of a path that doesn't exist is counted too. The first
    // access creates the entry at zero, and the answer still comes from the disk.
    std::optional<ItemInfo> itemInfo(const QString &path) override
    {
        ++lookups[path];
        return FileOperations::itemInfo(path);
    }
};

} // namespace

class TestDestinationPlanner : public QObject
{
    Q_OBJECT

private slots:
    void nameProblem_data()
    {
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("current");
        QTest::addColumn<std::optional<UnusableName>>("problem");
        // A row value must have exactly the column's type, so both the empty optional and the
        // wrapped enum values are built as std::optional; a bare enum value would not match.
        const std::optional<UnusableName> none;
        const auto blank = std::optional(UnusableName::blank);
        QTest::newRow("empty") << "" << "a.txt" << blank;
        QTest::newRow("spaces") << "   " << "a.txt" << blank;
        QTest::newRow("newlines") << "\n\n" << "a.txt" << blank;
        // Names made only of dots count as blank, not hidden, although they start with a dot.
        QTest::newRow("one dot") << "." << "a.txt" << blank;
        QTest::newRow("three dots") << "..." << "a.txt" << blank;
        // The extension doesn't rescue a name whose part before it is only spaces.
        QTest::newRow("spaces before extension") << "  .txt" << "a.txt" << blank;
        // Built from a QChar because a C string literal would end at the NUL and merely repeat the
        // empty row.
        QTest::newRow("only nul") << QString(QChar(u'\0')) << "a.txt" << blank;
        QTest::newRow("plain") << "x.txt" << "a.txt" << none;
        QTest::newRow("slash becomes colon") << "a/b.txt" << "a.txt" << none;
        // Hidden is a problem only when the rename introduces the dot: "env" to ".env" is refused,
        // while the next row starts from a name that already has one.
        QTest::newRow("new leading dot") << ".env" << "env" << std::optional(UnusableName::hidden);
        QTest::newRow("kept leading dot") << ".env" << ".profile" << none;
        // The limit counts UTF-8 bytes, not characters: the euro sign takes 3, so 85 of them make
        // exactly 255, and the extra letter in the next row makes 256.
        QTest::newRow("255 bytes") << QString(85, QChar(u'€')) << "a" << none;
        QTest::newRow("256 bytes") << QString(85, QChar(u'€')) + u'a' << "a" << std::optional(UnusableName::tooLong);
    }
    void nameProblem()
    {
        QFETCH(QString, proposed);
        QFETCH(QString, current);
        QFETCH(std::optional<UnusableName>, problem);
        // The qualification is needed: inside the class the plain name finds this slot, which
        // hides the free function.
        QCOMPARE(RenameEngine::nameProblem(proposed, current), problem);
    }

    void sanitizedAndTexts()
    {
        QCOMPARE(sanitizedName(QStringLiteral("a/b/c")), QStringLiteral("a:b:c"));
        QCOMPARE(sanitizedName(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")), QStringLiteral("ab"));
        // The fields are the current name, the proposed name and the problem. Only the hidden
        // message quotes the proposed name, so it may be empty here.
        const UnusableNameError blank{QStringLiteral("a.txt"), QString(), UnusableName::blank};
        QCOMPARE(blank.text(), QStringLiteral("“a.txt” wasn't renamed: its new name would be blank."));
        const UnusableNameError hidden{QStringLiteral("env"), QStringLiteral(".env"), UnusableName::hidden};
        QCOMPARE(hidden.text(),
                 QStringLiteral("“env” wasn't renamed: “.env” starts with a dot, which would hide the file."));
        const UnusableNameError tooLong{QStringLiteral("a"), QStringLiteral("b"), UnusableName::tooLong};
        QCOMPARE(tooLong.text(),
                 QStringLiteral("“a” wasn't renamed: its new name would be longer than the system allows."));
    }

    void numbersWithoutTestingAgain()
    {
        QTemporaryDir dir;
        const QString d = dir.path();
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
            QVERIFY(writeFile(d + u'/' + QLatin1String(name), name));
        CountingOperations ops;
        DestinationPlanner planner(&ops);
        const auto photo = QStringLiteral("Photo.jpg");
        QCOMPARE(planner.plan(photo, d, d + QStringLiteral("/a.jpg"), false),
                 (PlannedDestination{d + QStringLiteral("/Photo.jpg"), false}));
        // Photo.jpg is not on disk; the reservation made by the previous call is what forces the
        // number.
        QCOMPARE(planner.plan(photo, d, d + QStringLiteral("/b.jpg"), false),
                 (PlannedDestination{d + QStringLiteral("/Photo 2.jpg"), true}));
        QCOMPARE(planner.plan(photo, d, d + QStringLiteral("/c.jpg"), false),
                 (PlannedDestination{d + QStringLiteral("/Photo 3.jpg"), true}));
        // The third plan went straight on to 3. Had it started over from 2, this path would have
        // been looked up twice.
        QCOMPARE(ops.lookups.value(d + QStringLiteral("/Photo 2.jpg")), 1);
        // Numbering is kept per wanted name, so README starts at 2 again, and without an extension
        // the number goes at the very end.
        QCOMPARE(planner.plan(QStringLiteral("README"), d, d + QStringLiteral("/a.jpg"), false).path,
                 d + QStringLiteral("/README"));
        QCOMPARE(planner.plan(QStringLiteral("README"), d, d + QStringLiteral("/b.jpg"), false).path,
                 d + QStringLiteral("/README 2"));
    }

    void keptNameNeedsNoLookup()
    {
        QTemporaryDir dir;
        const QString d = dir.path();
        const QString own = d + QStringLiteral("/a.jpg");
        QVERIFY(writeFile(own, "a"));
        QVERIFY(writeFile(d + QStringLiteral("/b.jpg"), "b"));
        CountingOperations ops;
        DestinationPlanner planner(&ops);
        QCOMPARE(planner.plan(QStringLiteral("a.jpg"), d, own, false), (PlannedDestination{own, false}));
        QVERIFY2(ops.lookups.isEmpty(), qPrintable(QStringList(ops.lookups.keys()).join(u' ')));
        // The kept name is reserved: another item wanting it is numbered, and a copy onto
        // the source still is.
        QCOMPARE(planner.plan(QStringLiteral("a.jpg"), d, d + QStringLiteral("/b.jpg"), false).path,
                 d + QStringLiteral("/a 2.jpg"));
        // The free function knows of no reservations: the number comes from the source file
        // itself, which holds the name because the last argument asks for a copy.
        QCOMPARE(availableDestination(QStringLiteral("a.jpg"), d, own, true).path, d + QStringLiteral("/a 2.jpg"));
    }

    void takenNames()
    {
        QTemporaryDir dir;
        const QString d = dir.path();
        const QString photo = d + QStringLiteral("/Photo.jpg");
        const QString three = d + QStringLiteral("/Photo 3.jpg");
        QVERIFY(writeFile(photo, "p"));
        QVERIFY(writeFile(three, "3"));
        // The target must not exist: a check that follows links would then report the name as
        // free.
        QVERIFY(::symlink("/nonexistent", QFile::encodeName(d + QStringLiteral("/link.txt")).constData()) == 0);

        // Its own path comes back unnumbered; a copy onto itself is numbered.
        QCOMPARE(availableDestination(QStringLiteral("Photo.jpg"), d, photo, false),
                 (PlannedDestination{photo, false}));
        QCOMPARE(availableDestination(QStringLiteral("Photo.jpg"), d, photo, true).path,
                 d + QStringLiteral("/Photo 2.jpg"));
        // The own number 3 is not below the next number 2.
        QCOMPARE(availableDestination(QStringLiteral("Photo.jpg"), d, three, false).path,
                 d + QStringLiteral("/Photo 2.jpg"));
        // A dangling link holds its name.
        QCOMPARE(availableDestination(QStringLiteral("link.txt"), d, photo, false).path,
                 d + QStringLiteral("/link 2.txt"));
    }

    // Planning for x.jpg finds Photo.jpg and Photo 2.jpg taken, gives 3 and leaves 4 as the next
    // number. Photo 2.jpg then keeps its own 2, being below 4, and uses up no number, so y.jpg
    // gets 4.
    void keepsOwnNumberWhenBelowNext()
    {
        QTemporaryDir dir;
        const QString d = dir.path();
        for (const char *name : {"Photo.jpg", "Photo 2.jpg", "x.jpg", "y.jpg"})
            QVERIFY(writeFile(d + u'/' + QLatin1String(name), name));
        DestinationPlanner planner;
        QCOMPARE(planner.plan(QStringLiteral("Photo.jpg"), d, d + QStringLiteral("/x.jpg"), false).path,
                 d + QStringLiteral("/Photo 3.jpg"));
        QCOMPARE(planner.plan(QStringLiteral("Photo.jpg"), d, d + QStringLiteral("/Photo 2.jpg"), false),
                 (PlannedDestination{d + QStringLiteral("/Photo 2.jpg"), true}));
        QCOMPARE(planner.plan(QStringLiteral("Photo.jpg"), d, d + QStringLiteral("/y.jpg"), false).path,
                 d + QStringLiteral("/Photo 4.jpg"));
    }

    void vacatedNamesPlanWithoutNumbers()
    {
        QTemporaryDir dir;
        const QString a = dir.path() + QStringLiteral("/A.jpg");
        const QString b = dir.path() + QStringLiteral("/B.jpg");
        QVERIFY(writeFile(a, "a"));
        QVERIFY(writeFile(b, "b"));
        DestinationPlanner planner;
        // The two files swap names. Both marks must come before the first plan, since both names
        // still exist on disk and an unmarked one would be treated as taken.
        planner.markVacating(a, QStringLiteral("B.jpg"));
        planner.markVacating(b, QStringLiteral("A.jpg"));
        planner.markVacating(b, QStringLiteral("")); // unusable: frees nothing more
        QCOMPARE(planner.vacating().size(), 2);
        DestinationPlanner copy = planner; // a chunk carries its own copy
        QCOMPARE(planner.plan(QStringLiteral("B.jpg"), dir.path(), a, false), (PlannedDestination{b, false}));
        QCOMPARE(planner.plan(QStringLiteral("A.jpg"), dir.path(), b, false), (PlannedDestination{a, false}));
        // The copy was made before the two plans, so their reservations must not show up in it.
        QVERIFY(copy.reserved().isEmpty());
    }

    // A numbered name past 255 bytes is an unusable name, found while planning and reserving
    // nothing, rather than a move that fails later.
    void numberedNameTooLong()
    {
        QTemporaryDir dir;
        // The wanted name fits, at 250 + 4 = 254 bytes, but it is taken, and adding " 2" makes
        // 256, one over the limit of 255.
        const QString stem(250, u's');
        const QString wanted = dir.path() + u'/' + stem + QStringLiteral(".jpg");
        QVERIFY(writeFile(wanted, "w"));
        QVERIFY(writeFile(dir.path() + QStringLiteral("/a.jpg"), "a"));
        DestinationPlanner planner;
        const auto planned = planner.plan(stem + QStringLiteral(".jpg"), dir.path(), dir.path() + QStringLiteral("/a.jpg"), false);
        QCOMPARE(planned.problem, std::optional(UnusableName::tooLong));
        // A failed plan must leave no trace, neither a held path nor an advanced number, or later
        // items would be numbered around a file that never arrives.
        QVERIFY(planner.reserved().isEmpty());
        QVERIFY(planner.nextSuffix().isEmpty());
    }

    void caseOnlyChange_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exfat: the same item") << "exfat" << "Photo.jpg";
        QTest::newRow("local: another file") << "local" << "Photo 2.jpg";
    }
    void caseOnlyChange()
    {
        QFETCH(QString, volume);
        QFETCH(QString, expected);
        QV_VOLUME_BASE(volume, base);
        QTemporaryDir dir(base + QStringLiteral("/planner-XXXXXX"));
        QVERIFY(dir.isValid());
        const QString d = dir.path();
        const QString source = d + QStringLiteral("/photo.jpg");
        QVERIFY(writeFile(source, "p"));
        // Only the local volume can hold both spellings. On exfat this write would open photo.jpg
        // itself and replace its content.
        if (volume == QLatin1String("local"))
            QVERIFY(writeFile(d + QStringLiteral("/Photo.jpg"), "other"));
        DestinationPlanner planner;
        planner.markVacating(source, QStringLiteral("Photo.jpg"));
        // On exfat the new spelling is the same item, so the source gives up no name; on the local
        // volume photo.jpg really becomes free.
        QVERIFY(planner.vacating().isEmpty() == (volume == QLatin1String("exfat")));
        QCOMPARE(planner.plan(QStringLiteral("Photo.jpg"), d, source, false).path, d + u'/' + expected);
        // The folder passed in decides whether case counts, so the same two spellings share a key
        // on exfat and differ on the local volume.
        QCOMPARE(planner.comparisonKey(d + QStringLiteral("/photo.JPG"), d) == planner.comparisonKey(d + QStringLiteral("/Photo.jpg"), d),
                 volume == QLatin1String("exfat"));
    }

    // NFC and NFD spellings are separate files on Linux volumes: keys keep them apart.
    void keysKeepNormalisationForms()
    {
        // Both spell é: one as a single code point, the other as e followed by a combining accent.
        const QString nfc = QStringLiteral("/x/\u00e9.txt");
        const QString nfd = QStringLiteral("/x/e\u0301.txt");
        QVERIFY(comparisonKey(nfc, true) != comparisonKey(nfd, true));
        QVERIFY(comparisonKey(nfc, false) != comparisonKey(nfd, false));
        // The key also cleans the path: "." is dropped, "A/.." cancels out, and ignoring case
        // lowers B.TXT to b.txt.
        QCOMPARE(comparisonKey(QStringLiteral("/x/./A/../B.TXT"), false), QStringLiteral("/x/b.txt"));
    }
};

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestDestinationPlanner)
#include "tst_destinationplanner.moc"
