/*
 * Carries signals from handler to event loop through one pipe shared by the process. Signals
 * blocked early by holdBack() stay pending while install() makes the pipe, the notifier and the
 * handlers, in that order, and are unblocked last.
 */
#include "platform/UnixSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1};

void onSignal(int signalNumber)
{
    // The handler can interrupt code between a failed call and its look at errno, which write()
    // may change.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Nothing to do when the pipe is full: the notifier is already due to run.
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

UnixSignals::UnixSignals()
{
    m_notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignals::readPending);
}

void UnixSignals::holdBack(std::initializer_list<int> signalNumbers)
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : signalNumbers)
        sigaddset(&set, signalNumber);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

UnixSignals *UnixSignals::install(std::initializer_list<int> signalNumbers)
{
    static UnixSignals *instance = nullptr;
    if (instance)
        return instance;
    // Non-blocking at both ends: a full pipe cannot stall the handler, and an empty one ends the
    // loop in readPending().
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("cannot create the signal pipe");
    instance = new UnixSignals;
    sigset_t installed;
    sigemptyset(&installed);
    for (const int signalNumber : signalNumbers) {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        // Lets many interrupted system calls resume instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(signalNumber, &action, nullptr);
        sigaddset(&installed, signalNumber);
    }
    ::pthread_sigmask(SIG_UNBLOCK, &installed, nullptr);
    return instance;
}

void UnixSignals::readPending()
{
    unsigned char bytes[64];
    // Signals may have piled up, so it reads until the pipe is empty.
    for (;;) {
        const ssize_t count = ::read(pipeFds[0], bytes, sizeof bytes);
        if (count <= 0)
            break;
        for (ssize_t i = 0; i < count; ++i)
            emit received(bytes[i]);
    }
}
