#pragma once

#include "ai/ChatOptions.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

// Which of the two time limits a request has (both are preferences): naming one file is
// short; building a renamer may wait behind other requests on a one-slot server.
enum class ModelTimeout { naming, renamer };

// One question to the model: instructions with the schema of the answer, the prompt and
// the options. The answer is a JSON value of the schema.
struct ChatRequest
{
    QString instructions;
    // The schema's name and the schema (see GenerationSchema).
    QString schemaName;
    nlohmann::ordered_json schema;
    QString prompt;
    // The schema is also shown to the model in the system message, not only enforced.
    bool includeSchemaInPrompt = true;
    ChatOptions options;
    ModelTimeout timeout = ModelTimeout::naming;
    // A picture shown with the prompt (encoded, such as JPEG), for a server that accepts
    // images; none when empty.
    QByteArray image;
    QString imageType = QStringLiteral("image/jpeg");
};
