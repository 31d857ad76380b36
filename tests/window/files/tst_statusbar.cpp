/*
 * Checks the status bar from its wording up to its place in the window. StatusBarTexts is called
 * directly for the singular, plural and empty cases. FilesHost then drives the bar through the
 * model and the view, so that counts, selection, undo button and preview switch are seen to follow
 * changes made elsewhere. The last test opens the whole window, since only there does the switch
 * have a pane to show.
 */
#include "window/FilesHostFixture.h"
#include "support/OnScreen.h"
#include "window/preview/PreviewPane.h"
#include "window/preview/PreviewPaneKey.h"
#include "window/files/StatusBarTexts.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>

class TestStatusBar : public QObject
{
    Q_OBJECT

private slots:
    void fileCount_data()
    {
        QTest::addColumn<int>("visible");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << 0 << "No files";
        QTest::newRow("one") << 1 << 1 << "1 file";
        QTest::newRow("all") << 10 << 10 << "10 files";
        // Visible and total are both named only when they differ. The row below keeps "files" even
        // for a total of 1, because the sentence is about a part of the list.
        QTest::newRow("some") << 4 << 10 << "4 of 10 files shown";
        QTest::newRow("none shown") << 0 << 1 << "0 of 1 files shown";
    }
    void fileCount()
    {
        QFETCH(int, visible);
        QFETCH(int, total);
        QTEST(StatusBarTexts::fileCount(visible, total), "text");
    }

    void changeAndUndoTexts()
    {
        // Zero gives no text once the count is final. With the second argument true the count is
        // still growing, so zero is shown with "so far".
        QCOMPARE(StatusBarTexts::changeCount(0, false), QString());
        QCOMPARE(StatusBarTexts::changeCount(1, false), "1 will be renamed");
        QCOMPARE(StatusBarTexts::changeCount(3, true), "3 will be renamed so far");
        QCOMPARE(StatusBarTexts::changeCount(0, true), "0 will be renamed so far");
        QCOMPARE(StatusBarTexts::undoTitle(1), "Undo Rename");
        QCOMPARE(StatusBarTexts::undoHelp(1), "Undo the last rename.");
        QCOMPARE(StatusBarTexts::undoTitle(2), "Undo Rename (2)");
        QCOMPARE(StatusBarTexts::undoHelp(2), "Undo the last rename. 2 renames can be undone, newest first.");
    }

    void countsFollowTheListTheFilterAndTheSelection()
    {
        FilesHost host({"a1.txt", "a2.txt", "a3.txt", "a4.txt", "b1.txt", "b2.txt", "b3.txt", "b4.txt", "b5.txt",
                        "b6.txt"});
        StatusBar *bar = host.status;
        QCOMPARE(bar->fileCount()->text(), "10 files");
        // The host's default renamer puts "x_" before each name, so all ten files change.
        QCOMPARE(bar->changeCount()->text(), "10 will be renamed");
        QVERIFY(!bar->selection()->isVisible());
        QVERIFY(!bar->undoButton()->isVisible());

        host.model().setFilterText(QStringLiteral("a"));
        host.settle();
        // Only the four names that start with "a" contain that letter, while the total stays at
        // 10.
        QCOMPARE(bar->fileCount()->text(), "4 of 10 files shown");

        host.view().setSelectedRows({host.model().visibleRows().at(0).id, host.model().visibleRows().at(1).id});
        // There is no settle after the selection, so the bar has to follow it at once.
        QVERIFY(bar->selection()->isVisible());
        QCOMPARE(bar->selection()->text(), "\u00B7 2 selected");
    }

