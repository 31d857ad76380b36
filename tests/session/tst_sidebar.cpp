#include "ControllerFixtures.h"
#include "support/SessionTestEnvironment.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

class TestSidebar : public QObject
{
    Q_OBJECT

    // Top level: F1, r1, F2, r2; F1 holds a, b, c.
    static std::unique_ptr<RenamePreviewViewModel> makeTree(const SessionTestEnvironment &t)
    {
        auto model = std::make_unique<RenamePreviewViewModel>(renamersNamed({"r1", "r2", "a", "b", "c"}), t.env());
        const QString f1 = model->newFolder("F1");
        for (const QString id : {"a", "b", "c"})
            model->moveRenamer(id, f1);
        model->moveRenamer("r1", std::nullopt);
        const QString f2 = model->newFolder("F2");
        model->moveRenamer("r2", std::nullopt);
        model->moveRenamer(f2, std::nullopt); // a folder id is no renamer: nothing happens
        return model;
    }

private slots:
    void treeAndItems()
    {
        SessionTestEnvironment t;
        auto model = makeTree(t);
        QCOMPARE(layoutText(model->layout()), QStringLiteral("F1[a,b,c] r1 F2[] r2"));

        const auto items = model->sidebarItems();
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[2].kind, RenamePreviewViewModel::SidebarItem::Kind::folder);
        QCOMPARE(items[2].id(), QStringLiteral("folder:") + items[2].folderID);
        QVERIFY(items[2].renamers.isEmpty());
        QCOMPARE(items[0].renamers.size(), 3);
        QCOMPARE(items[1].id(), QStringLiteral("r1"));

