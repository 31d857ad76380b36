#include "session/ThreadPoolTaskRunner.h"

#include <QMetaObject>

ThreadPoolTaskRunner::ThreadPoolTaskRunner(QObject *parent) : QObject(parent) {}

ThreadPoolTaskRunner::~ThreadPoolTaskRunner()
{
    for (const CancelToken &token : std::as_const(m_running))
        token.cancel();
    m_pool.waitForDone();
}

CancelToken ThreadPoolTaskRunner::start(Job job, Completion completion)
{
    CancelToken token;
    m_running.append(token);
    m_pool.start([this, token, job = std::move(job), completion = std::move(completion)]() mutable {
        job(token);
        // Queued to this object's thread: Qt discards the call if the runner is deleted
        // before it is delivered, and the destructor waits for this lambda to return.
        QMetaObject::invokeMethod(
            this,
            [this, token, completion = std::move(completion)] {
                m_running.removeOne(token);
                completion(token);
            },
            Qt::QueuedConnection);
    });
    return token;
}

void ThreadPoolTaskRunner::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void ThreadPoolTaskRunner::waitForDone()
{
    m_pool.waitForDone();
}
