#pragma once

#include "ai/LocalModelClient.h"

#include <QSignalSpy>

#include <optional>

// The model server a developer started for the live tests, e.g.
//   llama-server -m MODEL.gguf            QUORVANTILE_LIVE_MODEL_ENDPOINT=http://127.0.0.1:8080
//   ollama serve                          QUORVANTILE_LIVE_MODEL_ENDPOINT=http://127.0.0.1:11434
// (with QUORVANTILE_LIVE_MODEL_NAME naming the model where the server needs one).
namespace LiveModel {

// Nothing when no endpoint is set: the test skips.
inline std::optional<ModelSettings> settings()
{
    const QString endpoint = qEnvironmentVariable("QUORVANTILE_LIVE_MODEL_ENDPOINT");
    if (endpoint.isEmpty())
        return std::nullopt;
    ModelSettings settings = ModelSettings::forEndpoint(endpoint);
    settings.model = qEnvironmentVariable("QUORVANTILE_LIVE_MODEL_NAME");
    return settings;
}

// Waits for the client's first probe; true when it found the model ready.
inline bool probedAvailable(LocalModelClient &client)
{
    QSignalSpy probed(&client, &LocalModelClient::probed);
    return probed.wait(30'000) && client.availability() == ModelAvailability::available;
}

} // namespace LiveModel