        const QString f1 = items[0].folderID;
        QCOMPARE(model->sidebarFolders(),
                 (QList<RenamePreviewViewModel::FolderRef>{{f1, "F1"}, {items[2].folderID, "F2"}}));
        QCOMPARE(model->folderOfRenamer("b"), std::optional<QString>(f1));
        QCOMPARE(model->folderOfRenamer("r2"), std::nullopt);
        QCOMPARE(model->renamerPlacement("c"), (RenamePreviewViewModel::Placement{f1, 2}));
        QCOMPARE(model->renamerPlacement("r2"), (RenamePreviewViewModel::Placement{std::nullopt, 3}));
        QCOMPARE(model->renamerPlacement("zz"), std::nullopt);
        QCOMPARE(model->folderRenamerIDs("nope"), QStringList());
        QCOMPARE(model->folderName("nope"), QString());
    }

    void moveRenamer_data()
    {
        QTest::addColumn<QString>("renamer");
        QTest::addColumn<bool>("intoF1");
        QTest::addColumn<qsizetype>("index"); // -1: no index
        QTest::addColumn<QString>("expected");
        QTest::newRow("down one in folder") << "a" << true << qsizetype(2) << "F1[b,a,c] r1 F2[] r2";
        QTest::newRow("to folder end by index") << "a" << true << qsizetype(3) << "F1[b,c,a] r1 F2[] r2";
        QTest::newRow("up to folder start") << "c" << true << qsizetype(0) << "F1[c,a,b] r1 F2[] r2";
        QTest::newRow("no index goes last") << "a" << true << qsizetype(-1) << "F1[b,c,a] r1 F2[] r2";
        QTest::newRow("index beyond end clamps") << "a" << true << qsizetype(99) << "F1[b,c,a] r1 F2[] r2";
        QTest::newRow("folder to top level, no adjustment") << "b" << false << qsizetype(1) << "F1[a,c] b r1 F2[] r2";
        QTest::newRow("top level downwards") << "r1" << false << qsizetype(4) << "F1[a,b,c] F2[] r2 r1";
        QTest::newRow("top level into folder") << "r2" << true << qsizetype(1) << "F1[a,r2,b,c] r1 F2[]";
    }

    void moveRenamer()
    {
        QFETCH(QString, renamer);
        QFETCH(bool, intoF1);
        QFETCH(qsizetype, index);
        QFETCH(QString, expected);
        SessionTestEnvironment t;
        auto model = makeTree(t);
        const QString f1 = model->sidebarFolders().first().id;
        model->moveRenamer(renamer, intoF1 ? std::optional<QString>(f1) : std::nullopt,
                           index < 0 ? std::nullopt : std::optional<qsizetype>(index));
        QCOMPARE(layoutText(model->layout()), expected);
    }

    // A destination folder that does not exist leaves the renamer where it was.
    void moveRenamerToUnknownFolderChangesNothing()
    {
        SessionTestEnvironment t;
        auto model = makeTree(t);
        QSignalSpy layoutSpy(model.get(), &RenamePreviewViewModel::layoutChanged);
        model->moveRenamer("b", QStringLiteral("no-such-folder"), 0);
        QCOMPARE(layoutText(model->layout()), QStringLiteral("F1[a,b,c] r1 F2[] r2"));
        QCOMPARE(layoutSpy.count(), 0);
    }

    void moveFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<qsizetype>("index");
        QTest::addColumn<QString>("expected");
        QTest::newRow("F2 to the top") << "F2" << qsizetype(0) << "F2[] F1[a,b,c] r1 r2";
        QTest::newRow("F1 down") << "F1" << qsizetype(3) << "r1 F2[] F1[a,b,c] r2";
        QTest::newRow("F1 to its own place") << "F1" << qsizetype(0) << "F1[a,b,c] r1 F2[] r2";
        QTest::newRow("negative index") << "F2" << qsizetype(-5) << "F2[] F1[a,b,c] r1 r2";
        QTest::newRow("largest index") << "F1" << std::numeric_limits<qsizetype>::max() << "r1 F2[] r2 F1[a,b,c]";
    }

    void moveFolder()
    {
        QFETCH(QString, folder);
        QFETCH(qsizetype, index);
        QFETCH(QString, expected);
        SessionTestEnvironment t;
        auto model = makeTree(t);
        for (const auto &ref : model->sidebarFolders()) {
            if (ref.name == folder)
                model->moveFolder(ref.id, index);
        }
        QCOMPARE(layoutText(model->layout()), expected);
    }

    void folderNames()
    {
        SessionTestEnvironment t;
        RenamePreviewViewModel model(renamersNamed({"r"}), t.env());
        const QString first = model.newFolder(" \n ");
        const QString second = model.newFolder("");
        QCOMPARE(model.folderName(first), QStringLiteral("New Folder"));
        QCOMPARE(model.folderName(second), QStringLiteral("New Folder 2"));

        const QString work = model.newFolder("  Work ");
        QCOMPARE(model.folderName(work), QStringLiteral("Work"));
        model.renameFolder(work, "work");
        QCOMPARE(model.folderName(work), QStringLiteral("work"));
        model.newFolder("home");
        model.renameFolder(work, "Home");
        QCOMPARE(model.folderName(work), QStringLiteral("Home 2"));
        model.renameFolder(work, "   ");
        QCOMPARE(model.folderName(work), QStringLiteral("Home 2"));
        // Renamer names do not count.
        QCOMPARE(model.folderName(model.newFolder("r")), QStringLiteral("r"));

        RenamePreviewViewModel other(renamersNamed({}), t.env());
        other.newFolder("new folder");
        QCOMPARE(other.folderName(other.newFolder("")), QStringLiteral("New Folder 2"));
        QCOMPARE(other.sidebarFolders().first().name, QStringLiteral("new folder"));
        QCOMPARE(other.sidebarFolders().size(), 2);
        QCOMPARE(other.sidebarFolders().last().name, QStringLiteral("New Folder 2"));
    }

    void deleteFolderKeepsItsRenamersInPlace()
    {
        SessionTestEnvironment t;
        auto model = makeTree(t);
        const QString selected = model->selectedRenamerIDText();
        QSignalSpy layoutSpy(model.get(), &RenamePreviewViewModel::layoutChanged);
        model->deleteFolder(model->sidebarFolders().first().id);
        QCOMPARE(layoutText(model->layout()), QStringLiteral("a b c r1 F2[] r2"));
        QCOMPARE(model->renamers().size(), 5);
        QCOMPARE(model->selectedRenamerIDText(), selected);
        QCOMPARE(layoutSpy.count(), 1);
        model->deleteFolder("unknown");
        QCOMPARE(layoutSpy.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSidebar)
#include "tst_sidebar.moc"
