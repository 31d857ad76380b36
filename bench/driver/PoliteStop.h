#pragma once

#include <csignal>

// A polite stop (SIGTERM, SIGINT, SIGHUP) waits while files are moving, as it does in the
// application: while one of these lives the signals are held back, and when it ends a stop
// that arrived meanwhile takes effect. So a batch is never cut off with items left under
// temporary names. Make it before any thread starts: threads inherit the held-back signals.
class PoliteStop
{
public:
    PoliteStop();
    ~PoliteStop();
    PoliteStop(const PoliteStop &) = delete;
    PoliteStop &operator=(const PoliteStop &) = delete;

    // True when a stop arrived and is waiting.
    bool requested() const;

private:
    sigset_t m_signals;
    sigset_t m_previous;
};
