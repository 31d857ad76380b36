/*
 * Remembers which pattern keys have failed; an atomic flag lets lookups skip the mutex until the
 * first failure is recorded.
 */
#include "model/NamingRun.h"

bool NamingRun::hasFailed(const QString &patternKey) const
{
    if (!m_anyFailed.load(std::memory_order_acquire))
        return false;
    std::lock_guard lock(m_mutex);
    return m_failed.contains(patternKey);
}

void NamingRun::markFailed(const QString &patternKey)
{
    std::lock_guard lock(m_mutex);
    m_failed.insert(patternKey);
    m_anyFailed.store(true, std::memory_order_release);
}