    // Two batches give "Undo Rename (2)"; the button undoes the newest and empties the
    // selection, and it is gone while a scan runs.
    void undoRenameCountsBatchesAndHidesWhileAScanRuns()
    {
        FilesHost host({"a.txt", "b.txt"});
        for (int batch = 0; batch < 2; ++batch) {
            host.rename();
            host.view().performAndClearSelection([&] { host.model().keepFilesInList(); });
            host.settle();
            host.model().selectRenamer(QStringLiteral("r"));
            host.settle();
        }
        QToolButton *undo = host.status->undoButton();
        QVERIFY(undo->isVisible());
        QCOMPARE(undo->text(), "Undo Rename (2)");
        QCOMPARE(undo->toolTip(), "Undo the last rename. 2 renames can be undone, newest first.");

        makeFiles(host.list.path("more"), {"c.txt"});
        host.list.add(host.list.path("more"));
        // Checked before settling, while the scan that add() started is still running. After the
        // settle the button must come back with both undos.
        QVERIFY(!host.model().canUndo());
        QVERIFY(!undo->isVisible());
        host.settle();
        QVERIFY(undo->isVisible());

        host.view().setSelectedRows({host.model().rows().first().id});
        QTest::mouseClick(undo, Qt::LeftButton);
        QVERIFY(!undo->isVisible()); // the undo runs
        host.settle();
        QVERIFY(host.view().selectedRows().isEmpty());
        QCOMPARE(undo->text(), "Undo Rename");
        QCOMPARE(undo->toolTip(), "Undo the last rename.");
        // Two batches made "x_x_a.txt" out of "a.txt". Undoing only the newest leads back to
        // "x_a.txt", not to the first name.
        QVERIFY(QFile::exists(host.file("x_a.txt")));
    }

    void previewPaneSwitchWritesTheSetting()
    {
        FilesHost host({"a.txt"});
        QToolButton *paneSwitch = host.status->previewPaneSwitch();
        QCOMPARE(paneSwitch->accessibleName(), "Show Preview Pane");
        QCOMPARE(paneSwitch->toolTip(), "Show the selected file, its names and its information");
        // The icon is compared as pixels. This picture of the closed state must differ once the
        // pane is shown and match again once it is hidden.
        const QImage hidden = paneSwitch->icon().pixmap(16).toImage();

        QTest::mouseClick(paneSwitch, Qt::LeftButton);
        QCOMPARE(host.list.t.store->value(PreviewPaneSettings::kShowPreviewPaneKey).toBool(), true);
        QVERIFY(host.view().showPreviewPane());
        QCOMPARE(paneSwitch->accessibleName(), "Hide Preview Pane");
        QCOMPARE(paneSwitch->toolTip(), "Hide the preview pane");
        QVERIFY(paneSwitch->icon().pixmap(16).toImage() != hidden);

        // The menu bar writes the same setting; the switch follows.
        host.view().setShowPreviewPane(false);
        // The switch isn't clicked this time. The change comes through the view, and the setting,
        // the name and the icon all have to follow.
        QCOMPARE(host.list.t.store->value(PreviewPaneSettings::kShowPreviewPaneKey).toBool(), false);
        QCOMPARE(paneSwitch->accessibleName(), "Show Preview Pane");
        QCOMPARE(paneSwitch->icon().pixmap(16).toImage(), hidden);
    }

    // In the whole window the switch brings the pane onto the screen beside the list, and
    // takes it away again.
    void previewPaneSwitchShowsThePane()
    {
        WindowFixture f;
        makeFiles(f.list.path(QStringLiteral("dir")), {"a.txt", "b.txt"});
        f.list.load(f.list.path(QStringLiteral("dir")));
        f.open();
        f.window->resize(1400, 600);
        auto *bar = f.window->findChild<StatusBar *>();
        QVERIFY(bar && isOnScreen(bar->previewPaneSwitch()));
        QVERIFY(!isOnScreen(f.window->findChild<PreviewPane *>()));

        QTest::mouseClick(bar->previewPaneSwitch(), Qt::LeftButton);
        // The pane may be deleted when it is taken away. QPointer then becomes null, where a plain
        // pointer would dangle in the last check.
        QPointer<PreviewPane> pane;
        // The lookup sits inside the retried condition, so a pane created only after the click is
        // still found.
        QTRY_VERIFY(isOnScreen(pane = f.window->findChild<PreviewPane *>()));
        QVERIFY(pane->width() >= 260);
        // Taken while the pane is up, because this point is needed after it has gone.
        const QPoint centre = pane->mapTo(f.window.get(), pane->rect().center());

        QTest::mouseClick(bar->previewPaneSwitch(), Qt::LeftButton);
        QTRY_VERIFY(!isOnScreen(f.window->findChild<PreviewPane *>()));
        QWidget *there = f.window->childAt(centre);
        // Something else must now fill that spot: neither the pane nor, if it still exists, one of
        // its children.
        QVERIFY(there && !qobject_cast<PreviewPane *>(there) && !(pane && pane->isAncestorOf(there)));
    }
};

// Supplies main() with a QApplication. The moc include after it is needed because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(TestStatusBar)
#include "tst_statusbar.moc"
