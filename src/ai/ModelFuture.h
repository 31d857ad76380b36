#pragma once

#include "ai/ModelError.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class ModelPromise;

// The answer to one request, as it will be. Any thread may wait for it, cancel it or ask
// for it to be delivered to an object's thread. Copies share one answer.
class ModelFuture
{
public:
    bool isFinished() const;
    // Blocks until the answer is there.
    ModelOutcome result() const;
    // Waits at most `timeout`; true when the answer is there.
    bool waitFor(std::chrono::milliseconds timeout) const;
    // Blocks until the answer is there, testing `cancelled` every `interval` meanwhile and
    // cancelling once it says so: for a background job with a cancel token of its own.
    ModelOutcome resultUnless(const std::function<bool()> &cancelled,
                              std::chrono::milliseconds interval = std::chrono::milliseconds(50)) const;
    // Ends the request now with the error `cancelled` (unless it has ended already) and
    // aborts its connection. Waiting callers wake at once.
    void cancel() const;
    // Runs `done` with the answer in the thread of `context`, through its event loop, once
    // the answer is there (at once if it is). Not at all when `context` is destroyed first.
    void then(QObject *context, std::function<void(const ModelOutcome &)> done) const;

private:
    friend class ModelPromise;
    struct State;
    explicit ModelFuture(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

// The producing side of a ModelFuture: the client, or a test's stand-in.
class ModelPromise
{
public:
    ModelPromise();

    ModelFuture future() const;
    // Sets the answer; the first one wins, later ones are dropped. True when it was set.
    bool finish(ModelOutcome outcome) const;
    bool isFinished() const;
    // Runs once, on the thread that cancels, when the future is cancelled before it
    // finished (at once if that happened already).
    void setCancelHandler(std::function<void()> handler) const;

private:
    std::shared_ptr<ModelFuture::State> m_state;
};
