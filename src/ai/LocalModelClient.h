#pragma once

#include "ai/ModelAvailability.h"
#include "ai/ModelFuture.h"
#include "ai/ChatRequest.h"
#include "ai/ModelSettings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

// The client of a local language-model server through its OpenAI-compatible API.
//
// All network work runs on a thread of the client's own; callers on any thread get a
// ModelFuture. Each request is sent once (no retries: the callers count their attempts)
// and ends at its deadline, counted from `send`, so time spent queued behind other
// requests on a one-slot server counts too. Connections go straight to the loopback
// endpoint: never through a proxy, never following a redirect, never reading more than
// `answerLimit` bytes.
//
// Whether a model is there is probed off the calling thread (GET /health; on 404, GET
// /v1/models) and kept as a cached state that reading never blocks on. The state is
// probed again when it is read and older than `probeMaxAge`, and after a request failed
// to reach the server. It changes, and availabilityChanged is emitted, in the thread the
// client lives in.
class LocalModelClient : public QObject
{
    Q_OBJECT

public:
    // Starts the first probe at once.
    explicit LocalModelClient(ModelSettings settings, QObject *parent = nullptr);
    // Ends every request still running with `cancelled`.
    ~LocalModelClient() override;

    const ModelSettings &settings() const { return m_settings; }

    // Sends one request; safe on any thread. With no usable endpoint the future is ready
    // at once with `unavailable` and nothing is sent.
    ModelFuture send(ChatRequest request);

    // The last probe's finding (unreachable until one has answered). Never blocks; may
    // start a new probe. Safe on any thread.
    ModelAvailability availability() const;
    bool isAvailable() const { return availability() == ModelAvailability::available; }
    // Probes now unless a probe is under way.
    void probe() const;

signals:
    void availabilityChanged(ModelAvailability availability);
    // After every probe, changed or not.
    void probed(ModelAvailability availability);

private:
    class Connection;
    void publish(ModelAvailability availability);

    const ModelSettings m_settings;
    QThread m_thread;
    std::shared_ptr<Connection> m_connection;
    std::atomic<int> m_availability{int(ModelAvailability::unreachable)};
    QElapsedTimer m_clock;
    // When the last probe answered, in ms of m_clock; -1 before the first.
    std::atomic<qint64> m_probedAt{-1};
    mutable std::atomic<bool> m_probing{false};
    std::atomic<bool> m_shuttingDown{false};
};
