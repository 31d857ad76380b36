#include "window/FilesHostFixture.h"
#include "support/AccessibilityAudit.h"
#include "support/ControllerTestAccess.h"
#include "window/files/EmptyState.h"
#include "window/files/FileTable.h"
#include "window/files/FileTableModel.h"
#include "window/files/FilesToolbar.h"
#include "window/result/RenameResultFailureList.h"

#include <QClipboard>
#include <QLabel>
#include <QScrollBar>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace {

RenameResultSummary summaryOf(int renamed, int failed, int listed, int undoFailures = 0,
                              std::optional<QString> firstError = std::nullopt)
{
    RenameResultSummary summary;
    summary.renamed = renamed;
    summary.failed = failed;
    summary.undoFailures = undoFailures;
    summary.firstError = firstError;
    for (int i = 0; i < renamed; ++i)
        summary.operations.append({QStringLiteral("/home/me/Holiday/old%1.jpg").arg(i),
                                   QStringLiteral("/home/me/Holiday/new%1.jpg").arg(i)});
    for (int i = 0; i < listed; ++i)
        summary.failures.append({QStringLiteral("IMG_%1 with a rather long name that needs shortening.jpg").arg(i),
                                 QStringLiteral("/home/me/Holiday"),
                                 QStringLiteral("\u201CIMG_%1.jpg\u201D couldn't be renamed because it no longer exists.")
                                     .arg(i)});
    return summary;
}

QStringList treeOf(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    return names;
}

} // namespace

class TestRenameResultView : public QObject
{
    Q_OBJECT

private slots:
    void stateFollowsTheSummary_data()
    {
        QTest::addColumn<RenameResultSummary>("summary");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<int>("body");
        QTest::addColumn<QString>("bodyText");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<bool>("keep");
        using B = RenameResultState::Body;

        QTest::newRow("one renamed") << summaryOf(1, 0, 0) << true << "Renamed 1 file" << int(B::location)
                                     << "Your files are renamed in \u201CHoliday\u201D." << "" << "Undo" << true;
        QTest::newRow("many renamed") << summaryOf(24, 0, 0) << true << "Renamed 24 files" << int(B::location)
                                      << "Your files are renamed in \u201CHoliday\u201D." << "" << "Undo" << true;
        QTest::newRow("nothing moved, nothing failed")
            << summaryOf(0, 0, 0) << true << "Renamed 0 files" << int(B::none) << "" << "" << "Undo" << true;
        QTest::newRow("one failure listed")
            << summaryOf(2, 1, 1) << false << "Renamed 2 files" << int(B::failureList) << ""
            << "1 file wasn\u2019t renamed:" << "Undo" << true;
        QTest::newRow("none renamed, failures listed")
            << summaryOf(0, 4, 4) << false << "Renamed 0 files" << int(B::failureList) << ""
            << "4 files weren\u2019t renamed:" << "Undo" << true;
        QTest::newRow("failures counted, first error")
            << summaryOf(3, 2, 0, 0, QStringLiteral("Disk full")) << false << "Renamed 3 files" << int(B::failedCount)
            << "2 failed. First error: Disk full" << "" << "Undo" << true;
        QTest::newRow("failures counted, no error")
            << summaryOf(3, 2, 0) << false << "Renamed 3 files" << int(B::failedCount) << "2 failed." << ""
            << "Undo" << true;
        const QString undoMessage = "Undo could not restore every file. Resolve the filename conflict, then retry.";
        QTest::newRow("undo left one") << summaryOf(1, 0, 0, 1) << false << "1 file is still renamed"
                                       << int(B::undoFailed) << undoMessage << "" << "Retry Undo" << false;
        QTest::newRow("undo left three, failures ignored")
            << summaryOf(3, 2, 2, 3) << false << "3 files are still renamed" << int(B::undoFailed) << undoMessage
            << "" << "Retry Undo" << false;
    }
    void stateFollowsTheSummary()
    {
        QFETCH(RenameResultSummary, summary);
        const RenameResultState state = resultState(summary);
        QTEST(state.success, "success");
        QCOMPARE(state.symbol, state.success ? "checkmark" : "exclamationmark.triangle");
        QCOMPARE(state.colour, state.success ? Colors::Named::green : Colors::Named::orange);
        QTEST(state.headline, "headline");
        QTEST(int(state.body), "body");
        QTEST(state.bodyText, "bodyText");
        QTEST(state.failureHeader, "header");
        QTEST(state.undoLabel, "undo");
        QTEST(state.showsKeep, "keep");
    }

