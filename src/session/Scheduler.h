#pragma once

#include <chrono>
#include <functional>

#include <QtGlobal>

// Delayed work on the main thread: the debounces and delayed reveals of the session.
// Production uses single-shot timers; tests use ManualScheduler, whose clock only moves
// when the test advances it.
class Scheduler
{
public:
    using TaskId = quint64;

    virtual ~Scheduler() = default;

    // Runs `work` on the main thread once `delay` has passed, unless cancelled first.
    virtual TaskId schedule(std::chrono::milliseconds delay, std::function<void()> work) = 0;
    // Forgets a task that has not run yet; an unknown or finished task is ignored.
    virtual void cancel(TaskId id) = 0;
};

// A debounce slot: at most one pending task; scheduling again replaces it. When the task
// fires, the slot is cleared before the work runs, so the work may schedule again.
class Debounce
{
public:
    Debounce() = default;
    Debounce(const Debounce &) = delete;
    Debounce &operator=(const Debounce &) = delete;
    ~Debounce() { cancel(); }

    void schedule(Scheduler &scheduler, std::chrono::milliseconds delay, std::function<void()> work);
    // Cancels the pending task; true when one was pending.
    bool cancel();
    bool isPending() const { return m_scheduler != nullptr; }

private:
    Scheduler *m_scheduler = nullptr;
    Scheduler::TaskId m_id = 0;
};
