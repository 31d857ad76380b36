/*
 * Checks the screen that replaces the file list after a batch rename, from the pure mapping of a
 * summary to texts up to real renames on disk. The small tests feed hand-built summaries to
 * resultState() or to a lone failure list. The larger ones drive a FilesHost window: they rename,
 * click a control where it is shown, let the host settle, then compare the screen, the model and
 * the names left in the folder. That order matters, because an undo is still running when its
 * click returns. Folders are made to resist an undo with an obstacle file, faulty file operations
 * or the immutable flag.
 */
#include "window/FilesHostFixture.h"
#include "support/AccessibilityAudit.h"
#include "support/ControllerTestAccess.h"
#include "window/files/EmptyState.h"
#include "window/files/FileTable.h"
#include "window/files/FileTableModel.h"
#include "window/files/FilesToolbar.h"
#include "window/result/RenameResultFailureList.h"
#include "support/FaultyFileOperations.h"
#include "support/OnScreen.h"
#include "support/RunProgram.h"
#include "support/TestVolume.h"

#include <QClipboard>
#include <QLabel>
#include <QScrollBar>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// Builds a summary by hand, so that states can be tested without touching a disk. The counts and
// the list are independent: summaryOf(3, 2, 0) says two files failed but lists none, which is how
// the cases with a bare count are made. Leaving firstError as nullopt means no error is known,
// which gives "2 failed." without a "First error" part.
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
    // Runs over `listed`, not `failed`, so the caller decides how many of the counted failures
    // have a row.
    for (int i = 0; i < listed; ++i) {
        summary.failures.append({QStringLiteral("IMG_%1 with a rather long name that needs shortening.jpg").arg(i),
                                 QStringLiteral("/home/me/Holiday"),
                                 QStringLiteral("\u201CIMG_%1.jpg\u201D couldn't be renamed because it no longer exists.")
                                     .arg(i)});
        // An original name turns an entry into a file that an undo left behind. With summaryOf(3,
        // 0, 3, 3) the three entries get IMG_0.jpg to IMG_2.jpg; after a plain rename the field
        // keeps its default.
        if (undoFailures > 0)
            summary.failures.last().originalName = QStringLiteral("IMG_%1.jpg").arg(i);
    }
    return summary;
}

// Returns the sorted names of the plain files directly in the folder. Subfolders and what is in
// them are left out, so a test with subfolders asks for each one separately. The sorting lets
// callers write the expected list literally, whatever order the file system returns.
QStringList treeOf(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    return names;
}

// Each row of the failure list as a screen reader reads it: the name the file has, what it
// should be named, its folder where that is shown, and the reason.
QStringList rowTexts(RenameResultView *result)
{
    QStringList texts;
    // Reads through the view's own model, so the texts are those of the rows in the order shown,
    // including rows scrolled out of sight.
    const QAbstractItemModel *rows = result->failureList()->rows()->model();
    for (int row = 0; row < rows->rowCount(); ++row)
        texts.append(rows->index(row, 0).data(Qt::AccessibleTextRole).toString());
    return texts;
}

// Takes the first label found below the failure list as its header. A label placed before the
// header in that widget would be returned instead; without labels the result is an empty string,
// so a comparison fails rather than crashes.
QString headerOf(RenameResultView *result)
{
    const auto labels = result->failureList()->findChildren<QLabel *>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}

// Whether what the user finds at the middle of `target` is `target` (or inside it), once
// the window has handled what is pending.
bool onTop(QWidget *target)
{
    // Layout changes and shows may still be queued after a rename or a resize; without this the
    // position tested could be a stale one.
    QApplication::processEvents();
    return isOnScreen(target);
}

// Sets or clears the immutable flag of folders; root moves nothing into or out of an
// immutable folder. False when the file system has no such flag.
bool setImmutable(const QStringList &folders, bool on)
{
    // The flag is put on the folders themselves and not on the files in them. That is enough to
    // block a rename, since a rename changes the folder's entries.
    return runProgram("chattr", QStringList{on ? QStringLiteral("+i") : QStringLiteral("-i")} + folders);
}

