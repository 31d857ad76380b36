#include "WindowFixture.h"
#include "platform/PreferencesStore.h"
#include "support/HeldFolderLock.h"
#include "support/SmallVolume.h"
#include "window/sidebar/RenamersSaveNotice.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

QAbstractButton *buttonTitled(QMessageBox *box, const QString &title)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

} // namespace

class TestQuitGuard : public QObject
{
    Q_OBJECT

private slots:
    // Each step acts on a list of one file "a.txt" renamed to "x_a.txt" by a batch that the
    // manual task runner holds until "finish".
    void quitWaitsForMovingFiles_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("quits");
        QTest::newRow("idle") << QStringList{"request"} << 1;
        QTest::newRow("idle with a result shown") << QStringList{"rename", "finish", "request"} << 1;
        QTest::newRow("Quit When Done, then the batch ends")
            << QStringList{"rename", "request", "quitWhenDone", "expect 0", "finish"} << 1;
        QTest::newRow("the batch ends while the box is up")
            << QStringList{"rename", "request", "finish", "expect 0", "quitWhenDone"} << 1;
        QTest::newRow("Don't Quit") << QStringList{"rename", "request", "dontQuit", "finish"} << 0;
        QTest::newRow("Escape is Don't Quit") << QStringList{"rename", "request", "escape", "finish"} << 0;
        QTest::newRow("asked again while the box is up")
            << QStringList{"rename", "request", "request", "quitWhenDone", "request", "finish"} << 1;
        QTest::newRow("asked again after Don't Quit")
            << QStringList{"rename", "request", "dontQuit", "request", "quitWhenDone", "finish"} << 1;
        QTest::newRow("during an undo")
            << QStringList{"rename", "finish", "undo", "request", "quitWhenDone", "expect 0", "finish"} << 1;
        QTest::newRow("a batch with failures keeps the result")
            << QStringList{"rename", "request", "quitWhenDone", "block", "finish"} << 0;
        QTest::newRow("failures while the box is up")
            << QStringList{"rename", "request", "block", "finish", "quitWhenDone"} << 0;
    }

    void quitWaitsForMovingFiles()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, quits);
        WindowFixture f;
        makeFiles(f.list.path(), {"a.txt"});
        f.list.load(f.list.path());
        f.open();
        QPointer<QMessageBox> box;
        for (const QString &step : steps) {
            if (step == QLatin1String("rename")) {
                f.model().rename();
                QVERIFY(f.model().isMovingFiles());
            } else if (step == QLatin1String("undo")) {
                f.model().undoLastRename();
                QVERIFY(f.model().isMovingFiles());
            } else if (step == QLatin1String("request")) {
                QMessageBox *before = f.quitGuard.box();
                f.quitGuard.requestQuit();
                if (before)
                    QCOMPARE(f.quitGuard.box(), before); // never a second box
                box = f.quitGuard.box();
            } else if (step == QLatin1String("quitWhenDone") || step == QLatin1String("dontQuit")) {
                QVERIFY(box);
                QVERIFY(box->isVisible());
                QCOMPARE(box->windowModality(), Qt::ApplicationModal);
                QCOMPARE(box->text(), QStringLiteral("Quorvantile is still renaming files"));
                QCOMPARE(box->informativeText(),
                         QStringLiteral("Quitting now would stop it partway. Quorvantile can quit as soon as it finishes."));
                QCOMPARE(box->defaultButton()->text(), QStringLiteral("Quit When Done"));
                const QString title = step == QLatin1String("quitWhenDone") ? QStringLiteral("Quit When Done")
                                                                              : QStringLiteral("Don't Quit");
                QTest::mouseClick(buttonTitled(box, title), Qt::LeftButton);
                QVERIFY(!f.quitGuard.box());
            } else if (step == QLatin1String("escape")) {
                QVERIFY(box);
                QTest::keyClick(box, Qt::Key_Escape);
                QVERIFY(!f.quitGuard.box());
            } else if (step == QLatin1String("block")) {
                // The destination is taken after the names were planned: the move fails.
                makeFiles(f.list.path(), {"x_a.txt"});
            } else if (step == QLatin1String("finish")) {
                f.list.t.runner->runAll();
                QVERIFY(!f.model().isMovingFiles());
                QApplication::processEvents();
            } else if (step.startsWith(QLatin1String("expect "))) {
                QCOMPARE(f.quits, step.mid(7).toInt());
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
        QCOMPARE(f.quits, quits);
        QCOMPARE(f.quitGuard.isQuitDecided(), quits > 0);
        QVERIFY(!f.quitGuard.isWaitingForBatch());
        if (steps.contains(QStringLiteral("block")))
            QVERIFY(f.model().lastResult() && f.model().lastResult()->failed == 1);
    }

    void quitBeforeTheWindowShowedItsContent()
    {
        int quits = 0;
        QuitGuard guard([&quits] { ++quits; });
        guard.requestQuit();
        QCOMPARE(quits, 1);
    }

    void closeAndTheQuitCommandAskTheGuard()
    {
        WindowFixture f;
        makeFiles(f.list.path(), {"a.txt"});
        f.list.load(f.list.path());
        f.open();
        f.model().rename();

        QVERIFY(!f.window->close());
        QTRY_VERIFY(f.quitGuard.box());
        QVERIFY(f.window->isVisible());
        saveScreenshot(f.window.get(), QStringLiteral("window-quit-while-renaming"));
        QTest::mouseClick(buttonTitled(f.quitGuard.box(), QStringLiteral("Don't Quit")), Qt::LeftButton);

        QVERIFY(f.window->actions().contains(f.quitGuard.quitAction()));
        QCOMPARE(f.quitGuard.quitAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.window.get(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(f.quitGuard.box());
        QTest::mouseClick(buttonTitled(f.quitGuard.box(), QStringLiteral("Don't Quit")), Qt::LeftButton);
        f.list.t.runner->runAll();
        QCOMPARE(f.quits, 0);
    }

    // With the real quit: Qt closes every window first, and a refused close would cancel
    // the quit, so a decided quit's close passes and the event loop ends.
    void aDecidedQuitEndsTheEventLoop_data()
    {
        QTest::addColumn<bool>("moving");
        QTest::newRow("idle") << false;
        QTest::newRow("Quit When Done") << true;
    }

    void aDecidedQuitEndsTheEventLoop()
    {
        QFETCH(bool, moving);
        WindowFixture f([] { QCoreApplication::quit(); });
        makeFiles(f.list.path(), {"a.txt"});
        f.list.load(f.list.path());
        MainWindow &window = f.open();
        if (moving)
            f.model().rename();

        QTimer::singleShot(0, &window, [&window] { window.close(); });
        if (moving) {
            // The close asks on a later turn of the loop: answered once the box is up, then
            // the batch ends on the turn after.
            auto *answer = new QTimer(&window);
            answer->setInterval(10);
            connect(answer, &QTimer::timeout, &window, [&f, answer] {
                QMessageBox *box = f.quitGuard.box();
                if (!box || !box->isVisible())
                    return;
                answer->stop();
                QTest::mouseClick(buttonTitled(box, QStringLiteral("Quit When Done")), Qt::LeftButton);
                QTimer::singleShot(0, &f.quitGuard, [&f] { f.list.t.runner->runAll(); });
            });
            answer->start();
        }
        QTimer::singleShot(10000, &window, [] { QCoreApplication::exit(2); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!window.isVisible());
        QVERIFY(f.quitGuard.isQuitDecided());
        if (moving)
            QCOMPARE(f.model().lastResult()->renamed, 1);
    }

    // Renamers that could not be saved (here: the disk is full) show under the renamer list
    // with the reason, and a quit says so first: "Don't Quit" keeps everything, "Quit
    // Anyway" quits, and room made meanwhile lets the quit's own save go through.
    void unsavedRenamersAreToldBeforeQuitting_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("quits");
        QTest::newRow("Don't Quit") << "Don't Quit" << 0;
        QTest::newRow("Quit Anyway") << "Quit Anyway" << 1;
        QTest::newRow("room made, Try Again") << "Try Again" << 1;
        QTest::newRow("room made, the quit saves") << "room" << 1;
    }
    void unsavedRenamersAreToldBeforeQuitting()
    {
        QFETCH(QString, answer);
        QFETCH(int, quits);
        QTemporaryDir dir;
        QV_SMALL_VOLUME(volume, dir.filePath("config"));
        WindowFixture f;
        f.useStoreAt(volume.filePath("preferences.plist"));
        MainWindow &window = f.open();
        window.resize(900, 560);

        QVERIFY(volume.fill());
        f.model().newRenamer(QString(2000, u'L'));
        QTRY_VERIFY(f.model().renamersSaveError().has_value());
        auto *notice = window.findChild<RenamersSaveNotice *>();
        QVERIFY(notice);
        QTRY_VERIFY(notice->detail()->isVisible());
        // What is on top where the notice stands is the notice.
        const QPoint at = notice->detail()->mapTo(&window, notice->detail()->rect().center());
        QCOMPARE(window.childAt(at), notice->detail());
        QVERIFY(notice->detail()->text().contains(QStringLiteral("No space left on device")));
        saveScreenshot(&window, QStringLiteral("window-renamers-not-saved"));

        if (answer == QLatin1String("Try Again")) {
            QVERIFY(volume.empty());
            QTest::mouseClick(notice->tryAgainButton(), Qt::LeftButton);
            QTRY_VERIFY(!notice->isVisible());
            f.quitGuard.requestQuit();
        } else if (answer == QLatin1String("room")) {
            QVERIFY(volume.empty());
            f.quitGuard.requestQuit();
        } else {
            f.quitGuard.requestQuit();
            // The quit's save runs off the window's thread: its answer may come a moment later.
            QTRY_VERIFY(f.quitGuard.box());
            QMessageBox *box = f.quitGuard.box();
            QCOMPARE(box->text(), QStringLiteral("Your renamers could not be saved"));
            QVERIFY(box->informativeText().contains(QStringLiteral("No space left on device")));
            QVERIFY(box->informativeText().endsWith(
                QStringLiteral("If you quit now, the latest changes to your renamers are lost.")));
            QCOMPARE(box->defaultButton()->text(), QStringLiteral("Don't Quit"));
            saveScreenshot(&window, QStringLiteral("window-quit-with-unsaved-renamers"));
            f.quitGuard.requestQuit(); // brings the same box forward
            QCOMPARE(f.quitGuard.box(), box);
            QTest::mouseClick(buttonTitled(box, answer), Qt::LeftButton);
            QVERIFY(!f.quitGuard.box());
        }
        QTRY_COMPARE(f.quits, quits);
        if (quits == 0)
            QVERIFY(notice->isVisible());
    }

    // While another process holds the preferences, the notice under the renamer list shows
    // as soon as a renamer made with Ctrl+N waits for it, also when a setting or the
    // defaults of a first start waited first (and said nothing: they are not the user's
    // renamers). It names the holder, and goes once the holder lets go.
    void theNoticeShowsOnceRenamersWait_data()
    {
        QTest::addColumn<bool>("firstStart");
        QTest::newRow("a setting first") << false;
        QTest::newRow("the first start") << true;
    }
    void theNoticeShowsOnceRenamersWait()
    {
        QFETCH(bool, firstStart);
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        std::optional<HeldFolderLock> held;
        WindowFixture f;
        std::shared_ptr<PreferencesStore> store;
        if (firstStart) {
            held.emplace(dir.path());
            store = f.startWithStoreAt(path);
        } else {
            store = f.useStoreAt(path);
            f.model().newRenamer(QStringLiteral("Saved"));
            QVERIFY(store->flush().ok());
            held.emplace(dir.path());
            f.model().setIncludeSubfolders(!f.model().includeSubfolders());
        }
        QVERIFY(held->isHeld());
        MainWindow &window = f.open();
        window.resize(900, 560);
        const qsizetype before = f.model().renamers().size();
        auto *notice = window.findChild<RenamersSaveNotice *>();
        QVERIFY(notice);

        // The store finds the lock held, and the window hears it: nothing to say yet.
        QVERIFY(store->flush(std::chrono::milliseconds(0)).waitsForLock);
        QApplication::processEvents();
        QVERIFY(!f.model().renamersSaveError());
        QVERIFY(!notice->isVisible());

        QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(f.model().renamers().size(), before + 1);
        QVERIFY(f.model().renamersSaveError());
        QTRY_VERIFY(notice->detail()->isVisible());
        const QPoint at = notice->detail()->mapTo(&window, notice->detail()->rect().center());
        QCOMPARE(window.childAt(at), notice->detail());
        const QString heldBy = QStringLiteral("Another program (\u201c%1\u201d, process %2) holds the preferences.")
                                   .arg(HeldFolderLock::shellProgram())
                                   .arg(held->pid());
        QCOMPARE(notice->detail()->text(), heldBy + QStringLiteral(" Your changes will be saved when it lets go."));
        QVERIFY(!notice->tryAgainButton()->isVisible());
        saveScreenshot(&window,
                       QStringLiteral("window-renamers-wait-for-a-lock-") + (firstStart ? "first-start" : "setting"));

        held->release();
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 20000);
        QWidget *there = window.childAt(at);
        QVERIFY(there != notice && !notice->isAncestorOf(there));
        PreferencesStore saved(path);
        QCOMPARE(LegacyStore::loadRenamers(saved).size(), before + 1);
        if (!firstStart)
            QCOMPARE(saved.value("ScanIncludeSubfolders"), QVariant(f.model().includeSubfolders()));
    }

    // Ctrl+Q while another process holds the preferences (stopped while it saves). The
    // quit does not wait for it: its question comes at once, sooner than the store would
    // give up waiting for the lock, and no turn of the event loop waits meanwhile. It names
    // the holder (another Quorvantile only when it is one) and says only what a quit now
    // does: the latest changes are lost. A second Ctrl+Q brings the same question forward.
    // The notice under the renamers names the holder and has no button: the store saves by
    // itself once the lock is free, and then the notice goes. Freed while the question is
    // up, nothing is lost any more and the quit goes ahead; freed after "Don't Quit", the
    // next Ctrl+Q quits.
    void quitWhileAnotherProcessHoldsThePreferences_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("freedWhileAsked");
        QTest::newRow("another Quorvantile, freed while asked") << "quorvantile" << true;
        QTest::newRow("another program, Don't Quit") << "sh" << false;
    }
    void quitWhileAnotherProcessHoldsThePreferences()
    {
        QFETCH(QString, holder);
        QFETCH(bool, freedWhileAsked);
        QTemporaryDir dir;
        QTemporaryDir programs;
        const QString path = dir.filePath("preferences.plist");
        WindowFixture f;
        const std::shared_ptr<PreferencesStore> store = f.useStoreAt(path);
        MainWindow &window = f.open();
        window.resize(900, 560);
        QVERIFY(store->flush().ok());

        const QString shell = holder == QLatin1String("sh") ? holder : HeldFolderLock::shellNamed(programs.path(), holder);
        QVERIFY(!shell.isEmpty());
        HeldFolderLock held(dir.path(), shell);
        QVERIFY(held.isHeld());
        const QString heldBy = holder == QLatin1String("sh")
                                   ? QStringLiteral("Another program (\u201c%1\u201d, process %2) holds the preferences.")
                                         .arg(HeldFolderLock::shellProgram())
                                         .arg(held.pid())
                                   : QStringLiteral("Another Quorvantile holds the preferences.");

        f.model().newRenamer(QStringLiteral("Made while held"));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QElapsedTimer sinceLastTurn;
        sinceLastTurn.start();
        qint64 longestWait = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { longestWait = std::max(longestWait, sinceLastTurn.restart()); });
        ticker.start(10);
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(f.quits, 0);
        QTRY_VERIFY_WITH_TIMEOUT(f.quitGuard.box(), int(PreferencesStore::folderLockWait.count()));
        ticker.stop();
        QVERIFY2(longestWait < 1000, qPrintable(QString::number(longestWait)));

        QMessageBox *box = f.quitGuard.box();
        QCOMPARE(box->windowTitle(), QStringLiteral("Quorvantile"));
        QCOMPARE(box->text(), QStringLiteral("Your renamers could not be saved"));
        QCOMPARE(box->informativeText(),
                 heldBy + QStringLiteral(" If you quit now, the latest changes to your renamers are lost."));
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("Don't Quit"));
        saveScreenshot(&window, QStringLiteral("window-quit-while-preferences-held-by-") + holder);

        // The second Ctrl+Q reaches the question (it holds the keyboard: the window's own
        // Ctrl+Q is shut out while it is up) and brings it forward, with nothing lost.
        QTest::keyClick(box, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(f.quitGuard.box(), box);
        QVERIFY(box->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), box);
        QCOMPARE(f.quits, 0);

        auto *notice = window.findChild<RenamersSaveNotice *>();
        QVERIFY(notice);
        QTRY_VERIFY(notice->detail()->isVisible());
        const QPoint at = notice->detail()->mapTo(&window, notice->detail()->rect().center());
        QCOMPARE(window.childAt(at), notice->detail());
        QCOMPARE(notice->detail()->text(), heldBy + QStringLiteral(" Your changes will be saved when it lets go."));
        // Nothing in the notice can be pressed.
        for (int y = 0; y < notice->height(); y += 3) {
            for (int x = 0; x < notice->width(); x += 3) {
                QWidget *top = window.childAt(notice->mapTo(&window, QPoint(x, y)));
                QVERIFY2(!qobject_cast<QAbstractButton *>(top), qPrintable(QStringLiteral("a button at %1,%2").arg(x).arg(y)));
            }
        }

        if (freedWhileAsked) {
            held.release();
            QTRY_COMPARE_WITH_TIMEOUT(f.quits, 1, 20000);
            QVERIFY(!f.quitGuard.box());
        } else {
            saveScreenshot(&window, QStringLiteral("window-preferences-held-by-another-program"));
            QTest::mouseClick(buttonTitled(box, QStringLiteral("Don't Quit")), Qt::LeftButton);
            QCOMPARE(f.quits, 0);
            held.release();
            QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 20000);
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            QTRY_COMPARE(f.quits, 1);
        }
        PreferencesStore saved(path);
        QCOMPARE(LegacyStore::loadRenamers(saved).size(), 2);
    }
};

QTEST_MAIN(TestQuitGuard)
#include "tst_quitguard.moc"
