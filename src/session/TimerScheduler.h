#pragma once

#include "session/Scheduler.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

// Scheduler of the application: one single-shot timer per task, on the thread this
// object lives in (the main thread). The timers use Qt's monotonic clock.
class TimerScheduler final : public Scheduler
{
public:
    TimerScheduler();
    ~TimerScheduler() override;

    TaskId schedule(std::chrono::milliseconds delay, std::function<void()> work) override;
    void cancel(TaskId id) override;

private:
    QObject m_owner;
    QHash<TaskId, QPointer<QTimer>> m_timers;
    TaskId m_nextId = 1;
};