// Clears the flag again however the test ends, so the temporary folder can be removed.
struct ImmutableFolders
{
    // The folders to lock, given as an aggregate initialiser. Declare the object after the
    // FilesHost: locals are destroyed in reverse order, so the flag is gone before the host cleans
    // up.
    QStringList folders;
    bool set()
    {
        return setImmutable(folders, true);
    }
    // Runs on a failed check or a skip too, since both return from the test function. It also runs
    // when set() failed halfway or the test has already cleared the flag; clearing it twice does
    // no harm.
    ~ImmutableFolders() { setImmutable(folders, false); }
};

} // namespace

// Qt Test calls the private slots in the order they are declared, and runs a slot once per row of
// the slot with the same name plus "_data". Hosts and lists are locals of the tests that use them,
// so windows and folders don't carry over from one test to the next; the clipboard does, as it
// belongs to the application.
class TestRenameResultView : public QObject
{
    Q_OBJECT

private slots:
    // Rows stream their values in the order the columns are added here, so a new column needs a
    // value at the same place in each row. The cases pair singular with plural wording, and listed
    // failures with merely counted ones, because these choose between different texts and bodies.
    void stateFollowsTheSummary_data()
    {
        QTest::addColumn<RenameResultSummary>("summary");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("headline");
        // Body is carried as a plain int; the test casts the state's value in the same way before
        // comparing.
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
        // An empty batch still counts as a success, but its body is none: there is no file whose
        // place could be named.
        QTest::newRow("nothing moved, nothing failed")
            << summaryOf(0, 0, 0) << true << "Renamed 0 files" << int(B::none) << "" << "" << "Undo" << true;
        QTest::newRow("one failure listed")
            << summaryOf(2, 1, 1) << false << "Renamed 2 files" << int(B::failureList) << ""
            << "1 file wasn\u2019t renamed:" << "Undo" << true;
        QTest::newRow("none renamed, failures listed")
            << summaryOf(0, 4, 4) << false << "Renamed 0 files" << int(B::failureList) << ""
            << "4 files weren\u2019t renamed:" << "Undo" << true;
        // Two failures without a list fall back to a sentence with the count. The next row drops
        // the error, and the sentence then ends after "2 failed."
        QTest::newRow("failures counted, first error")
            << summaryOf(3, 2, 0, 0, QStringLiteral("Disk full")) << false << "Renamed 3 files" << int(B::failedCount)
            << "2 failed. First error: Disk full" << "" << "Undo" << true;
        QTest::newRow("failures counted, no error")
            << summaryOf(3, 2, 0) << false << "Renamed 3 files" << int(B::failedCount) << "2 failed." << ""
            << "Undo" << true;
        const QString undoMessage = "Undo could not restore every file. Resolve the filename conflict, then retry.";
        // Undo failures change three things at once: the headline speaks of files still renamed,
        // the button becomes Retry Undo, and the offer to keep the files disappears. With no list
        // the body is a general message; the row after this one has a list, which takes that
        // message's place.
        QTest::newRow("undo left one") << summaryOf(1, 0, 0, 1) << false << "1 file is still renamed"
                                       << int(B::undoFailed) << undoMessage << "" << "Retry Undo" << false;
        QTest::newRow("undo left three, listed")
            << summaryOf(3, 0, 3, 3) << false << "3 files are still renamed" << int(B::failureList) << ""
            << "3 files weren\u2019t restored:" << "Retry Undo" << false;
    }
    // Calls resultState() directly, with no widget involved. QTEST compares with the column named
    // in its second argument.
    void stateFollowsTheSummary()
    {
        QFETCH(RenameResultSummary, summary);
        const RenameResultState state = resultState(summary);
        QTEST(state.success, "success");
        // Symbol and colour have no columns since they follow from success, which the line above
        // has already checked against the row.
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
        // Three is the last count shown whole, four the first that gets the fixed box, and nine is
        // far more than the box can hold.
        for (int count : {3, 4, 9}) {
            RenameResultFailureList list;
            list.resize(460, 400);
            list.setSummary(QStringLiteral("header"), summaryOf(0, count, count));
            list.show();
            // Heights and scroll ranges are settled by the layout, so they can't be read until the
            // pending events have run.
            QApplication::processEvents();
            QCOMPARE(list.scrolls(), count > 3);
            QListView *rows = list.rows();
            if (count > 3) {
                QCOMPARE(rows->height(), RenameResultFailureList::scrollingHeight);
                QCOMPARE(rows->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
                // Four rows still fit in the box: its scroll bar is shown but has a range of 0.
                // With nine rows the range is positive. A change to the row height or to
                // scrollingHeight can move this limit of four.
                QCOMPARE(rows->verticalScrollBar()->maximum() > 0, count > 4);
            } else {
                QCOMPARE(rows->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
                QCOMPARE(rows->verticalScrollBar()->maximum(), 0);
                // Index 2 is the last of the three rows; when its lower edge lies inside the view,
                // none of them is cut off.
                QVERIFY(rows->visualRect(rows->model()->index(2, 0)).bottom() < rows->height());
            }
        }
    }

    // Puts other text on the clipboard first, so that the check can't pass on what an earlier test
    // left there and shows that the copy replaces rather than appends. Two failures are used so
    // that the report has to span more than one line.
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
        // One row of three is selected before the rename. All three files are renamed nonetheless,
        // and the selection gives the check after Clear List something to find emptied.
        host.view().setSelectedRows({host.model().rows().first().id});
        host.rename();
        QVERIFY(host.resultOnTop());
        QCOMPARE(host.result->headline()->text(), "Renamed 3 files");
        QCOMPARE(host.result->bodyText()->text(), "Your files are renamed in \u201Cdir\u201D.");
        QVERIFY(host.result->keepLink()->isVisible());
        QVERIFY(!host.result->failureList()->isVisible());

        QVERIFY(clickWhereShown(host.result->revealButton()));
        // Reveal passes the three files in a single call, not in one call per file.
        QCOMPARE(host.list.t.revealer->calls.size(), 1);
        QCOMPARE(host.list.t.revealer->calls.first().size(), 3);

        QVERIFY(clickWhereShown(host.result->clearLink()));
        host.settle();
        QVERIFY(!host.resultOnTop());
        QVERIFY(host.pane().emptyState()->isVisible());
        QVERIFY(host.model().rows().isEmpty());
        QVERIFY(host.view().selectedRows().isEmpty());
        // Clearing empties the list and the selection but leaves the disk alone: the files keep
        // their new names.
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
        // The name the file now has becomes its old name in the list, so a later rename starts
        // from x_a.txt and not from a.txt.
        QCOMPARE(host.model().rows().first().oldName, "x_a.txt");
    }

    void aSourceGoneBeforeRenameIsListedWithItsReasonAndFolder()
    {
        FilesHost host({"a.txt", "b.txt", "c.txt"});
        // The file disappears after it was listed and before the batch runs. The batch must go on
        // past it: a.txt and c.txt are still renamed, and b.txt becomes a failure row.
        QVERIFY(QFile::remove(host.file("b.txt")));
        host.rename();
        QCOMPARE(host.result->headline()->text(), "Renamed 2 files");
        RenameResultFailureList *failures = host.result->failureList();
        QVERIFY(failures->isVisible());
        // The failure list takes the place of the sentence about the location, so the two are not
        // shown together.
        QVERIFY(!host.result->bodyText()->isVisible());
        const QAbstractItemModel *rows = failures->rows()->model();
        QCOMPARE(rows->rowCount(), 1);
        const QModelIndex row = rows->index(0, 0);
        QCOMPARE(row.data().toString(), "b.txt");
        QCOMPARE(row.data(Qt::ToolTipRole).toString(), host.folder());
        // The reason comes from the model's last result, so the row is compared with what the
        // batch recorded and not with a second copy of the wording.
        const QString reason = host.model().lastResult()->failures.first().reason;
        QVERIFY(reason.contains("no longer exists"));
        // The folder is in the tooltip but not in this text: with a single folder involved, the
        // name and the reason are enough.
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
    // Walks one window through the whole cycle. The names on disk show how far it has come: a.txt
    // becomes x_a.txt, then x_x_a.txt after the second rename, and the undo brings back x_a.txt.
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
        // Asks which child widget is really at the pane's centre, since a list covered by the
        // result screen could still report itself visible. childAt() returns null when no child is
        // there, which counts as false.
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
        // Rename stays disabled while the result screen is up; the user first has to leave the
        // screen.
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
        // The undo reverses the second rename alone: the files are back at x_a.txt and x_c.txt,
        // not at a.txt and c.txt. x_b.txt was deleted before that rename, so there is nothing to
        // restore for it.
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
        // This check and those up to settle() look at the undo while it is under way. Settling any
        // earlier would let it finish, and the disabled buttons and the busy indicator would go
        // unseen.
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
        // One blocked file doesn't stop the others: b.txt is restored, x_a.txt stays, and the
        // a.txt in its way is left in place.
        QCOMPARE(treeOf(host.folder()), (QStringList{"a.txt", "b.txt", "x_a.txt"}));
        // The file left is listed: the name it has, the one it should get back, and why.
        QVERIFY(onTop(host.result->failureList()->rows()));
        QCOMPARE(headerOf(host.result), "1 file wasn\u2019t restored:");
        QCOMPARE(rowTexts(host.result),
                 QStringList{"x_a.txt, Should be named \u201Ca.txt\u201D, Couldn't rename to \u201Ca.txt\u201D: "
                             "another file already has that name."});
        QCOMPARE(host.result->failureList()->rows()->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
                 host.folder());
        QVERIFY(clickWhereShown(host.result->failureList()->copyButton()));
        // The copied report gives the full path where the row gives the bare name, since pasted
        // text has no tooltip to tell the folder.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 host.file("x_a.txt") + " (should be named \u201Ca.txt\u201D): Couldn't rename to \u201Ca.txt\u201D: "
                                        "another file already has that name.");
        saveScreenshot(host.window.get(), QStringLiteral("result-undo-left-one"));

        QVERIFY(QFile::remove(host.file("a.txt")));
        QVERIFY(clickWhereShown(host.result->undoButton()));
        host.settle();
        QVERIFY(!host.resultOnTop());
        QCOMPARE(treeOf(host.folder()), (QStringList{"a.txt", "b.txt"}));
    }

