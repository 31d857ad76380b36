/*
 * Checks the notices of the file list, first as plain text and then as live widgets. The table and
 * the order test pass a NoticeInputs value to noticeTexts() and compare the NoticeText entries
 * that come back, with no window at all. The other tests build a FilesHost from file names and
 * rename actions, click the buttons the notices offer, let the host settle and then read both the
 * model and the notice rows. The naming tests also hand the host a FakeAIServices that they keep a
 * pointer to, so its fields can be changed between two clicks.
 */
#include "window/FilesHostFixture.h"
#include "model/AINaming.h"
#include "session/ScanSettingKeys.h"
#include "support/AccessibilityAudit.h"
#include "support/ControllerTestAccess.h"
#include "support/FakeAIServices.h"
#include "window/style/FittedLabel.h"
#include "window/files/StatusBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

// Lets a NoticeInputs value sit in a column of the test table, which stores its cells by meta
// type. The macro specializes a template of Qt's, so it has to stay at global scope, outside the
// anonymous namespace.
Q_DECLARE_METATYPE(NoticeInputs)

namespace {

using Kind = NoticeText::Kind;

// The text files of these tests have no camera model, so a name built from this token alone lacks
// information for every one of them.
RenameAction cameraModelAction()
{
    return customFormat({FormatToken::metadata(QStringLiteral("Camera Model"))});
}

// Starts from default inputs, which give no notice at all, and lets the caller set only the fields
// of one notice. That is why texts() can insist on exactly one entry per row.
NoticeInputs inputs(std::function<void(NoticeInputs &)> set)
{
    NoticeInputs in;
    set(in);
    return in;
}

QString messageOf(const QList<NoticeText> &notices, Kind kind)
{
    for (const NoticeText &notice : notices) {
        if (notice.kind == kind)
            return notice.message;
    }
    return {};
}

} // namespace

