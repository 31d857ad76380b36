#pragma once

#include <QMutex>

// Whether the process may be ended at once. A pending save and a running batch each hold
// the guard for a while and may overlap, so it counts: the process may end at once only
// while every disable has been matched by an enable. It records; it does not stop a quit:
// the application's quit paths write a pending save and wait for a running batch through
// the controller itself (flushPendingPersist, whenFilesStopMoving).
class TerminationGuard
{
public:
    // The guard of this process.
    static TerminationGuard &shared();

    void disable();
    void enable();

    // True while some disable is not yet matched by an enable.
    bool isHeld() const;
    int disableCount() const;
    int enableCount() const;

private:
    mutable QMutex m_mutex;
    int m_disables = 0;
    int m_enables = 0;
};
