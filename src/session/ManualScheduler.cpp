/*
 * Keeps tasks under absolute due times on a virtual clock, which advance() steps from one due task
 * to the next.
 */
#include "session/ManualScheduler.h"

Scheduler::TaskId ManualScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> work)
{
    const TaskId id = m_nextId++;
    m_tasks.append({id, m_now + std::max(delay, std::chrono::milliseconds(0)), std::move(work)});
    return id;
}

void ManualScheduler::cancel(TaskId id)
{
    m_tasks.removeIf([id](const Task &task) { return task.id == id; });
}

void ManualScheduler::advance(std::chrono::milliseconds by)
{
    const std::chrono::milliseconds target = m_now + by;
    for (;;) {
        qsizetype next = -1;
        for (qsizetype i = 0; i < m_tasks.size(); ++i) {
            if (m_tasks[i].due <= target && (next < 0 || m_tasks[i].due < m_tasks[next].due))
                next = i;
        }
        if (next < 0)
            break;
        // Taken out before it runs, so the task may itself schedule or cancel. From 0 with tasks
        // due at 10 and 30, advance(20) runs one at 10 and ends at 20.
        Task task = m_tasks.takeAt(next);
        m_now = task.due;
        task.work();
    }
    m_now = target;
}