class TestNoticeList : public QObject
{
    Q_OBJECT

private slots:
    // Each row holds the inputs, the one kind they must give, its message and the text of its
    // control. The kind travels as an int and is cast on both sides. An empty control means that
    // the notice offers nothing to click.
    void texts_data()
    {
        QTest::addColumn<NoticeInputs>("in");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("control");

        // The tail that both duplicate messages share. The name in it is a fixed example:
        // numberedNamesShowAndShowAll() gets the same words from files called a.txt to c.txt.
        const QString numbered = QStringLiteral(", so a number was added (like \u201CPhoto 2.jpg\u201D).");
        QTest::newRow("blocked 1") << inputs([](auto &in) { in.blockedNameCount = 1; }) << int(Kind::blockedNames)
                                   << "1 file would get a name that can\u2019t be used (blank, hidden or too long), so "
                                      "it will be skipped."
                                   << "";
        // The count changes the end of the sentence too: "it will be skipped" becomes "they will
        // be skipped".
        QTest::newRow("blocked 2") << inputs([](auto &in) { in.blockedNameCount = 2; }) << int(Kind::blockedNames)
                                   << "2 files would get a name that can\u2019t be used (blank, hidden or too long), "
                                      "so they will be skipped."
                                   << "";
        // One file changes three places at once: "file is", "its new name" and the toggle's "Skip
        // this file". The next row has the plural of each.
        QTest::newRow("missing 1, one label")
            << inputs([](auto &in) {
                   in.missingInfoCount = 1;
                   in.missingInfoLabels = {"Camera Model"};
               })
            << int(Kind::missingInfo) << "1 file is missing information for its new name (Camera Model)."
            << "Skip this file";
        QTest::newRow("missing n, two labels")
            << inputs([](auto &in) {
                   in.missingInfoCount = 3;
                   in.missingInfoLabels = {"Artist", "Album"};
               })
            << int(Kind::missingInfo) << "3 files are missing information for their new names (Artist and Album)."
            << "Skip these files";
        // Three labels are still all written out, with a comma first and "and" before the last.
        QTest::newRow("missing n, three labels")
            << inputs([](auto &in) {
                   in.missingInfoCount = 2;
                   in.missingInfoLabels = {"A", "B", "C"};
               })
            << int(Kind::missingInfo) << "2 files are missing information for their new names (A, B and C)."
            << "Skip these files";
        // Beyond that the first three are named and the rest counted: five labels leave 5 - 3 = 2,
        // so "A, B, C and 2 more". The 4 at the start is the number of files and has nothing to do
        // with the labels.
        QTest::newRow("missing n, five labels")
            << inputs([](auto &in) {
                   in.missingInfoCount = 4;
                   in.missingInfoLabels = {"A", "B", "C", "D", "E"};
               })
            << int(Kind::missingInfo) << "4 files are missing information for their new names (A, B, C and 2 more)."
            << "Skip these files";
        QTest::newRow("list 1") << inputs([](auto &in) { in.listFileCount = 1; }) << int(Kind::listFiles)
                                << "Showing the 1 file from your list. Only it will be renamed." << "Show All";
        // Zero is a real value here, unlike in the default inputs, which give no list notice. A
        // list that matches no file still has to say so and offer Show All, and it takes the
        // plural wording.
        QTest::newRow("list 0") << inputs([](auto &in) { in.listFileCount = 0; }) << int(Kind::listFiles)
                                << "Showing the 0 files from your list. Only they will be renamed." << "Show All";
        QTest::newRow("list n") << inputs([](auto &in) { in.listFileCount = 7; }) << int(Kind::listFiles)
                                << "Showing the 7 files from your list. Only they will be renamed." << "Show All";
        QTest::newRow("duplicates 1") << inputs([](auto &in) { in.duplicateCount = 1; }) << int(Kind::duplicates)
                                      << "1 new name was already taken" + numbered << "Show";
        QTest::newRow("duplicates n") << inputs([](auto &in) { in.duplicateCount = 12; }) << int(Kind::duplicates)
                                      << "12 new names were already taken" + numbered << "Show";
        // The duplicate count is left at its default, yet the notice must stand. While the filter
        // is on, its Show All is what brings the other files back, so it can't vanish when no name
        // needs a number any more.
        QTest::newRow("adjusted only, none numbered")
            << inputs([](auto &in) { in.filterAdjustedOnly = true; }) << int(Kind::duplicates)
            << "Only these files will be renamed, so some may not need a number now." << "Show All";
        QTest::newRow("cancelled 1") << inputs([](auto &in) { in.aiNamingCancelledCount = 1; })
                                     << int(Kind::aiCancelled) << "AI naming cancelled: 1 file keeps its current name."
                                     << "Resume";
        QTest::newRow("cancelled n") << inputs([](auto &in) { in.aiNamingCancelledCount = 5; })
                                     << int(Kind::aiCancelled)
                                     << "AI naming cancelled: 5 files keep their current name." << "Resume";
        // Sets the count and the reason together. The reason picks the sentence and the count
        // picks between "1 file keeps its name" and "7 files keep their names". The inner lambda
        // copies both values.
        const auto failed = [](int count, AIFailure failure) {
            return inputs([count, failure](auto &in) {
                in.aiNamingFailedCount = count;
                in.aiNamingFailure = failure;
            });
        };
        QTest::newRow("not answering 1")
            << failed(1, AIFailure::notAnswering) << int(Kind::aiFailed)
            << "The AI model server isn\u2019t answering: 1 file keeps its name." << "Try Again";
        QTest::newRow("not answering n")
            << failed(7, AIFailure::notAnswering) << int(Kind::aiFailed)
            << "The AI model server isn\u2019t answering: 7 files keep their names." << "Try Again";
        // Needs an endpoint as well, so it doesn't go through failed(). The message names the
        // server and leaves out the count of 2, and there is no control.
        QTest::newRow("not on this computer")
            << inputs([](auto &in) {
                   in.aiNamingFailedCount = 2;
                   in.aiNamingFailure = AIFailure::notLocal;
                   in.aiNamingEndpoint = QStringLiteral("http://192.168.1.20:8080");
               })
            << int(Kind::aiFailed)
            << "The AI model server \u201Chttp://192.168.1.20:8080\u201D is not on this computer; nothing is sent to it."
            << "";
        QTest::newRow("gave up") << failed(7, AIFailure::gaveUp) << int(Kind::aiFailed)
                                 << "The AI model server stopped responding: 7 files keep their names."
                                 << "Try Again";
        QTest::newRow("errors") << failed(2, AIFailure::serverError) << int(Kind::aiFailed)
                                << "The AI model server answered with errors: 2 files keep their names."
                                << "Try Again";
        QTest::newRow("no usable name") << failed(3, AIFailure::unusableAnswer) << int(Kind::aiFailed)
                                        << "The AI model gave no usable names: 3 files keep their names."
                                        << "Try Again";
        // The pair never reaches the message, which reads the same whatever the numbers are. They
        // go to the progress fields, which the next test reads.
        QTest::newRow("naming") << inputs([](auto &in) { in.aiNamingProgress = qMakePair(2, 9); })
                                << int(Kind::aiNaming) << "Generating names\u2026" << "Cancel";
    }
    // Runs once per row of texts_data(). The size is compared first because first() must not be
    // called on an empty list, and a failed QCOMPARE leaves the function before that can happen.
    void texts()
    {
        QFETCH(NoticeInputs, in);
        QFETCH(int, kind);
        const QList<NoticeText> notices = noticeTexts(in);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(int(notices.first().kind), kind);
        QTEST(notices.first().message, "message");
        QTEST(notices.first().control, "control");
    }

