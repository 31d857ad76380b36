#include "ai/ModelFuture.h"

#include <QMutex>
#include <QWaitCondition>

#include <optional>
#include <vector>

namespace {

// Carries the answer to a receiver in another thread: a queued connection to the receiver
// is dropped by Qt itself when the receiver is destroyed, on whatever thread that happens.
class AnswerRelay : public QObject
{
    Q_OBJECT
signals:
    void answered(const ModelOutcome &outcome);
};

} // namespace

struct ModelFuture::State
{
    mutable QMutex mutex;
    QWaitCondition finishedCondition;
    std::optional<ModelOutcome> outcome;
    bool cancelled = false;
    std::function<void()> cancelHandler;
    std::vector<std::unique_ptr<AnswerRelay>> relays;

    // Sets the outcome under the lock; hands out the relays to fire and, for a cancel, the
    // cancel handler to run. False when the outcome was set already.
    bool settle(ModelOutcome value, bool cancelling, std::vector<std::unique_ptr<AnswerRelay>> &fire,
                std::function<void()> &handler)
    {
        QMutexLocker lock(&mutex);
        if (outcome)
            return false;
        outcome = std::move(value);
        cancelled = cancelling;
        if (cancelling)
            handler = std::move(cancelHandler);
        cancelHandler = nullptr;
        fire = std::move(relays);
        relays.clear();
        finishedCondition.wakeAll();
        return true;
    }

    void deliver(std::vector<std::unique_ptr<AnswerRelay>> &fire)
    {
        const ModelOutcome value = *outcome; // set for good, read without the lock
        for (const auto &relay : fire)
            emit relay->answered(value);
    }
};

bool ModelFuture::isFinished() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->outcome.has_value();
}

ModelOutcome ModelFuture::result() const
{
    QMutexLocker lock(&m_state->mutex);
    while (!m_state->outcome)
        m_state->finishedCondition.wait(&m_state->mutex);
    return *m_state->outcome;
}

bool ModelFuture::waitFor(std::chrono::milliseconds timeout) const
{
    QDeadlineTimer deadline(timeout);
    QMutexLocker lock(&m_state->mutex);
    while (!m_state->outcome) {
        if (!m_state->finishedCondition.wait(&m_state->mutex, deadline))
            return m_state->outcome.has_value();
    }
    return true;
}

ModelOutcome ModelFuture::resultUnless(const std::function<bool()> &cancelled, std::chrono::milliseconds interval) const
{
    while (!waitFor(interval)) {
        if (cancelled()) {
            cancel();
            break;
        }
    }
    return result();
}

void ModelFuture::cancel() const
{
    std::vector<std::unique_ptr<AnswerRelay>> fire;
    std::function<void()> handler;
    if (!m_state->settle(ModelOutcome::failure(ModelError::make(ModelError::Kind::cancelled)), true, fire, handler))
        return;
    m_state->deliver(fire);
    if (handler)
        handler();
}

void ModelFuture::then(QObject *context, std::function<void(const ModelOutcome &)> done) const
{
    auto relay = std::make_unique<AnswerRelay>();
    // It never receives events, so it may be destroyed by whichever thread finishes.
    relay->moveToThread(nullptr);
    QObject::connect(relay.get(), &AnswerRelay::answered, context, std::move(done), Qt::QueuedConnection);
    std::vector<std::unique_ptr<AnswerRelay>> fire;
    {
        QMutexLocker lock(&m_state->mutex);
        if (!m_state->outcome) {
            m_state->relays.push_back(std::move(relay));
            return;
        }
    }
    fire.push_back(std::move(relay));
    m_state->deliver(fire);
}

ModelPromise::ModelPromise() : m_state(std::make_shared<ModelFuture::State>()) {}

ModelFuture ModelPromise::future() const
{
    return ModelFuture(m_state);
}

bool ModelPromise::finish(ModelOutcome outcome) const
{
    std::vector<std::unique_ptr<AnswerRelay>> fire;
    std::function<void()> unused;
    if (!m_state->settle(std::move(outcome), false, fire, unused))
        return false;
    m_state->deliver(fire);
    return true;
}

bool ModelPromise::isFinished() const
{
    return ModelFuture(m_state).isFinished();
}

void ModelPromise::setCancelHandler(std::function<void()> handler) const
{
    {
        QMutexLocker lock(&m_state->mutex);
        if (!m_state->cancelled) {
            if (!m_state->outcome)
                m_state->cancelHandler = std::move(handler);
            return;
        }
    }
    handler();
}

#include "ModelFuture.moc"
