#include "platform/UnixSignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

class TestUnixSignals : public QObject
{
    Q_OBJECT

private slots:
    // A handled signal no longer ends the process; it arrives as a Qt signal in the event
    // loop, and installing again gives the same notifier.
    void signalsArriveInTheEventLoop()
    {
        UnixSignals *signals_ = UnixSignals::install({SIGHUP, SIGTERM});
        QCOMPARE(UnixSignals::install({SIGINT}), signals_);
        QSignalSpy spy(signals_, &UnixSignals::received);
        ::raise(SIGHUP);
        ::raise(SIGTERM);
        QTRY_COMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toInt(), SIGHUP);
        QCOMPARE(spy.at(1).at(0).toInt(), SIGTERM);
    }
};

QTEST_GUILESS_MAIN(TestUnixSignals)
#include "tst_unixsignals.moc"
