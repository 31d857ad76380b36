#pragma once

#include "session/Scheduler.h"

#include <QList>

// A scheduler for tests: virtual time that moves only in advance(). Tasks fire in order of
// their due time (ties in the order scheduled), each with the clock set to its due time.
class ManualScheduler final : public Scheduler
{
public:
    TaskId schedule(std::chrono::milliseconds delay, std::function<void()> work) override;
    void cancel(TaskId id) override;

    // Moves the clock forward, running every task that falls due on the way, also tasks
    // scheduled by tasks that ran.
    void advance(std::chrono::milliseconds by);
    std::chrono::milliseconds now() const { return m_now; }
    qsizetype pendingCount() const { return m_tasks.size(); }

private:
    struct Task
    {
        TaskId id;
        std::chrono::milliseconds due;
        std::function<void()> work;
    };
    QList<Task> m_tasks;
    std::chrono::milliseconds m_now{0};
    TaskId m_nextId = 1;
};
