#pragma once

#include "ai/ModelAvailability.h"
#include "ai/ModelFuture.h"
#include "ai/ChatRequest.h"
#include "ai/ModelSettings.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <optional>

// The client of a local language-model server through its OpenAI-compatible API.
//
// All network work runs on a thread of the client's own; callers on any thread get a
// ModelFuture. Each request is sent once (no retries: the callers count their attempts).
// Answers are streamed, and a request is given up only when the server has gone silent:
// nothing came for the request's time limit, on it or on any other request, so time spent
// waiting behind other requests on a busy server never counts while that server works. A
// request given up, cancelled or ended by the client's end has its connection closed, so
// that the server stops working on it. Connections go straight to the loopback endpoint:
// never through a proxy, never following a redirect, never reading more than `answerLimit`
// bytes of content.
//
// No more requests are sent at once than the server serves: its slots when it says
// (llama-server), else `defaultConcurrency`; after any request was given up, one at a
// time until the server next becomes available. The others wait in the client, unsent.
//
// A server that is stopped (SIGSTOP) or hung still has its connections accepted by the
// system, and would hold every request for its whole limit, one after another. So when
// nothing has come for `aliveCheckAfter` while requests are open, the server is asked
// whether it runs; when it does not answer within `aliveCheckTimeout`, it is found
// unreachable and every open and waiting request fails at once (`timeout`), as does every
// request sent within `unansweredTrust` after, unless a probe finds it answering again.
//
// Whether a model is there is probed off the calling thread (GET /health; on 404, GET
// /v1/models), with what the server says of itself (GET /props, else Ollama's POST
// /api/show) when it becomes available, and kept as a cached state that reading never
// blocks on. The state is probed again when it is read and older than `probeMaxAge`
// (`unansweredTrust` while it is not available), every `pollInterval` while no request
// is under way, and after a request failed to reach the server. It changes, and
// availabilityChanged is emitted, in the thread the client lives in.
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
    // Whether the state is not available and can be believed without asking again: the
    // endpoint is refused, or the finding is at most `unansweredTrust` old.
    bool isKnownUnavailable() const;
    // Probes now unless a probe is under way.
    void probe() const;
    // Probes now (or joins the probe under way) and waits for its finding, at most a little
    // longer than `probeTimeout`, or until `cancelled` says so. Not on the client's own
    // thread, whose event loop delivers the finding.
    ModelAvailability probeAndWait(const std::function<bool()> &cancelled = {}) const;

    // What the server said of itself when it last became available: whether its model
    // accepts pictures, and how many requests it serves at once (none when it did not say).
    bool acceptsImages() const { return m_acceptsImages; }
    std::optional<int> serverSlots() const;
    // How many requests are sent at once now.
    int sendLimit() const { return m_sendLimit; }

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
    // Set by the connection's thread, read anywhere.
    std::atomic<bool> m_acceptsImages{false};
    std::atomic<int> m_slots{0};
    std::atomic<int> m_sendLimit{0};
    // Probes published so far, for probeAndWait.
    mutable QMutex m_probeMutex;
    mutable QWaitCondition m_probeAnswered;
    quint64 m_probeCount = 0;
};