    void noticesKeepTheirOrderAndCountsOfZeroHideThem()
    {
        QVERIFY(noticeTexts(NoticeInputs{}).isEmpty());
        NoticeInputs all;
        // Naming counts as running because the pair is set, not because of its numbers, so 0 and 0
        // still give the notice.
        all.aiNamingProgress = qMakePair(0, 0);
        all.blockedNameCount = all.missingInfoCount = all.duplicateCount = all.aiNamingCancelledCount = 1;
        all.listFileCount = 1;
        all.aiNamingFailedCount = 1;
        QList<Kind> kinds;
        for (const NoticeText &notice : noticeTexts(all))
            kinds.append(notice.kind);
        // With every notice raised at once, the comparison fixes their order from top to bottom
        // and also shows that none is missing or doubled.
        QCOMPARE(kinds, (QList<Kind>{Kind::aiNaming, Kind::blockedNames, Kind::missingInfo, Kind::listFiles,
                                     Kind::duplicates, Kind::aiCancelled, Kind::aiFailed}));
        // Naming that starts with nothing counted: an empty bar of range 1 and "0 of 0".
        const NoticeText naming = noticeTexts(all).first();
        // The maximum is raised to 1 because a QProgressBar whose minimum and maximum are both 0
        // turns into a moving busy bar instead of an empty one.
        QCOMPARE(naming.progressMaximum, 1);
        QCOMPARE(naming.progressValue, 0);
        QCOMPARE(naming.progressText, "0 of 0");
    }

    void numberedNamesShowAndShowAll()
    {
        // All three files ask for "same.txt". One can have it and the other two get a number,
        // hence "2 new names" for three files.
        FilesHost host({"a.txt", "b.txt", "c.txt"}, {customFormat({FormatToken::literal("same")})});
        QCOMPARE(host.notices->message(Kind::duplicates),
                 "2 new names were already taken, so a number was added (like \u201CPhoto 2.jpg\u201D).");
        QPushButton *show = host.notices->button(Kind::duplicates);
        QCOMPARE(show->text(), "Show");
        QCOMPARE(show->toolTip(), "Show only the files that had a number added");
        QTest::mouseClick(show, Qt::LeftButton);
        host.settle();
        QCOMPARE(host.model().visibleRows().size(), 2);
        QCOMPARE(show->text(), "Show All");
        QCOMPARE(host.notices->message(Kind::duplicates),
                 "Only these files will be renamed, so some may not need a number now.");
        // The same button is clicked again through the pointer taken earlier. The row has to
        // change its button's text, not replace the button.
        QTest::mouseClick(show, Qt::LeftButton);
        host.settle();
        QCOMPARE(host.model().visibleRows().size(), 3);
        QVERIFY(host.notices->message(Kind::duplicates).startsWith("2 new names"));
    }

