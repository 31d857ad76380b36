#include "session/Scheduler.h"

void Debounce::schedule(Scheduler &scheduler, std::chrono::milliseconds delay, std::function<void()> work)
{
    cancel();
    m_scheduler = &scheduler;
    // The slot may be gone when the task fires only if it was cancelled first (the
    // destructor cancels), so capturing `this` is safe.
    m_id = scheduler.schedule(delay, [this, work = std::move(work)] {
        m_scheduler = nullptr;
        m_id = 0;
        work();
    });
}

bool Debounce::cancel()
{
    if (!m_scheduler)
        return false;
    m_scheduler->cancel(m_id);
    m_scheduler = nullptr;
    m_id = 0;
    return true;
}