    // Another program takes a name while a swap is moved back: one file is left under its
    // temporary name, and the list says so, with the name it should get back; nothing of the
    // other program's is replaced. Once the name is free again Retry Undo restores both.
    void undoRacedByAnotherProgramNamesTheTemporaryName()
    {
        // The test and the session share this object, so the test can arm a fault after the window
        // is built and the first rename has gone through normally.
        auto ops = std::make_shared<FaultyFileOperations>();
        FilesHost host({}, {}, {}, [ops](SessionEnvironment &env) { env.fileOperations = ops; });
        QVERIFY(QDir().mkpath(host.folder()));
        // The contents tell the files apart. After a swap the names in the folder are the same as
        // before, so names alone couldn't show which file is where.
        QVERIFY(writeFile(host.file("a.txt"), "A") && writeFile(host.file("b.txt"), "B"));
        host.model().addFiles({QUrl::fromLocalFile(host.folder())});
        host.settle();
        const QUuid a = host.model().rows().at(0).id;
        const QUuid b = host.model().rows().at(1).id;
        // The two inline names form a swap, in which neither file can go straight to its new name
        // because the other still has it. One of them must pass through a temporary name.
        host.model().renameRowInline(QStringLiteral("b.txt"), a);
        host.model().renameRowInline(QStringLiteral("a.txt"), b);
        host.settle();
        host.rename();
        QCOMPARE(readFile(host.file("a.txt")), QByteArray("B"));

        // From here the undo goes wrong in steps. A leaves b.txt for a temporary name; B should
        // then move from a.txt to b.txt, but a foreign file has appeared there. A now finds a.txt
        // still held by B and b.txt held by the foreign file, so it stays under the temporary
        // name.
        ops->createBefore(host.file("b.txt"));
        QVERIFY(clickWhereShown(host.result->undoButton()));
        host.settle();
        QCOMPARE(readFile(host.file("b.txt")), QByteArray("intruder"));
        QCOMPARE(readFile(host.file("a.txt")), QByteArray("B"));
        const QStringList temporary = treeOf(host.folder()).filter(" (renaming ");
        QCOMPARE(temporary.size(), 1);
        QCOMPARE(readFile(host.file(temporary.first())), QByteArray("A"));

        QCOMPARE(host.result->headline()->text(), "2 files are still renamed");
        QCOMPARE(headerOf(host.result), "2 files weren\u2019t restored:");
        QVERIFY(onTop(host.result->failureList()->rows()));
        const QString taken = "Couldn't rename to \u201Cb.txt\u201D: another file already has that name.";
        // Both files count as still renamed, though for different reasons: the first row explains
        // why the temporary name remains, and the second names the conflict that caused it.
        QCOMPARE(rowTexts(host.result),
                 (QStringList{temporary.first() + ", Under a temporary name; should be named \u201Ca.txt\u201D, "
                                                  "It could be moved neither back to \u201Ca.txt\u201D nor to its new "
                                                  "name \u201Cb.txt\u201D. (" + taken + ")",
                              "a.txt, Should be named \u201Cb.txt\u201D, " + taken}));
        saveScreenshot(host.window.get(), QStringLiteral("result-undo-temporary-name"));

        QVERIFY(QFile::remove(host.file("b.txt")));
        QVERIFY(clickWhereShown(host.result->undoButton()));
        host.settle();
        QVERIFY(!host.resultOnTop());
        QCOMPARE(readFile(host.file("a.txt")), QByteArray("A"));
        QCOMPARE(readFile(host.file("b.txt")), QByteArray("B"));
        // Two names and no third show that the temporary file is gone as well.
        QCOMPARE(treeOf(host.folder()), (QStringList{"a.txt", "b.txt"}));
    }

