#pragma once

#include "session/TaskRunner.h"

#include <QList>
#include <QObject>
#include <QThreadPool>

// Background jobs on a thread pool owned by this runner (the controller owns the runner).
// Completions are posted to the thread the runner lives in; once the runner is destroyed
// they are dropped. The destructor cancels every job and waits for the running ones.
class ThreadPoolTaskRunner final : public QObject, public TaskRunner
{
    Q_OBJECT

public:
    explicit ThreadPoolTaskRunner(QObject *parent = nullptr);
    ~ThreadPoolTaskRunner() override;

    CancelToken start(Job job, Completion completion) override;
    void post(std::function<void()> work) override;
    // Jobs that run at once; by default one per processor.
    void setMaxThreadCount(int count) { m_pool.setMaxThreadCount(count); }
    // Waits until no job runs (tests and shutdown).
    void waitForDone();

private:
    QThreadPool m_pool;
    QList<CancelToken> m_running;
};