    void hiddenNamesAreBlocked()
    {
        // The prefix turns "a.txt" into ".a.txt", a hidden name.
        FilesHost host({"a.txt"}, {prefixAction(".")});
        QCOMPARE(host.notices->message(Kind::blockedNames),
                 "1 file would get a name that can\u2019t be used (blank, hidden or too long), so it will be skipped.");
        QVERIFY(host.notices->row(Kind::blockedNames)->isVisible());
        // A row can be asked for even while its notice isn't showing, so the test is for
        // visibility and not for a null pointer.
        QVERIFY(!host.notices->row(Kind::duplicates)->isVisible());
    }

    // The toggle writes the setting through the controller, and a write the controller
    // refuses (a result is shown) snaps back.
    void skipToggleStoresTheSettingAndSnapsBackWhenRefused()
    {
        FilesHost host({"a.txt", "b.txt"}, {cameraModelAction()});
        QCOMPARE(host.notices->message(Kind::missingInfo),
                 "2 files are missing information for their new names (Camera Model).");
        QCheckBox *skip = host.notices->skipToggle();
        QCOMPARE(skip->text(), "Skip these files");
        // The toggle and the other controls in the notices must each have a name for assistive
        // technology, so the audit has to come back empty.
        QCOMPARE(unnamedControls(host.notices), QStringList());
        QVERIFY(!skip->isChecked());
        QTest::mouseClick(skip, Qt::LeftButton);
        host.settle();
        QVERIFY(host.model().skipMissingInfo());
        // Reads the stored value as well as the model, so a toggle that changed only the model
        // would fail here.
        QCOMPARE(host.list.t.store->value(ScanSettingKeys::skipMissingInfo).toBool(), true);
        QVERIFY(skip->isChecked());

        // Puts a result into the model without renaming anything. The toggle is checked right
        // after it with no settle, so the lock has to follow at once.
        ControllerTestAccess::setLastResult(host.model(), RenameResultSummary{});
        QVERIFY(!skip->isEnabled());
        // A click that gets through anyway (the lock came after the click was on its way).
        skip->setEnabled(true);
        QTest::mouseClick(skip, Qt::LeftButton);
        // The click unticked the box, so finding it ticked again proves that it was put back from
        // the model. This too has to happen within the click, since nothing settles in between.
        QVERIFY(host.model().skipMissingInfo());
        QVERIFY(skip->isChecked());
    }

    void listedFilesNoticeAndShowAllLockedWithTheList()
    {
        FilesHost host({"a.txt", "b.txt", "c.txt"});
        const RenameRow first = host.model().rows().first();
        // Names one file of three by its row id, which gives the singular "Only it will be
        // renamed".
        host.model().applyListNames({{first.id, QStringLiteral("one.txt")}});
        host.settle();
        QCOMPARE(host.notices->message(Kind::listFiles), "Showing the 1 file from your list. Only it will be renamed.");
        QPushButton *showAll = host.notices->button(Kind::listFiles);
        QVERIFY(showAll->isEnabled());

        host.rename();
        QVERIFY(host.model().lastResult());
        // While the result is up the list can't be dropped, so Show All stays in place but is
        // disabled.
        QVERIFY(!showAll->isEnabled());
        // Keeping the files closes the result, and the list that was just renamed goes with it.
        QTest::mouseClick(host.result->keepLink(), Qt::LeftButton);
        host.settle();
        QVERIFY(!host.notices->row(Kind::listFiles)->isVisible());

        // Ids are read from the rows again after the rename, not reused from before it. This
        // second list is there to show that Show All has been unlocked.
        host.model().applyListNames({{host.model().rows().at(1).id, QStringLiteral("two.txt")}});
        host.settle();
        QVERIFY(showAll->isEnabled());
        QTest::mouseClick(showAll, Qt::LeftButton);
        host.settle();
        QVERIFY(!host.notices->row(Kind::listFiles)->isVisible());
        // Show All drops the list, so all three files are back and not only the one it named.
        QCOMPARE(host.model().visibleRows().size(), 3);
    }

