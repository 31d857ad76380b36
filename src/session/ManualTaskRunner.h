#pragma once

#include "session/TaskRunner.h"

#include <QList>

// A task runner for tests: jobs wait until the test runs them, on the calling thread, and
// their completions are delivered when and in the order the test chooses. Jobs are
// numbered in the order they were started, from 0.
class ManualTaskRunner final : public TaskRunner
{
public:
    CancelToken start(Job job, Completion completion) override;
    // Job bodies run on the test's thread, so a progress report is applied at once.
    void post(std::function<void()> work) override { work(); }

    qsizetype jobCount() const { return m_jobs.size(); }
    // Jobs whose completion has not been delivered yet.
    qsizetype pendingCount() const;
    const CancelToken &token(qsizetype index) const { return m_jobs[index].token; }

    // Runs the body of job `index` (once; later calls do nothing).
    void runJob(qsizetype index);
    // Delivers its completion (running the body first when that has not happened).
    void deliver(qsizetype index);
    // Runs and delivers every pending job in start order, also jobs started meanwhile.
    void runAll();

private:
    struct Entry
    {
        CancelToken token;
        Job job;
        Completion completion;
        bool ran = false;
        bool delivered = false;
    };
    QList<Entry> m_jobs;
};