    // Files in two folders that cannot be changed stay renamed: each row names its folder,
    // since the names alone do not say where the files are. Files elsewhere are restored.
    void undoInProtectedFoldersNamesEachFolder()
    {
        FilesHost host;
        const QString one = host.folder() + "/one";
        const QString two = host.folder() + "/two";
        makeFiles(one, {"a.txt"});
        makeFiles(two, {"b.txt"});
        makeFiles(host.folder(), {"c.txt"});
        host.model().addFiles({QUrl::fromLocalFile(host.folder())});
        host.settle();
        host.rename();
        QCOMPARE(host.result->headline()->text(), "Renamed 3 files");
        // Locked after the rename, which has to succeed first for the undo to have something to
        // fail on.
        ImmutableFolders locked{{one, two}};
        if (!locked.set())
            QSKIP("chattr +i is not available on this file system");

        QVERIFY(clickWhereShown(host.result->undoButton()));
        host.settle();
        // The host's folder isn't locked itself, so c.txt goes back. The subfolders don't appear
        // here because treeOf() lists files only.
        QCOMPARE(treeOf(host.folder()), QStringList{"c.txt"});
        QCOMPARE(treeOf(one), QStringList{"x_a.txt"});
        QCOMPARE(host.result->headline()->text(), "2 files are still renamed");
        // Spells out a row's expected text. Unlike in the tests with a single folder, it has an
        // "in <folder>" part between the wanted name and the reason.
        const auto row = [](const QString &name, const QString &folder) {
            return "x_" + name + ", Should be named \u201C" + name + "\u201D, in " + folder + ", \u201Cx_" + name
                   + "\u201D couldn't be renamed because it or its folder is protected against changes.";
        };
        const QStringList expected{row("a.txt", one), row("b.txt", two)};
        QStringList texts = rowTexts(host.result);
        // Sorted so that the check doesn't depend on the order in which the undo reports its
        // failures.
        texts.sort();
        QCOMPARE(texts, expected);
        saveScreenshot(host.window.get(), QStringLiteral("result-undo-protected-folders"));

        QVERIFY(setImmutable({one, two}, false));
        QVERIFY(clickWhereShown(host.result->undoButton()));
        host.settle();
        QVERIFY(!host.resultOnTop());
        QCOMPARE(treeOf(one), QStringList{"a.txt"});
        QCOMPARE(treeOf(two), QStringList{"b.txt"});
    }

