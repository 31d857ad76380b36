#pragma once

#include "ai/ChatRequest.h"
#include "session/TaskRunner.h"

#include <QImage>
#include <QStringList>

#include <nlohmann/json.hpp>

class LocalModelClient;

// Labels for a picture from the language model, for a server whose model accepts
// pictures (llama-server with a multimodal projector, Ollama's vision models): Linux has
// no image classifier of its own. The picture goes with the request as a JPEG of the
// content extractor's thumbnail; the model answers at most 8 labels through a JSON schema.
namespace ImageLabeling {

constexpr int maxLabels = 8;

QString instructions();
QString prompt();
// An object with one member "labels": a list of at most 8 texts.
QString schemaName();
const nlohmann::ordered_json &schema();
// The request for a picture; empty image bytes when it cannot be encoded.
ChatRequest request(const QImage &thumbnail);
// The labels of an answer: trimmed, in lower case, inner runs of white space made one
// space, control characters dropped, blank and repeated ones left out, at most 8 in the
// model's order, each at most 40 characters. None when the answer is not such an object.
QStringList labelsFromGeneratedContent(const QString &answer);

// Asks the model and waits: background threads only. No labels when the model fails or
// answers none; none soon after `cancel` is set, the request then abandoned.
QStringList labels(LocalModelClient &client, const QImage &thumbnail, const CancelToken &cancel);

} // namespace ImageLabeling
