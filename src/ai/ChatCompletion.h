#pragma once

#include "ai/ModelError.h"
#include "ai/ChatRequest.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The OpenAI-compatible chat API of local model servers (llama-server, Ollama): what one
// request sends and how its answer is read. Not streamed.
namespace ChatCompletion {

// The system message: the instructions, then (unless the request says not to) the schema
// the answer must follow.
QString systemMessage(const ChatRequest &request);
// The body of POST /v1/chat/completions for `model`. Greedy requests send temperature 0
// and top_k 1; random ones top_k, their seed and temperature, with top_p 1 and min_p 0
// so that only top_k limits the choice.
QByteArray requestBody(const ChatRequest &request, const QString &model);
// The content of the first choice's message; a decoding error when the body is not such
// an answer, truncated when the model stopped at the token limit.
ModelOutcome readAnswer(const QByteArray &body);
// The first model id of a GET /v1/models answer.
std::optional<QString> firstModelID(const QByteArray &body);

} // namespace ChatCompletion