    void namingByContentCancelThenResume()
    {
        auto ai = std::make_shared<FakeAIServices>();
        // The answers are names without an extension. "beach" for a.txt ends up as "beach.txt".
        ai->names = {{"a.txt", "beach"}, {"b.txt", "forest"}};
        FilesHost host({"a.txt", "b.txt"}, {customFormat({FormatToken::metadata(AINaming::tokenName())})}, ai);
        QVERIFY(host.model().isAINamingActive());
        // Time in the session is the fixture's own clock, so it is moved by hand. Only pending
        // events are processed here and settle() is not called, because the naming must still be
        // running for the checks that follow.
        host.list.t.clock->advance(300ms);
        QApplication::processEvents();
        QCOMPARE(host.notices->message(Kind::aiNaming), "Generating names\u2026");
        // The range is the two files to be named, and none has been answered yet.
        QCOMPARE(host.notices->namingProgress()->maximum(), 2);
        QCOMPARE(host.notices->namingProgress()->value(), 0);
        QVERIFY(host.notices->namingProgress()->maximumWidth() <= 160);

        QTest::mouseClick(host.notices->button(Kind::aiNaming), Qt::LeftButton);
        host.settle();
        QVERIFY(!host.notices->row(Kind::aiNaming)->isVisible());
        QCOMPARE(host.notices->message(Kind::aiCancelled), "AI naming cancelled: 2 files keep their current name.");

        // Resume asks again for the files that Cancel left without a name, so both must end up
        // with their answers.
        QTest::mouseClick(host.notices->button(Kind::aiCancelled), Qt::LeftButton);
        host.settle();
        host.settle();
        QVERIFY(!host.notices->row(Kind::aiCancelled)->isVisible());
        QStringList names;
        for (const RenameRow &row : host.model().rows())
            names.append(row.newName);
        QCOMPARE(names, (QStringList{"beach.txt", "forest.txt"}));
    }

    // A server that fails the files is told under the list, with the count, and Try Again
    // (the button on top where it stands) asks for those files again.
    void namingFailureIsToldAndTriedAgain()
    {
        auto ai = std::make_shared<FakeAIServices>();
        ai->names = {{"a.txt", "beach"}, {"b.txt", "forest"}};
        // Both files have an answer as well as a failure, and the failure wins. That way the retry
        // needs nothing more than the failures removed.
        ai->failures = {{"a.txt", AIFailure::gaveUp}, {"b.txt", AIFailure::gaveUp}};
        FilesHost host({"a.txt", "b.txt"}, {customFormat({FormatToken::metadata(AINaming::tokenName())})}, ai);
        host.settle();
        host.settle();
        QVERIFY(!host.model().isAINamingActive());
        QCOMPARE(host.notices->message(Kind::aiFailed),
                 "The AI model server stopped responding: 2 files keep their names.");
        QPushButton *tryAgain = host.notices->button(Kind::aiFailed);
        QCOMPARE(tryAgain->text(), "Try Again");
        host.window->resize(1020, 560);
        // Runs the event loop for a moment so that the new size is laid out before the picture is
        // taken and positions are read.
        QTest::qWait(50);
        saveScreenshot(host.window.get(), QStringLiteral("naming-failure-1020x560"));
        // Whole at the default window size.
        FittedLabel *message = host.notices->row(Kind::aiFailed)->message;
        QVERIFY2(!message->isCut(), qPrintable(message->shownLines().join(u'|')));
        // Asks the window which widget lies on top at the button's centre. QTest::mouseClick sends
        // its event straight to the widget it is given, so the click below would work even if
        // something covered the button.
        const QPoint centre = tryAgain->mapTo(host.window.get(), tryAgain->rect().center());
        QCOMPARE(host.window->childAt(centre), tryAgain);

        // The host uses this same object, so the failures have to be gone before the click for the
        // retry to get the names.
        ai->failures.clear();
        QTest::mouseClick(tryAgain, Qt::LeftButton);
        host.settle();
        host.settle();
        QVERIFY(!host.notices->row(Kind::aiFailed)->isVisible());
        QStringList names;
        for (const RenameRow &row : host.model().rows())
            names.append(row.newName);
        QCOMPARE(names, (QStringList{"beach.txt", "forest.txt"}));
    }

