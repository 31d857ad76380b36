#pragma once

#include <QObject>

#include <initializer_list>

class QSocketNotifier;

// Turns POSIX signals into a Qt signal on the main thread. A signal handler may do almost
// nothing, so it only writes the signal number into a pipe; a socket notifier reads it in
// the event loop. Handlers are process-wide: install() sets them up once and every later
// call returns the same notifier.
class UnixSignals final : public QObject
{
    Q_OBJECT

public:
    // Installs handlers for the given signals (on the first call only) and returns the
    // process's notifier, which lives on the calling thread until the process ends.
    static UnixSignals *install(std::initializer_list<int> signalNumbers);
    // Holds the signals back from the start of the process: one that arrives before
    // install() stays pending instead of ending the process at once, and is delivered
    // when install() has set up its handler (it unblocks the signals it installs).
    static void holdBack(std::initializer_list<int> signalNumbers);

signals:
    void received(int signalNumber);

private:
    UnixSignals();
    void readPending();

    QSocketNotifier *m_notifier = nullptr;
};
