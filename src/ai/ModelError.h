#pragma once

#include <QString>

#include <optional>

enum class AIFailure;

// Why a request to the language model gave no answer.
struct ModelError
{
    enum class Kind {
        // The caller cancelled, or the client shut down.
        cancelled,
        // No server to talk to: the connection failed.
        unavailable,
        // The configured endpoint is not on this computer: nothing is sent to it.
        notLocal,
        // The server is up but its model is still loading (HTTP 503).
        modelNotReady,
        // Any other HTTP status outside 2xx, redirects included (they are never followed).
        http,
        // The model stopped at the token limit (finish_reason "length").
        truncated,
        // The answer is not what was asked for: not JSON, no content, or content that does
        // not fit the schema.
        decoding,
        // The server went silent: nothing came for the request's time limit while no
        // other request to it made progress either, or it was found stopped or hung.
        timeout,
        // The answer stopped before its end: the server closed a streamed answer early.
        interrupted,
        // The answer exceeded the size limit.
        tooLarge,
    };

    Kind kind = Kind::unavailable;
    // The HTTP status, when there was one.
    int httpStatus = 0;
    // What the transport or the server said, for diagnostics.
    QString detail;

    static ModelError make(Kind kind, QString detail = {}, int httpStatus = 0)
    {
        return ModelError{kind, httpStatus, std::move(detail)};
    }
    // One line for a developer: the kind, the status and the detail.
    QString description() const;
    // What the user is told of it; none for a cancel.
    AIFailure failure() const;
};

// The end of one request: the content of the model's message, or the error.
struct ModelOutcome
{
    QString content;
    std::optional<ModelError> error;

    bool succeeded() const { return !error.has_value(); }
    // The error's description; empty after a success.
    QString errorDescription() const { return error ? error->description() : QString(); }
    static ModelOutcome success(QString content) { return ModelOutcome{std::move(content), std::nullopt}; }
    static ModelOutcome failure(ModelError error) { return ModelOutcome{{}, std::move(error)}; }
};
