/*
 * Holds started jobs in a list that never shrinks, so indexes stay valid, with flags that let each
 * body and completion run at most once.
 */
#include "session/ManualTaskRunner.h"

CancelToken ManualTaskRunner::start(Job job, Completion completion)
{
    Entry entry;
    entry.job = std::move(job);
    entry.completion = std::move(completion);
    m_jobs.append(std::move(entry));
    return m_jobs.last().token;
}

qsizetype ManualTaskRunner::pendingCount() const
{
    return std::count_if(m_jobs.cbegin(), m_jobs.cend(), [](const Entry &e) { return !e.delivered; });
}

void ManualTaskRunner::runJob(qsizetype index)
{
    if (m_jobs[index].ran)
        return;
    m_jobs[index].ran = true;
    // Copies: the job may start further jobs, which can reallocate the list.
    const Job job = m_jobs[index].job;
    const CancelToken token = m_jobs[index].token;
    job(token);
}

void ManualTaskRunner::deliver(qsizetype index)
{
    runJob(index);
    if (m_jobs[index].delivered)
        return;
    // Set before the call, so a completion that delivers this index again returns at once; the
    // copies stay valid if it starts jobs and the list reallocates.
    m_jobs[index].delivered = true;
    const Completion completion = m_jobs[index].completion;
    const CancelToken token = m_jobs[index].token;
    completion(token);
}

void ManualTaskRunner::runAll()
{
    for (qsizetype i = 0; i < m_jobs.size(); ++i)
        deliver(i);
}
