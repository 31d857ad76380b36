/*
 * Gives each delayed task its own timer, kept in m_timers under the task's id. Firing and
 * cancelling both take the id out, so a cancel after the task has fired finds nothing.
 */
#include "session/TimerScheduler.h"

TimerScheduler::TimerScheduler() = default;

TimerScheduler::~TimerScheduler()
{
    // The timers are children of m_owner and go with it.
    m_timers.clear();
}

Scheduler::TaskId TimerScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> work)
{
    const TaskId id = m_nextId++;
    auto *timer = new QTimer(&m_owner);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, &m_owner, [this, id, timer, work = std::move(work)] {
        m_timers.remove(id);
        // Deleted later, since the timer is still emitting timeout here.
        timer->deleteLater();
        work();
    });
    m_timers.insert(id, timer);
    timer->start(delay);
    return id;
}

void TimerScheduler::cancel(TaskId id)
{
    const QPointer<QTimer> timer = m_timers.take(id);
    if (timer) {
        timer->stop();
        timer->deleteLater();
    }
}
