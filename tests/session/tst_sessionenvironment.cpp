#include "session/ManualScheduler.h"
#include "session/ManualTaskRunner.h"
#include "session/ThreadPoolTaskRunner.h"
#include "session/TimerScheduler.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace std::chrono_literals;

class TestSessionEnvironment : public QObject
{
    Q_OBJECT

private slots:
    // Tasks fire in due order with the clock at their due time, including tasks that
    // other tasks schedule, and a debounce keeps only its latest task.
    void manualClockAndDebounce()
    {
        ManualScheduler clock;
        QList<std::pair<QString, qint64>> fired;
        auto log = [&](const QString &name) { return [&, name] { fired.append({name, qint64(clock.now().count())}); }; };
        clock.schedule(300ms, log("c"));
        clock.schedule(100ms, [&] {
            fired.append({"a", clock.now().count()});
            clock.schedule(50ms, log("nested"));
        });
        const auto cancelled = clock.schedule(120ms, log("cancelled"));
        clock.cancel(cancelled);

        Debounce debounce;
        for (int i = 0; i < 3; ++i)
            debounce.schedule(clock, 200ms, log(QStringLiteral("debounce%1").arg(i)));
        QVERIFY(debounce.isPending());

        clock.advance(250ms);
        QCOMPARE(fired, (QList<std::pair<QString, qint64>>{{"a", 100}, {"nested", 150}, {"debounce2", 200}}));
        QVERIFY(!debounce.isPending());
        QCOMPARE(clock.now(), 250ms);
        clock.advance(100ms);
        QCOMPARE(fired.last(), (std::pair<QString, qint64>{"c", 300}));
        QCOMPARE(clock.pendingCount(), 0);
    }

    void debounceGoneBeforeItFires()
    {
        ManualScheduler clock;
        bool ran = false;
        {
            Debounce debounce;
            debounce.schedule(clock, 10ms, [&] { ran = true; });
        }
        clock.advance(1s);
        QVERIFY(!ran);
    }

    void timerSchedulerRunsAndCancels()
    {
        TimerScheduler scheduler;
        int ran = 0;
        scheduler.schedule(1ms, [&] { ++ran; });
        scheduler.cancel(scheduler.schedule(1ms, [&] { ran += 100; }));
        QTRY_COMPARE(ran, 1);
        QTest::qWait(20);
        QCOMPARE(ran, 1);
    }

    // The test chooses the order of completions; a cancelled job still completes, so its
    // owner learns that it has ended.
    void manualRunnerDeliversInAnyOrder()
    {
        ManualTaskRunner runner;
        QStringList events;
        for (int i = 0; i < 3; ++i) {
            runTask<int>(
                runner, [i](const CancelToken &) { return i * 10; },
                [&](int &&value, const CancelToken &token) {
                    events.append(QStringLiteral("%1%2").arg(value).arg(token.isCancelled() ? "x" : ""));
                });
        }
        runner.token(1).cancel();
        runner.deliver(2);
        runner.deliver(0);
        QCOMPARE(runner.pendingCount(), 1);
        runner.runAll();
        QCOMPARE(events, (QStringList{"20", "0", "10x"}));
    }

    void threadPoolCompletesOnOwnerThread()
    {
        ThreadPoolTaskRunner runner;
        QThread *jobThread = nullptr;
        QThread *completionThread = nullptr;
        int value = 0;
        runTask<int>(
            runner,
            [&](const CancelToken &) {
                jobThread = QThread::currentThread();
                return 42;
            },
            [&](int &&result, const CancelToken &) {
                completionThread = QThread::currentThread();
                value = result;
            });
        QTRY_COMPARE(value, 42);
        QVERIFY(jobThread != QThread::currentThread());
        QCOMPARE(completionThread, QThread::currentThread());
    }

    // A runner that is gone cancels its jobs, waits for them, and drops their completions.
    void threadPoolDropsCompletionsOfDestroyedRunner()
    {
        bool completed = false;
        bool sawCancel = false;
        {
            ThreadPoolTaskRunner runner;
            runner.start(
                [&](const CancelToken &token) {
                    while (!token.isCancelled())
                        QThread::msleep(1);
                    sawCancel = true;
                },
                [&](const CancelToken &) { completed = true; });
            QThread::msleep(5);
        }
        QVERIFY(sawCancel);
        QTest::qWait(20);
        QVERIFY(!completed);
    }
};

QTEST_GUILESS_MAIN(TestSessionEnvironment)
#include "tst_sessionenvironment.moc"
