#pragma once

#include "ai/ChatRequest.h"

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class PreferencesStore;

// Where the local model server is and how long the client waits for it. The server is
// one the user starts (llama-server, ollama serve); the application never starts one,
// and never talks to anything but this machine.
//
// The time limits are limits of silence, not of the whole answer: a request is given up
// only when nothing has come from the server for that long, on it or on any other
// request to the server, so a slow model that keeps working is waited for.
struct ModelSettings
{
    // Preference keys. Time limits are in seconds.
    static inline const QString endpointKey = QStringLiteral("LanguageModelEndpoint");
    static inline const QString modelKey = QStringLiteral("LanguageModelName");
    static inline const QString namingTimeoutKey = QStringLiteral("LanguageModelNamingTimeout");
    static inline const QString renamerTimeoutKey = QStringLiteral("LanguageModelRenamerTimeout");
    // Overrides the endpoint preference.
    static inline const QString endpointVariable = QStringLiteral("QUORVANTILE_MODEL_ENDPOINT");
    static inline const QString defaultEndpoint = QStringLiteral("http://127.0.0.1:8080");

    // The server's base address; none when the configured one was refused.
    std::optional<QUrl> endpoint;
    // The configured address that was refused, for the one line that says so.
    QString refusedEndpoint;
    // The model to ask for; empty: the first one the server lists.
    QString model;
    // The longest silence of a naming request (and an image's labels), and of a renamer's.
    std::chrono::milliseconds namingTimeout{60'000};
    std::chrono::milliseconds renamerTimeout{180'000};
    // A state older than this is probed again when read.
    std::chrono::milliseconds probeMaxAge{30'000};
    std::chrono::milliseconds probeTimeout{5'000};
    // A finding that the server does not answer is believed this long; after that the
    // server is asked again before anything is refused for it.
    std::chrono::milliseconds unansweredTrust{10'000};
    // While requests are open and nothing has come from the server for this long, it is
    // asked whether it still runs (GET /health, which a busy llama-server or Ollama answers
    // at once, whatever the status). When nothing at all comes back within the check's
    // limit, the server is stopped or hung: every open and waiting request fails at once.
    std::chrono::milliseconds aliveCheckAfter{5'000};
    std::chrono::milliseconds aliveCheckTimeout{3'000};
    // While no request is under way the server is probed this often, so that one started
    // later is noticed without the user doing anything.
    std::chrono::milliseconds pollInterval{10'000};
    // Requests sent at once when the server does not say how many it serves (llama-server
    // says it as its slots); one after any request was given up.
    int defaultConcurrency = 4;
    // The largest answer read, in bytes.
    qint64 answerLimit = 1 << 20;

    std::chrono::milliseconds timeout(ModelTimeout kind) const
    {
        return kind == ModelTimeout::renamer ? renamerTimeout : namingTimeout;
    }

    // The settings for an endpoint text: refused unless it is loopback.
    static ModelSettings forEndpoint(const QString &endpointText);
    // The settings of the preferences, the environment variable overriding the endpoint.
    static ModelSettings fromPreferences(const PreferencesStore &store,
                                         const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    // The http(s) address with a literal loopback host (127.0.0.0/8 or ::1), or
    // "localhost", which becomes 127.0.0.1 so that no name is ever looked up. Query and
    // fragment are dropped. Nothing for any other address.
    static std::optional<QUrl> loopbackEndpoint(const QString &text);
};
