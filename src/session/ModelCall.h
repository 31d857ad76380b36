#pragma once

#include "session/TaskRunner.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// How the model picks its tokens.
struct GenerationOptions
{
    enum class Sampling { modelDefault, greedy };
    Sampling sampling = Sampling::modelDefault;
    // None: the server's own default.
    std::optional<double> temperature;
    std::optional<int> maximumResponseTokens;
};

// One request to the language model: the instructions (the system message), the prompt,
// and the JSON schema that the answer must follow.
struct ModelRequest
{
    QString instructions;
    QString prompt;
    QString schemaName;
    QJsonObject schema;
    // The schema is also described in the prompt, not only enforced on the answer.
    bool includeSchemaInPrompt = true;
    GenerationOptions options;
};

// The text of the answer (JSON following the request's schema), or why there is none.
struct ModelAnswer
{
    std::optional<QString> text;
    QString error;
};

// Sends one request to the language model and waits for its answer. Called from
// background threads, several at once; an implementation must be safe for concurrent
// use, and must give up soon after `cancel` is set.
class ModelCall
{
public:
    virtual ~ModelCall() = default;
    virtual ModelAnswer respond(const ModelRequest &request, const CancelToken &cancel) = 0;
};
