/*
 * Keeps two totals that only grow, one of disables and one of enables, and compares them to tell
 * whether the guard is held. The mutex covers every read and change of them.
 */
#include "session/TerminationGuard.h"

#include <QMutexLocker>

TerminationGuard &TerminationGuard::shared()
{
    static TerminationGuard guard;
    return guard;
}

void TerminationGuard::disable()
{
    QMutexLocker lock(&m_mutex);
    ++m_disables;
}

void TerminationGuard::enable()
{
    QMutexLocker lock(&m_mutex);
    ++m_enables;
}

bool TerminationGuard::isHeld() const
{
    QMutexLocker lock(&m_mutex);
    return m_disables > m_enables;
}

int TerminationGuard::disableCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_disables;
}

int TerminationGuard::enableCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_enables;
}
