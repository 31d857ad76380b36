#include "app/instance/ChannelTestSupport.h"

#include "app/ApplicationLifecycle.h"
#include "window/WindowFixture.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <csignal>

namespace {

void click(QMessageBox *box, const QString &title)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == title) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    qWarning("no button %s", qPrintable(title));
}

// A window on a list of "a.txt", renamed to "x_a.txt" by a batch that the manual task
// runner holds until "finish".
struct Held
{
    WindowFixture f;

    Held()
    {
        makeFiles(f.list.path(), {"a.txt"});
        f.list.load(f.list.path());
        f.open();
    }

    void step(const QString &step)
    {
        if (step == QLatin1String("rename")) {
            f.model().rename();
            QVERIFY(f.model().isMovingFiles());
        } else if (step == QLatin1String("signal")) {
            ::raise(SIGTERM);
            // Delivered through the event loop.
            QTest::qWait(50);
        } else if (step == QLatin1String("request")) {
            f.quitGuard.requestQuit();
            QVERIFY(f.quitGuard.box());
        } else if (step == QLatin1String("block")) {
            // The destination is taken after the names were planned: the move fails.
            makeFiles(f.list.path(), {"x_a.txt"});
        } else if (step == QLatin1String("finish")) {
            f.list.t.runner->runAll();
            QVERIFY(!f.model().isMovingFiles());
            QTest::qWait(20);
        } else if (step.startsWith(QLatin1String("expect "))) {
            QCOMPARE(f.quits, step.mid(7).toInt());
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
};

} // namespace

class TestQuitRequests : public QObject
{
    Q_OBJECT

private slots:
    // SIGTERM (as at logout or from kill) has nobody to ask: it quits once no files move,
    // whatever the batch's outcome, and never during it.
    void aSignalQuitsOnceFilesStopMoving_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("quits");
        QTest::newRow("idle") << QStringList{"signal"} << 1;
        QTest::newRow("during a batch") << QStringList{"rename", "signal", "expect 0", "finish"} << 1;
        QTest::newRow("during a batch that fails") << QStringList{"rename", "signal", "block", "finish"} << 1;
        QTest::newRow("twice") << QStringList{"rename", "signal", "signal", "expect 0", "finish"} << 1;
        QTest::newRow("while the user is asked") << QStringList{"rename", "request", "signal", "finish"} << 0;
    }

    void aSignalQuitsOnceFilesStopMoving()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, quits);
        Held h;
        connectQuitRequests(h.f.quitGuard, &h.f.model());
        for (const QString &step : steps) {
            h.step(step);
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(h.f.quits, quits);
        if (steps.contains(QStringLiteral("finish")))
            QVERIFY(h.f.model().lastResult());
        if (steps.contains(QStringLiteral("request")))
            QVERIFY(h.f.quitGuard.box()); // a pending question is left to the user
    }

    // A later launch's quit request is a user's request: the receiving instance asks.
    void aQuitMessageDuringABatchAsks()
    {
        Held h;
        QTemporaryDir dir;
        InstanceHandlers handlers;
        handlers.quit = [&h] { h.f.quitGuard.requestQuit(); };
        InstanceServer server(handlers);
        const QByteArray path = QFile::encodeName(dir.path()) + "/instance.sock";
        QVERIFY(server.listen(QString::fromLocal8Bit(path)));
        h.step("rename");
        QCOMPARE(exchange(path, {InstanceProtocol::quitLine()}), QStringList{"ok"});
        QTRY_VERIFY(h.f.quitGuard.box());
        QCOMPARE(h.f.quits, 0);
        click(h.f.quitGuard.box(), QStringLiteral("Quit When Done"));
        h.step("expect 0");
        h.step("finish");
        QCOMPARE(h.f.quits, 1);
        QCOMPARE(h.f.model().lastResult()->renamed, 1);
    }

    // The desktop session ends: with files moving, the user is asked when the session
    // manager allows it ("Don't Quit" cancels the logout), else the quit waits.
    void aSessionEndWaitsOrAsks_data()
    {
        QTest::addColumn<bool>("moving");
        QTest::addColumn<QString>("interaction"); // none, refused, or the button chosen
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("quits");
        QTest::newRow("idle") << false << "Quit When Done" << false << 0;
        QTest::newRow("moving, nobody to ask") << true << "none" << false << 1;
        QTest::newRow("moving, asking refused") << true << "refused" << false << 1;
        QTest::newRow("moving, Quit When Done") << true << "Quit When Done" << false << 1;
        QTest::newRow("moving, Don't Quit") << true << "Don't Quit" << true << 0;
    }

    void aSessionEndWaitsOrAsks()
    {
        QFETCH(bool, moving);
        QFETCH(QString, interaction);
        QFETCH(bool, cancelled);
        QFETCH(int, quits);
        Held h;
        if (moving)
            h.step("rename");
        bool wasCancelled = false;
        int asked = 0;
        SessionEnd end;
        if (interaction != QLatin1String("none")) {
            end.allowsInteraction = [&] {
                ++asked;
                return interaction != QLatin1String("refused");
            };
        }
        end.cancel = [&] { wasCancelled = true; };
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (QMessageBox *box = h.f.quitGuard.box())
                click(box, interaction);
        });
        answer.start(20);
        handleSessionEnd(h.f.quitGuard, end);
        answer.stop();
        QCOMPARE(wasCancelled, cancelled);
        QCOMPARE(asked, moving && interaction != QLatin1String("none") ? 1 : 0);
        h.step("expect 0");
        if (moving)
            h.step("finish");
        QCOMPARE(h.f.quits, quits);
    }
};

QTEST_MAIN(TestQuitRequests)
#include "tst_quitrequests.moc"