    // More than three failures scroll in a box of fixed height; three show whole.
    void failureListScrollsPastThreeRows()
    {
        for (int count : {3, 4, 9}) {
            RenameResultFailureList list;
            list.resize(460, 400);
            list.setSummary(QStringLiteral("header"), summaryOf(0, count, count));
            list.show();
            QApplication::processEvents();
            QCOMPARE(list.scrolls(), count > 3);
            QListView *rows = list.rows();
            if (count > 3) {
                QCOMPARE(rows->height(), RenameResultFailureList::scrollingHeight);
                QCOMPARE(rows->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
                QCOMPARE(rows->verticalScrollBar()->maximum() > 0, count > 4);
            } else {
                QCOMPARE(rows->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
                QCOMPARE(rows->verticalScrollBar()->maximum(), 0);
                QVERIFY(rows->visualRect(rows->model()->index(2, 0)).bottom() < rows->height());
            }
        }
    }

    void copyListReplacesTheClipboard()
    {
        const RenameResultSummary summary = summaryOf(1, 2, 2);
        QGuiApplication::clipboard()->setText(QStringLiteral("something copied before"));
        RenameResultFailureList list;
        list.setSummary(QStringLiteral("header"), summary);
        QTest::mouseClick(list.copyButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), summary.failureReport());
        QVERIFY(QGuiApplication::clipboard()->text().contains(u'\n'));
    }

    void renameShowsCountAndPlaceThenClearEmptiesTheList()
    {
        FilesHost host({"a.txt", "b.txt", "c.txt"});
        QVERIFY(!host.resultOnTop());
        host.view().setSelectedRows({host.model().rows().first().id});
        host.rename();
        QVERIFY(host.resultOnTop());
        QCOMPARE(host.result->headline()->text(), "Renamed 3 files");
        QCOMPARE(host.result->bodyText()->text(), "Your files are renamed in \u201Cdir\u201D.");
        QVERIFY(host.result->keepLink()->isVisible());
        QVERIFY(!host.result->failureList()->isVisible());

        QVERIFY(clickWhereShown(host.result->revealButton()));
        QCOMPARE(host.list.t.revealer->calls.size(), 1);
        QCOMPARE(host.list.t.revealer->calls.first().size(), 3);

        QVERIFY(clickWhereShown(host.result->clearLink()));
        host.settle();
        QVERIFY(!host.resultOnTop());
        QVERIFY(host.pane().emptyState()->isVisible());
        QVERIFY(host.model().rows().isEmpty());
        QVERIFY(host.view().selectedRows().isEmpty());
        QCOMPARE(treeOf(host.folder()), (QStringList{"x_a.txt", "x_b.txt", "x_c.txt"}));
    }

    void keepFilesInListClosesTheScreenKeepingTheFiles()
    {
        FilesHost host({"a.txt", "b.txt"});
        host.rename();
        QVERIFY(clickWhereShown(host.result->keepLink()));
        host.settle();
        QVERIFY(!host.resultOnTop());
        QCOMPARE(host.model().rows().size(), 2);
        QCOMPARE(host.model().rows().first().oldName, "x_a.txt");
    }

    void aSourceGoneBeforeRenameIsListedWithItsReasonAndFolder()
    {
        FilesHost host({"a.txt", "b.txt", "c.txt"});
        QVERIFY(QFile::remove(host.file("b.txt")));
        host.rename();
        QCOMPARE(host.result->headline()->text(), "Renamed 2 files");
        RenameResultFailureList *failures = host.result->failureList();
        QVERIFY(failures->isVisible());
        QVERIFY(!host.result->bodyText()->isVisible());
        const QAbstractItemModel *rows = failures->rows()->model();
        QCOMPARE(rows->rowCount(), 1);
        const QModelIndex row = rows->index(0, 0);
        QCOMPARE(row.data().toString(), "b.txt");
        QCOMPARE(row.data(Qt::ToolTipRole).toString(), host.folder());
        const QString reason = host.model().lastResult()->failures.first().reason;
        QVERIFY(reason.contains("no longer exists"));
        QCOMPARE(row.data(Qt::AccessibleTextRole).toString(), "b.txt, " + reason);
        QCOMPARE(unnamedControls(host.result), QStringList());
        QCOMPARE(unnamedControls(host.status), QStringList());
    }

    // After every batch the user sees the result screen in the list's place, whether the
    // preview pane is shown or not: after a first rename, a second one (after Keep Files
    // in List), one that failed for a file, and an undo that left files renamed; after
    // Keep, Clear List and a full undo the list is back, with the toolbar following.
    void resultScreenComesUpOverTheList_data()
    {
        QTest::addColumn<bool>("previewPane");
        QTest::newRow("preview pane hidden") << false;
        QTest::newRow("preview pane shown") << true;
    }
    void resultScreenComesUpOverTheList()
    {
        QFETCH(bool, previewPane);
        // As the user starts: the window first, then the files.
        FilesHost host;
        host.view().setShowPreviewPane(previewPane);
        makeFiles(host.folder(), {"a.txt", "b.txt", "c.txt"});
        host.model().addFiles({QUrl::fromLocalFile(host.folder())});
        host.settle();
        QWidget *renameButton = host.pane().toolbar()->renameButton();
        const auto listOnTop = [&host] {
            QApplication::processEvents();
            QWidget *top = host.pane().childAt(host.pane().rect().center());
            return top && (host.pane().fileList()->isAncestorOf(top) || top == host.pane().fileList() ||
                           host.pane().fileList()->parentWidget()->isAncestorOf(top));
        };
        QVERIFY(listOnTop());

        // The first rename, as the user starts it.
        QVERIFY(clickWhereShown(renameButton));
        host.settle();
        QCOMPARE(treeOf(host.folder()), (QStringList{"x_a.txt", "x_b.txt", "x_c.txt"}));
        QVERIFY(host.resultOnTop());
        QCOMPARE(host.result->headline()->text(), "Renamed 3 files");
        QVERIFY(!renameButton->isEnabled());
        saveScreenshot(host.window.get(), QStringLiteral("result-first-%1").arg(previewPane));

        // Keep Files in List: the list is back, under the files' new names, and Rename
        // may run another renamer on them.
        QVERIFY(clickWhereShown(host.result->keepLink()));
        host.settle();
        QVERIFY(!host.resultOnTop());
        QVERIFY(listOnTop());
        QCOMPARE(host.pane().fileList()->table()->fileModel()->rowAt(0).oldName, "x_a.txt");
        host.model().selectRenamer(QStringLiteral("r"));
        host.settle();
        QVERIFY(renameButton->isEnabled());

        // A second rename, one file of which is gone.
        QVERIFY(QFile::remove(host.file("x_b.txt")));
        QVERIFY(clickWhereShown(renameButton));
        host.settle();
        QVERIFY(host.resultOnTop());
        QVERIFY(host.result->failureList()->isVisible());
        QCOMPARE(treeOf(host.folder()), (QStringList{"x_x_a.txt", "x_x_c.txt"}));
        saveScreenshot(host.window.get(), QStringLiteral("result-failed-%1").arg(previewPane));

        // An undo that meets a file at an old name stays on the screen, to retry.
        makeFiles(host.folder(), {"x_a.txt"});
        QVERIFY(clickWhereShown(host.result->undoButton()));
        host.settle();
        QVERIFY(host.resultOnTop());
        QCOMPARE(host.result->undoButton()->text(), "Retry Undo");

        // Once the obstacle is gone the undo ends and the list is back.
        QVERIFY(QFile::remove(host.file("x_a.txt")));
        QVERIFY(clickWhereShown(host.result->undoButton()));
        host.settle();
        QVERIFY(!host.resultOnTop());
        QVERIFY(listOnTop());
        QCOMPARE(treeOf(host.folder()), (QStringList{"x_a.txt", "x_c.txt"}));
        QVERIFY(host.pane().toolbar()->addButton()->isEnabled());
    }

    // An undo that meets a file at an old name leaves the screen in its retry state; once
    // the obstacle is gone, Retry Undo restores the files and closes the screen. While the
    // undo runs every control waits.
    void undoConflictThenRetryUndo()
    {
        FilesHost host({"a.txt", "b.txt"});
        host.rename();
        makeFiles(host.folder(), {"a.txt"});

        QVERIFY(clickWhereShown(host.result->undoButton()));
        QVERIFY(host.model().isMovingFiles());
        for (QPushButton *control : {host.result->revealButton(), host.result->undoButton(),
                                     host.result->clearLink(), host.result->keepLink()})
            QVERIFY2(!control->isEnabled(), qPrintable(control->text()));
        QVERIFY(host.result->busyIndicator()->isVisible());
        QCOMPARE(host.result->headline()->text(), "Renamed 2 files"); // kept until the undo ends
        saveScreenshot(host.window.get(), QStringLiteral("result-undo-running"));
        host.settle();

        QVERIFY(host.resultOnTop());
        QCOMPARE(host.result->headline()->text(), "1 file is still renamed");
        QCOMPARE(host.result->undoButton()->text(), "Retry Undo");
        QVERIFY(host.result->undoButton()->isEnabled());
        QVERIFY(!host.result->keepLink()->isVisible());
        QVERIFY(!host.result->busyIndicator()->isVisible());
        QCOMPARE(treeOf(host.folder()), (QStringList{"a.txt", "b.txt", "x_a.txt"}));

        QVERIFY(QFile::remove(host.file("a.txt")));
        QVERIFY(clickWhereShown(host.result->undoButton()));
        host.settle();
        QVERIFY(!host.resultOnTop());
        QCOMPARE(treeOf(host.folder()), (QStringList{"a.txt", "b.txt"}));
    }

    // The screen's content scrolls rather than being cut off in the window's smallest size.
    void contentScrollsInASmallPane()
    {
        FilesHost host({"a.txt"});
        host.window->resize(1000, 480);
        ControllerTestAccess::setLastResult(host.model(), summaryOf(5, 4, 4));
        QVERIFY(host.resultOnTop());
        QVERIFY(host.result->widget()->minimumSizeHint().height() > host.result->viewport()->height());
        QVERIFY(host.result->verticalScrollBar()->maximum() > 0);
        ControllerTestAccess::setLastResult(host.model(), std::nullopt);
        QVERIFY(!host.resultOnTop());
    }

    void screenshots()
    {
        if (qEnvironmentVariableIsEmpty("QV_SCREENSHOT_DIR"))
            QSKIP("QV_SCREENSHOT_DIR not set");
        FilesHost host({"a.txt", "b.txt", "c.txt"});
        const QList<QPair<QString, RenameResultSummary>> states{
            {"all-renamed", summaryOf(3, 0, 0)},
            {"failures-listed", summaryOf(2, 4, 4)},
            {"failures-counted", summaryOf(2, 3, 0, 0, QStringLiteral("\u201Cc.txt\u201D couldn't be renamed "
                                                                      "because the volume is full."))},
            {"undo-failed", summaryOf(2, 0, 0, 2)}};
        for (const QSize size : {QSize(1000, 480), QSize(1400, 900)}) {
            host.window->resize(size);
            for (const auto &[name, summary] : states) {
                ControllerTestAccess::setLastResult(host.model(), summary);
                QTest::qWait(100);
                saveScreenshot(host.window.get(), QStringLiteral("result-%1-%2x%3")
                                                      .arg(name)
                                                      .arg(size.width())
                                                      .arg(size.height()));
            }
        }
    }
};

QTEST_MAIN(TestRenameResultView)
#include "tst_renameresultview.moc"
