#pragma once

#include "platform/CancelToken.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

// Runs the session's background work. A job runs off the main thread on plain copies of
// its inputs; its completion then runs on the main thread, always, also for a cancelled
// job (so the owner learns that the job has ended) — the completion tests the token.
// Production: ThreadPoolTaskRunner. Tests: ManualTaskRunner.
class TaskRunner
{
public:
    using Job = std::function<void(const CancelToken &)>;
    using Completion = std::function<void(const CancelToken &)>;

    virtual ~TaskRunner() = default;
    virtual CancelToken start(Job job, Completion completion) = 0;
    // Runs `work` on the main thread soon: how a running job reports progress. Callable
    // from any thread.
    virtual void post(std::function<void()> work) = 0;
};

// A job with a result: `done` receives the value on the main thread.
template <class T>
CancelToken runTask(TaskRunner &runner, std::function<T(const CancelToken &)> job,
                    std::function<void(T &&, const CancelToken &)> done)
{
    auto slot = std::make_shared<std::optional<T>>();
    return runner.start([slot, job = std::move(job)](const CancelToken &token) { slot->emplace(job(token)); },
                        [slot, done = std::move(done)](const CancelToken &token) {
                            if (*slot)
                                done(std::move(**slot), token);
                        });
}
