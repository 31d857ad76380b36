/*
 * Opens a real window on a fixture's model and checks that the three-column view follows that
 * model: column widths, titles, alerts, the sheet, the sidebar selection and the toolbar. A test
 * that needs a window makes its own WindowFixture, so no state passes from one test to the next.
 * What is set on the model before open() checks what a new window picks up; what is set afterwards
 * checks that a running window keeps up. Effects that may arrive on a later turn of the event loop
 * are waited for with the QTRY macros, while plain checks state that the effect is immediate.
 */
#include "WindowFixture.h"
#include "support/AccessibilityAudit.h"
#include "window/ColumnPane.h"
#include "window/ColumnWidths.h"
#include "window/sidebar/SidebarModel.h"
#include "window/sidebar/SidebarTree.h"
#include "window/StatusAlert.h"
#include "platform/PreferencesStore.h"
#include "support/TestVolume.h"

#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QSplitter>
#include <QToolBar>

namespace {

QList<int> columnWidths(RenamerView &view)
{
    // Left to right: sidebar, middle, files. The splitter's sizes leave out its handles, so their
    // sum is less than the view's width.
    return view.splitter()->sizes();
}

// A failed check leaves this helper, not the test that called it: the failure is recorded and the
// test goes on. Checking the count first keeps the indexing below within the list. The last column
// has a minimum but no maximum, since it takes whatever width is left.
void verifyBounds(const QList<int> &widths)
{
    QCOMPARE(widths.size(), 3);
    QVERIFY2(widths[0] >= 170 && widths[0] <= 240, qPrintable(QString::number(widths[0])));
    QVERIFY2(widths[1] >= 460 && widths[1] <= 820, qPrintable(QString::number(widths[1])));
    QVERIFY2(widths[2] >= 360, qPrintable(QString::number(widths[2])));
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in "_data" is not a test: it fills the
// table for the slot of the same name, which then runs once per row.
class TestRenamerView : public QObject
{
    Q_OBJECT

private slots:
    void opensAtDefaultSizeWithIdealSidebar()
    {
        WindowFixture f;
        for (const char *name : {"Date and Name", "Numbered", "Tidy Names"})
            f.model().newRenamer(QString::fromLatin1(name));
        f.model().selectRenamer(QStringLiteral("r"));
        MainWindow &window = f.open();
        QCOMPARE(window.size(), QSize(1020, 560));
        QCOMPARE(window.windowTitle(), QStringLiteral("Quorvantile"));
        const QList<int> widths = columnWidths(f.view());
        verifyBounds(widths);
        QCOMPARE(widths[0], 190);
        saveScreenshot(&window, QStringLiteral("window-1020x560"));

        // Only the files column follows the window's width.
        window.resize(1400, 560);
        // Lets the layout work that the resize left pending run before the widths are read.
        QApplication::processEvents();
        const QList<int> wider = columnWidths(f.view());
        QCOMPARE(wider[0], widths[0]);
        QCOMPARE(wider[1], widths[1]);
        // 1400 - 1020 = 380: the whole gain in width goes to the last column.
        QCOMPARE(wider[2], widths[2] + 380);
    }

    void cannotShrinkBelowMinimum()
    {
        WindowFixture f;
        MainWindow &window = f.open();
        // Far below any usable size, so what the window ends up with is its minimum, not the size
        // asked for.
        window.resize(10, 10);
        QApplication::processEvents();
        QCOMPARE(f.view().size(), QSize(1000, 480));
        verifyBounds(columnWidths(f.view()));
        const QList<int> widths = columnWidths(f.view());
        // Nothing is cut off at the minimum: the columns and the two handles between them fill the
        // 1000 exactly. The three column minimums add up to 170 + 460 + 360 = 990, which leaves 10
        // for the handles and any spare width.
        QCOMPARE(widths[0] + widths[1] + widths[2] + 2 * f.view().splitter()->handleWidth(), 1000);
        saveScreenshot(&window, QStringLiteral("window-minimum"));
    }

    // Widths asked for from code keep the bounds that dragging keeps.
    void columnWidthsKeepTheirBounds_data()
    {
        QTest::addColumn<QList<int>>("wishes");
        QTest::addColumn<int>("available");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("ideal, wide window") << QList<int>{} << 1392 << QList<int>{190, 580, 622};
        // The middle column gives way first: 190 + 580 would leave only 242 of 1012 for the files,
        // below their 360. It drops to its minimum of 460, and the files get 1012 - 190 - 460 =
        // 362.
        QTest::newRow("ideal, default window") << QList<int>{} << 1012 << QList<int>{190, 460, 362};
        // The maximum of 820 is not enough of a limit here: 1392 - 240 - 820 = 332 would put the
        // files below 360. The middle column therefore stops at 1392 - 240 - 360 = 792.
        QTest::newRow("middle beyond its maximum") << QList<int>{240, 2000, 360} << 1392 << QList<int>{240, 792, 360};
        // The first two columns rise to their minimums and the last takes the rest: 1392 - 170 -
        // 460 = 762, although only 10 was wished for.
        QTest::newRow("below every minimum") << QList<int>{10, 10, 10} << 1392 << QList<int>{170, 460, 762};
        // The minimums win over the available width: the result adds up to 990 although only 600
        // is there. A caller cannot count on the sum fitting.
        QTest::newRow("no room: the minimums") << QList<int>{240, 820, 900} << 600 << QList<int>{170, 460, 360};
    }

    void columnWidthsKeepTheirBounds()
    {
        QFETCH(QList<int>, wishes);
        QFETCH(int, available);
        QFETCH(QList<int>, widths);
        QCOMPARE(ColumnWidths::fit(wishes, available), widths);
    }

    void settingWidthsInAWideWindowKeepsTheMiddleMaximum()
    {
        WindowFixture f;
        MainWindow &window = f.open();
        window.resize(1400, 560);
        QApplication::processEvents();
        f.view().setColumnWidths({240, 2000, 360});
        const QList<int> widths = columnWidths(f.view());
        verifyBounds(widths);
        QCOMPARE(widths[0], 240);
        // The same wish as in the table's third row, now through the view and its splitter. The
        // files column keeps its 360, so the middle gets what remains, which is less than its
        // maximum of 820.
        QCOMPARE(widths[1], 1400 - 240 - 360 - 2 * f.view().splitter()->handleWidth());
    }

    void middleColumnIsTitledWithTheSelectedRenamer()
    {
        WindowFixture f;
        f.open();
        ColumnPane *content = f.view().contentColumn();
        QCOMPARE(content->title(), QStringLiteral("r"));
        QCOMPARE(f.view().detailColumn()->title(), QStringLiteral("Preview"));

        // Shown verbatim, markup included.
        f.model().renameRenamer(QStringLiteral("r"), QStringLiteral("<b>Photos</b> & more"));
        QCOMPARE(content->title(), QStringLiteral("<b>Photos</b> & more"));
        QCOMPARE(content->accessibleName(), QStringLiteral("<b>Photos</b> & more"));

        // With no renamer selected there is no name to show, so the column falls back to a fixed
        // title.
        f.model().selectRenamer(std::nullopt);
        QCOMPARE(content->title(), QStringLiteral("Actions"));
    }

    // However the alert is closed, the message goes; a later message opens it again.
    void statusAlertClearsTheMessage_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("cleared elsewhere") << "elsewhere";
    }

    void statusAlertClearsTheMessage()
    {
        QFETCH(QString, how);
        WindowFixture f;
        MainWindow &window = f.open();
        StatusAlert *alert = f.view().statusAlert();
        // The box exists only while there is a message; a null box is how the tests below
        // recognise a closed alert.
        QVERIFY(!alert->box());

        f.model().setStatusMessage(QStringLiteral("Wait for the current rename to finish, then try again."));
        QMessageBox *box = alert->box();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->text(), QStringLiteral("Rename"));
        QCOMPARE(box->informativeText(), QStringLiteral("Wait for the current rename to finish, then try again."));
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->buttons().first()->text(), QStringLiteral("OK"));
        if (how == QLatin1String("ok"))
            saveScreenshot(&window, QStringLiteral("window-with-alert"));

