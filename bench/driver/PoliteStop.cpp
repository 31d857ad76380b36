/*
 * Blocks the stop signals for the constructing thread and later puts its former mask back; in
 * between, a stop stays pending and can be queried.
 */
#include "PoliteStop.h"

#include <cstdio>
#include <pthread.h>

PoliteStop::PoliteStop()
{
    sigemptyset(&m_signals);
    sigaddset(&m_signals, SIGTERM);
    sigaddset(&m_signals, SIGINT);
    sigaddset(&m_signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &m_signals, &m_previous);
}

PoliteStop::~PoliteStop()
{
    // Whatever was written must be out before a waiting stop ends the process.
    std::fflush(stdout);
    std::fflush(stderr);
    // Restoring the saved mask keeps blocked whatever was blocked before.
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

bool PoliteStop::requested() const
{
    sigset_t pending;
    if (sigpending(&pending) != 0)
        return false;
    return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1
           || sigismember(&pending, SIGHUP) == 1;
}
