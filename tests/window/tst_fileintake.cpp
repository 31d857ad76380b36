/*
 * Follows files handed to the application from FileIntake to the file list. The first tests use a
 * bare intake with lambdas as receiver and window opener, and turn the event loop by hand to tell
 * what happens at once from what waits. The later ones open the main window, which takes the files
 * itself, and run the queued list jobs through the fixture's runner before counting rows.
 */
#include "WindowFixture.h"
#include "window/StatusAlert.h"

#include <QMessageBox>

namespace {

QList<QUrl> urls(const QStringList &paths)
{
    QList<QUrl> result;
    for (const QString &path : paths)
        result.append(QUrl::fromLocalFile(path));
    return result;
}

} // namespace

// Deliveries are kept until there is a receiver, then passed on; an empty delivery does nothing.
class TestFileIntake : public QObject
{
    Q_OBJECT

private slots:
    void filesWaitForTheReceiverAndArriveInOneCall()
    {
        FileIntake intake;
        // An empty activation keeps this test from bringing any window forward.
        intake.setActivation([] {});
        int windowRequests = 0;
        intake.setOpenWindow([&windowRequests] { ++windowRequests; });
        intake.deliver(urls({"/a", "/b"}));
        intake.deliver(urls({"/c"}));
        QCOMPARE(windowRequests, 0); // asked for on a later turn
        QApplication::processEvents();
        QVERIFY(windowRequests >= 1);

        QList<QList<QUrl>> calls;
        // Setting the receiver takes the waiting files out of pending at once, but they are handed
        // over on a later turn. A delivery in between therefore overtakes them: "/d" arrives
        // first, then "/a", "/b" and "/c" merged into one call although they came in two.
        intake.setReceiver([&calls](const QList<QUrl> &files) { calls.append(files); });
        QVERIFY(calls.isEmpty());
        QVERIFY(intake.pending().isEmpty());
        // Delivered after the receiver came: handed over at once, before the waiting ones.
        intake.deliver(urls({"/d"}));
        QCOMPARE(calls, QList<QList<QUrl>>{urls({"/d"})});
        QApplication::processEvents();
        QCOMPARE(calls, (QList<QList<QUrl>>{urls({"/d"}), urls({"/a", "/b", "/c"})}));
    }

    void filesWaitAgainWhenTheReceiverGoes()
    {
        FileIntake intake;
        intake.setActivation([] {});
        // The receiver is tied to this object. Once it is destroyed the lambda must not be called,
        // and new files go back to waiting.
        auto owner = std::make_unique<QObject>();
        int calls = 0;
        intake.setReceiver([&calls](const QList<QUrl> &) { ++calls; }, owner.get());
        owner.reset();
        intake.deliver(urls({"/a"}));
        QCOMPARE(calls, 0);
        QCOMPARE(intake.pending(), urls({"/a"}));
    }

    // Only a real delivery brings the application forward.
    void deliveryRestoresAMinimisedWindow_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("restored");
        QTest::newRow("no files") << QStringList{} << false;
        QTest::newRow("a file") << QStringList{"/a"} << true;
    }

    void deliveryRestoresAMinimisedWindow()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, restored);
        // No activation is set here, so the intake's own is the one that restores the window.
        FileIntake intake;
        int received = 0;
        int windowRequests = 0;
        intake.setReceiver([&received](const QList<QUrl> &) { ++received; });
        intake.setOpenWindow([&windowRequests] { ++windowRequests; });
        QWidget window;
        window.showMinimized();
        QVERIFY(window.isMinimized());
        intake.deliver(urls(files));
        QApplication::processEvents();
        QCOMPARE(!window.isMinimized(), restored);
        QCOMPARE(received, restored ? 1 : 0);
        // With a receiver in place no window is asked for, even when files arrive.
        QCOMPARE(windowRequests, 0);
    }

    void filesDeliveredBeforeTheWindowReachTheList()
    {
        WindowFixture f;
        makeFiles(f.list.path(), {"a.txt", "b.txt"});
        // The window does not exist yet, so the files wait in the intake until opening it brings a
        // receiver.
        f.intake.deliver(urls({f.list.path("a.txt"), f.list.path("b.txt")}));
        f.open();
        QTRY_VERIFY(f.intake.pending().isEmpty());
        f.list.t.runner->runAll();
        QCOMPARE(f.model().rows().size(), 2);
    }

    void deliveryEmptiesTheSelection()
    {
        WindowFixture f;
        makeFiles(f.list.path("first"), {"a.txt"});
        makeFiles(f.list.path("second"), {"b.txt"});
        f.list.load(f.list.path("first"));
        f.open();
        // The selection must be empty right after the delivery, before the runner has loaded the
        // second folder; the rows from both folders are there only after that.
        f.view().setSelectedRows({f.model().rows().first().id});
        f.intake.deliver(urls({f.list.path("second")}));
        QVERIFY(f.view().selectedRows().isEmpty());
        f.list.t.runner->runAll();
        QCOMPARE(f.model().rows().size(), 2);
    }

    void deliveryDuringARenameIsRefusedWithTheAlert()
    {
        WindowFixture f;
        makeFiles(f.list.path(), {"a.txt"});
        f.list.load(f.list.path());
        f.open();
        f.model().rename();
        QVERIFY(f.model().isRenaming());
        // The rename's jobs are still queued, as the runner has not run. An unchanged count after
        // the delivery shows that no loading was started for the refused files.
        const qsizetype jobs = f.list.t.runner->jobCount();

        f.intake.deliver(urls({f.list.path("a.txt")}));
        const QString wait = QStringLiteral("Wait for the current rename to finish, then try again.");
        QCOMPARE(f.model().statusMessage(), wait);
        QMessageBox *alert = f.view().statusAlert()->box();
        QVERIFY(alert && alert->isVisible());
        QCOMPARE(alert->informativeText(), wait);
        QCOMPARE(f.list.t.runner->jobCount(), jobs);
        // Lets the rename finish before the fixture is torn down.
        f.list.t.runner->runAll();
    }
};

QTEST_MAIN(TestFileIntake)
#include "tst_fileintake.moc"