        // Closing may delete the box, so it is watched through a pointer that turns null by
        // itself. Either outcome, deleted or merely hidden, counts as closed.
        QPointer<QMessageBox> watched(box);
        if (how == QLatin1String("ok"))
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            f.model().setStatusMessage(std::nullopt);
        QTRY_VERIFY(!watched || !watched->isVisible());
        // The tie works both ways: a button or Escape clears the message in the model, and
        // clearing the message in the model closes the box.
        QVERIFY(!f.model().statusMessage());
        QVERIFY(!alert->box());

        // Shows that closing left the alert ready for use, whichever way it was closed.
        f.model().setStatusMessage(QStringLiteral("Again"));
        QVERIFY(alert->box());
        QCOMPARE(alert->box()->informativeText(), QStringLiteral("Again"));
    }

    // A window opened again while a message is set shows it at once.
    void messageSetBeforeTheWindowShowsWithIt()
    {
        WindowFixture f;
        f.model().setStatusMessage(QStringLiteral("Earlier"));
        f.open();
        QMessageBox *box = f.view().statusAlert()->box();
        QVERIFY(box && box->isVisible());
        // The box must belong to this window, because a window-modal box blocks the window it is
        // parented to.
        QCOMPARE(box->parentWidget()->window(), f.window.get());
        QCOMPARE(box->informativeText(), QStringLiteral("Earlier"));
    }

    // A preferences file that could not be read, at start or while the window runs, is told
    // in an alert titled as the application (it is about the application's own file, not a
    // rename): where the file was kept. OK clears it; the "Rename" alert stays shut.
    void unreadablePreferencesAreToldByTheApplication_data()
    {
        QTest::addColumn<bool>("whileRunning");
        QTest::newRow("at start") << false;
        QTest::newRow("while running") << true;
    }
    void unreadablePreferencesAreToldByTheApplication()
    {
        QFETCH(bool, whileRunning);
        // Declared before the fixture so that it is destroyed after it: the folder is still there
        // for as long as the fixture lives.
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        // The file breaks off inside a key, and it has to be in place before the store is set up
        // on that path.
        if (!whileRunning)
            QVERIFY(writeFile(path, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>RenameActionsSeq"));
        WindowFixture f;
        const std::shared_ptr<PreferencesStore> store = f.useStoreAt(path);
        MainWindow &window = f.open();
        // The flush first puts a complete file on disk. Cutting it to a third of its size then
        // damages it behind the running store's back.
        if (whileRunning) {
            f.model().newRenamer(QStringLiteral("Mine"));
            QVERIFY(store->flush().ok());
            QVERIFY(QFile::resize(path, QFileInfo(path).size() / 3));
        }

        // The alert need not be up yet when the window opens or the file is cut, hence the long
        // wait instead of a direct check.
        QTRY_VERIFY_WITH_TIMEOUT(f.view().preferencesAlert()->box(), 20000);
        QMessageBox *box = f.view().preferencesAlert()->box();
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowTitle(), QStringLiteral("Quorvantile"));
        QCOMPARE(box->text(), QStringLiteral("Quorvantile"));
        QVERIFY2(box->informativeText().startsWith(QStringLiteral("The preferences file could not be read."))
                     && box->informativeText().contains(path + QStringLiteral(".unreadable")),
                 qPrintable(box->informativeText()));
        QVERIFY(!f.view().statusAlert()->box());
        if (whileRunning)
            saveScreenshot(&window, QStringLiteral("window-preferences-file-damaged"));

        QPointer<QMessageBox> watched(box);
        QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        QTRY_VERIFY(!watched || !watched->isVisible());
        QVERIFY(!f.model().preferencesNotice());
        QVERIFY(!f.view().preferencesAlert()->box());
    }

    void statusAlertShowsMarkupAsText()
    {
        WindowFixture f;
        f.open();
        f.model().setStatusMessage(QStringLiteral("<a href=\"https://example.com\">x</a>.txt"));
        // Qt gives the label inside a message box this object name; it is the one that shows the
        // informative text. Left to guess the format, it would take the anchor for rich text and
        // show a link instead of the file's name.
        auto *label = f.view().statusAlert()->box()->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(!label->openExternalLinks());
    }

    // The Rename from List sheet follows the controller's flag both ways.
    void renameFromListSheetFollowsTheFlag()
    {
        WindowFixture f;
        RenamerViewParts parts = f.parts();
        int built = 0;
        // Stands in for the real sheet and counts how often the view asks for one. It has to be
        // set before open(), which takes the parts.
        parts.renameFromList = [&built](RenamerView &view) {
            ++built;
            return new QDialog(&view);
        };
        f.open(std::move(parts));

        f.model().setRenameFromListPresented(true);
        QDialog *sheet = f.view().renameFromListSheet();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        // The user's way out: dismissing the sheet lowers the flag, otherwise raising it again
        // would be no change.
        sheet->reject();
        QVERIFY(!f.model().isRenameFromListPresented());
        QVERIFY(!f.view().renameFromListSheet());

        f.model().setRenameFromListPresented(true);
        QPointer<QDialog> second = f.view().renameFromListSheet();
        QVERIFY(second && second->isVisible());
        // The other direction: lowering the flag closes the sheet. It may be deleted by that, so
        // it is held in a QPointer.
        f.model().setRenameFromListPresented(false);
        QVERIFY(!second || !second->isVisible());
        QVERIFY(!f.view().renameFromListSheet());
        // One for each time the flag went up: a dismissed sheet is not shown again, a new one is
        // built.
        QCOMPARE(built, 2);
    }

    void sheetWithoutAFactoryLowersItsFlag()
    {
        WindowFixture f;
        RenamerViewParts parts = f.parts();
        // An empty factory: the view has nothing to build when the flag goes up.
        parts.renameFromList = {};
        f.open(parts);
        f.model().setRenameFromListPresented(true);
        f.view().setShowTemplates(true);
        // The templates flag still reads true right after it is set and drops on a later turn, so
        // the checks below have to wait.
        QVERIFY(f.view().showTemplates());
        QTRY_VERIFY(!f.model().isRenameFromListPresented());
        QTRY_VERIFY(!f.view().showTemplates());
    }

    // The sidebar selects through the controller, a loop turn after the click.
    void sidebarSelectsThroughTheController()
    {
        WindowFixture f;
        f.model().newRenamer(QStringLiteral("Second"));
        // Selected explicitly, so that the click on the other row is a real change of selection.
        f.model().selectRenamer(QStringLiteral("r"));
        f.open();
        auto *tree = f.view().sidebarColumn()->findChild<SidebarTree *>();
        QVERIFY(tree);
        QCOMPARE(tree->model()->rowCount(), 2);
        QCOMPARE(tree->selectionModel()->selectedRows().first().data().toString(), QStringLiteral("r"));

        const QRect second = tree->visualRect(tree->model()->index(1, 0));
        // Item views take mouse events on their viewport, and visualRect gives positions in the
        // viewport's coordinates.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, second.center());
        // Straight after the click the model still has the old selection; only a later turn of the
        // loop changes it. Code that reads the selection inside the click would see the old
        // renamer.
        QCOMPARE(f.model().selectedRenamerIDText(), QStringLiteral("r"));
        QTRY_COMPARE(f.model().selectedRenamer()->name, QStringLiteral("Second"));
        QCOMPARE(f.view().contentColumn()->title(), QStringLiteral("Second"));
    }

    // The columns put their controls on the window's toolbar, which shows only then.
    void toolbarShowsOnceItHoldsControls()
    {
        WindowFixture f;
        MainWindow &window = f.open();
        QToolBar *toolBar = f.view().toolBar();
        QCOMPARE(toolBar->parentWidget(), &window);
        QVERIFY(!toolBar->isVisible());
        QAction *add = toolBar->addAction(QStringLiteral("Add Files"));
        QTRY_VERIFY(toolBar->isVisible());
        // An empty toolbar hides again, so showing it is not a one-time step.
        toolBar->removeAction(add);
        QTRY_VERIFY(!toolBar->isVisible());
    }

    void everyControlHasAName()
    {
        WindowFixture f;
        f.model().newRenamer(QStringLiteral("Second"));
        MainWindow &window = f.open();
        // Compared with an empty list rather than tested for emptiness, so that a failure prints
        // what was found.
        QCOMPARE(unnamedControls(&window), QStringList{});
        QCOMPARE(f.view().sidebarColumn()->accessibleName(), QStringLiteral("Renamers"));
        QCOMPARE(f.view().detailColumn()->accessibleName(), QStringLiteral("Preview"));
    }
};

// Supplies main() with a QApplication, which widgets need. The include after it brings in the
// meta-object code that Q_OBJECT requires for a class defined in a .cpp file.
QTEST_MAIN(TestRenamerView)
#include "tst_renamerview.moc"