    // A server refused for not being on this computer is named, whole at the default
    // window size, and no Try Again is offered: asking again cannot help.
    void aServerNotOnThisComputerIsNamedWithoutTryAgain()
    {
        auto ai = std::make_shared<FakeAIServices>();
        // The service is unavailable and gives the endpoint it refused. That endpoint is what the
        // message must quote.
        ai->available = false;
        ai->refused = QStringLiteral("http://192.168.1.20:8080");
        FilesHost host({"a.txt", "b.txt"}, {customFormat({FormatToken::metadata(AINaming::tokenName())})}, ai);
        host.settle();
        host.window->resize(1020, 560);
        QTest::qWait(50);
        saveScreenshot(host.window.get(), QStringLiteral("naming-not-local-1020x560"));
        QCOMPARE(host.notices->message(Kind::aiFailed),
                 "The AI model server \u201Chttp://192.168.1.20:8080\u201D is not on this computer; nothing is sent to "
                 "it.");
        NoticeRow *row = host.notices->row(Kind::aiFailed);
        QVERIFY2(!row->message->isCut(), qPrintable(row->message->shownLines().join(u'|')));
        // Nothing at the row's trailing end but the row itself and its message.
        for (int x = row->width() - 12; x > row->width() - 100; x -= 4) {
            // Probes 22 points at mid height, from 12 to 96 pixels off the right edge in steps of
            // 4. A point with no child gives null, which passes the cast check as well.
            QWidget *onTop = row->childAt(QPoint(x, row->height() / 2));
            QVERIFY2(!qobject_cast<QPushButton *>(onTop), qPrintable(QString::number(x)));
        }
        // isHidden() asks whether the button itself was hidden, whatever the state of its parents,
        // which is stricter than not being visible.
        QVERIFY(row->button->isHidden());
    }

    // Notices 2, 3 and 5 over a status bar that offers two undos.
    void screenshot()
    {
        // Makes pictures for people to look at and compares nothing, so it runs only when a folder
        // for them is set.
        if (qEnvironmentVariableIsEmpty("QV_SCREENSHOT_DIR"))
            QSKIP("QV_SCREENSHOT_DIR not set");
        FilesHost host({"a.txt", "b.txt", "c.txt", "d.txt"});
        // Each round renames, keeps the files and selects the renamer again so that there is
        // something to rename in the next one. Two rounds leave two undos. The notice numbers
        // above count along the order fixed earlier: blocked names, missing information and
        // duplicates.
        for (int batch = 0; batch < 2; ++batch) {
            host.rename();
            QTest::mouseClick(host.result->keepLink(), Qt::LeftButton);
            host.settle();
            host.model().selectRenamer(QStringLiteral("r"));
            host.settle();
        }
        RenameSequence renamer = host.model().renamers().first();
        host.model().setAction(renamer.uuid, renamer.actions.first().id,
                               [&] {
                                   // One action brings up two notices: no file has a camera model,
                                   // and all four would get the same name.
                                   RenameAction action =
                                       customFormat({FormatToken::metadata(QStringLiteral("Camera Model")),
                                                     FormatToken::literal("same")});
                                   // The new action takes over the id of the one it replaces,
                                   // since setAction() is told by id which action to change.
                                   action.id = renamer.actions.first().id;
                                   return action;
                               }());
        host.settle();
        // A hidden name typed into one row adds the blocked notice.
        host.model().renameRowInline(QStringLiteral(".hidden"), host.model().rows().first().id);
        host.settle();
        host.window->resize(1400, 900);
        QTest::qWait(100);
        saveScreenshot(host.window.get(), QStringLiteral("notices-and-status-1400x900"));
        // The same state again in a small window, where the notices and the status bar have far
        // less room.
        host.window->resize(1000, 480);
        QTest::qWait(100);
        saveScreenshot(host.window.get(), QStringLiteral("notices-and-status-1000x480"));
    }
};

QTEST_MAIN(TestNoticeList)
#include "tst_noticelist.moc"