    // Whatever the number of failures, the buttons are where the user can click them, at
    // the window's first size and its smallest: the list scrolls within itself. A list that
    // replaces another (the undo's after the rename's) starts at its top, as does the screen.
    void buttonsStayOnScreenWithHundredsOfFailures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("first size") << QSize(1020, 560);
        QTest::newRow("smallest size") << QSize(1000, 480);
    }
    void buttonsStayOnScreenWithHundredsOfFailures()
    {
        QFETCH(QSize, size);
        const QStringList names = numberedNames(600);
        FilesHost host(names);
        host.window->resize(size);
        QApplication::processEvents();
        // Removes the names at indexes 0, 2, 4 up to 598, which leaves 300 files to rename and 300
        // to fail. The first one left is f00001.txt, which the later checks look for.
        for (int i = 0; i < 300; ++i)
            QVERIFY(QFile::remove(host.file(names.at(2 * i))));
        QVERIFY(clickWhereShown(host.pane().toolbar()->renameButton()));
        host.settle();
        QCOMPARE(host.result->headline()->text(), "Renamed 300 files");
        QCOMPARE(headerOf(host.result), "300 files weren\u2019t renamed:");
        QListView *rows = host.result->failureList()->rows();
        // The element type is written out because the pointers are of different widget classes,
        // from which a plain braced list can't deduce a common type.
        for (QWidget *control : std::initializer_list<QWidget *>{rows, host.result->failureList()->copyButton(),
                                                                host.result->revealButton(), host.result->undoButton(),
                                                                host.result->clearLink(), host.result->keepLink()})
            QVERIFY2(onTop(control), qPrintable(control->accessibleName()));
        // A range of 0 means that the screen itself has nothing to scroll; the long list scrolls
        // inside its own box.
        QCOMPARE(host.result->verticalScrollBar()->maximum(), 0);
        saveScreenshot(host.window.get(),
                       QStringLiteral("result-300-failures-%1x%2").arg(size.width()).arg(size.height()));
        QVERIFY(clickWhereShown(host.result->revealButton()));
        QCOMPARE(host.list.t.revealer->calls.size(), 1);

        // The user reads to the end of the list, then undoes in a folder that cannot change.
        rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
        // Makes sure the list really was scrolled, since otherwise the later check that it is back
        // at 0 would prove nothing.
        QVERIFY(rows->verticalScrollBar()->value() > 0);
        ImmutableFolders locked{{host.folder()}};
        if (!locked.set())
            QSKIP("chattr +i is not available on this file system");
        QVERIFY(clickWhereShown(host.result->undoButton()));
        host.settle();
        QCOMPARE(host.result->headline()->text(), "300 files are still renamed");
        QCOMPARE(headerOf(host.result), "300 files weren\u2019t restored:");
        QCOMPARE(rows->verticalScrollBar()->value(), 0);
        QCOMPARE(rowTexts(host.result).first(),
                 "x_f00001.txt, Should be named \u201Cf00001.txt\u201D, \u201Cx_f00001.txt\u201D couldn't be renamed "
                 "because it or its folder is protected against changes.");
        // The Keep link is missing from this round because it isn't offered after an undo that
        // left files renamed.
        for (QWidget *control : std::initializer_list<QWidget *>{rows, host.result->revealButton(),
                                                                host.result->undoButton(), host.result->clearLink()})
            QVERIFY2(onTop(control), qPrintable(control->accessibleName()));
        QCOMPARE(host.result->verticalScrollBar()->maximum(), 0);
        saveScreenshot(host.window.get(),
                       QStringLiteral("result-300-undo-failures-%1x%2").arg(size.width()).arg(size.height()));

        QVERIFY(setImmutable({host.folder()}, false));
        QVERIFY(clickWhereShown(host.result->undoButton()));
        host.settle();
        QVERIFY(!host.resultOnTop());
        // Of the 600 files 300 were deleted, so a full undo leaves 300, under their old names.
        QCOMPARE(treeOf(host.folder()).size(), 300);
        QVERIFY(QFile::exists(host.file("f00001.txt")));
    }

    // Saves pictures for a person to look at and checks nothing itself, so it is skipped unless a
    // folder for them is set. Five states at two sizes make ten images, such as
    // result-undo-failed-1000x480.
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
            {"undo-failed", summaryOf(2, 0, 0, 2)},
            {"undo-listed", summaryOf(5, 0, 5, 5)}};
        for (const QSize size : {QSize(1000, 480), QSize(1400, 900)}) {
            host.window->resize(size);
            for (const auto &[name, summary] : states) {
                // Puts the summary straight into the model, so the screen can show states such as
                // a full volume without any file being moved.
                ControllerTestAccess::setLastResult(host.model(), summary);
                // Runs the event loop for a moment so that the new state is laid out and painted
                // before the picture is taken.
                QTest::qWait(100);
                saveScreenshot(host.window.get(), QStringLiteral("result-%1-%2x%3")
                                                      .arg(name)
                                                      .arg(size.width())
                                                      .arg(size.height()));
            }
        }
    }
};

// Supplies main() with the application object that widgets need. The moc file has to be included
// below it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestRenameResultView)
#include "tst_renameresultview.moc"
