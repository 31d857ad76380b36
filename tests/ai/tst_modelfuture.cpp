#include "ai/ModelFuture.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

class TestModelFuture : public QObject
{
    Q_OBJECT

private slots:
    void waitersOnOtherThreadsWakeWithTheAnswer()
    {
        ModelPromise promise;
        const ModelFuture future = promise.future();
        QVERIFY(!future.waitFor(10ms));
        QString seen;
        std::thread waiter([&] { seen = future.result().content; });
        QTest::qWait(20);
        QVERIFY(promise.finish(ModelOutcome::success(QStringLiteral("answer"))));
        waiter.join();
        QCOMPARE(seen, QStringLiteral("answer"));
        // The first answer stays.
        QVERIFY(!promise.finish(ModelOutcome::success(QStringLiteral("late"))));
        QCOMPARE(future.result().content, QStringLiteral("answer"));
    }

    // A cancel ends the future at once, runs the abort once, and beats a later answer.
    void cancelEndsAtOnceAndRunsTheAbortOnce()
    {
        ModelPromise promise;
        std::atomic_int aborts = 0;
        promise.setCancelHandler([&aborts] { ++aborts; });
        const ModelFuture future = promise.future();
        std::optional<ModelError> error;
        std::thread waiter([&] { error = future.result().error; });
        future.cancel();
        future.cancel();
        waiter.join();
        QCOMPARE(error->kind, ModelError::Kind::cancelled);
        QCOMPARE(aborts.load(), 1);
        QVERIFY(!promise.finish(ModelOutcome::success(QStringLiteral("late"))));
        // A handler set after the cancel runs at once; after an answer, never.
        promise.setCancelHandler([&aborts] { ++aborts; });
        QCOMPARE(aborts.load(), 2);
        ModelPromise answered;
        answered.finish(ModelOutcome::success({}));
        answered.setCancelHandler([&aborts] { ++aborts; });
        answered.future().cancel();
        QCOMPARE(aborts.load(), 2);
    }

    // A background job waits with its own cancel test, which cancels the request.
    void waitingJobCancelsWithItsOwnTest()
    {
        ModelPromise promise;
        std::atomic_bool aborted = false;
        promise.setCancelHandler([&aborted] { aborted = true; });
        std::atomic_bool stop = false;
        std::optional<ModelError> error;
        std::thread job([&] { error = promise.future().resultUnless([&stop] { return stop.load(); }, 5ms).error; });
        QTest::qWait(30);
        QVERIFY(!promise.isFinished());
        stop = true;
        job.join();
        QCOMPARE(error->kind, ModelError::Kind::cancelled);
        QVERIFY(aborted);
    }

    // `then` delivers in the receiver's thread, also when the answer was there first, and
    // not at all once the receiver is gone.
    void thenDeliversInTheReceiversThread()
    {
        ModelPromise promise;
        QObject receiver;
        QStringList delivered;
        QThread *deliveredOn = nullptr;
        promise.future().then(&receiver, [&](const ModelOutcome &outcome) {
            delivered.append(outcome.content);
            deliveredOn = QThread::currentThread();
        });
        auto gone = std::make_unique<QObject>();
        bool goneCalled = false;
        promise.future().then(gone.get(), [&](const ModelOutcome &) { goneCalled = true; });
        gone.reset();

        std::thread([&] { promise.finish(ModelOutcome::success(QStringLiteral("a"))); }).join();
        QVERIFY(delivered.isEmpty()); // through the event loop, not on the finishing thread
        QTRY_COMPARE(delivered, QStringList({"a"}));
        QCOMPARE(deliveredOn, QThread::currentThread());

        promise.future().then(&receiver, [&](const ModelOutcome &outcome) { delivered.append(outcome.content + "2"); });
        QTRY_COMPARE(delivered, QStringList({"a", "a2"}));
        QVERIFY(!goneCalled);
    }
};

QTEST_MAIN(TestModelFuture)
#include "tst_modelfuture.moc"
