#pragma once

#include "ai/ModelError.h"
#include "ai/ChatRequest.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The OpenAI-compatible chat API of local model servers (llama-server, Ollama): what one
// request sends and how its answer is read. Answers are asked for as a stream of
// server-sent events, so that a slow model shows that it is still working; a server that
// answers in one piece anyway is read as well.
namespace ChatCompletion {

// The system message: the instructions, then (unless the request says not to) the schema
// the answer must follow.
QString systemMessage(const ChatRequest &request);
// The body of POST /v1/chat/completions for `model`: streamed, with llama-server's
// progress events while it reads the prompt (other servers ignore the member). Greedy
// requests send temperature 0 and top_k 1; random ones top_k, their seed and temperature,
// with top_p 1 and min_p 0 so that only top_k limits the choice. A request with a
// picture sends the prompt and the picture (as a data URL) as the user's content.
QByteArray requestBody(const ChatRequest &request, const QString &model);
// The content of the first choice's message of an answer in one piece; a decoding error
// when the body is not such an answer, truncated when the model stopped at the token limit.
ModelOutcome readAnswer(const QByteArray &body);
// The first model id of a GET /v1/models answer.
std::optional<QString> firstModelID(const QByteArray &body);

// What a server says of itself: how many requests it works on at once (llama-server's
// GET /props "total_slots") and whether its model accepts pictures (llama-server's
// "modalities" "vision", or "vision" among the "capabilities" of Ollama's POST /api/show).
struct ServerTraits
{
    std::optional<int> slotCount;
    bool acceptsImages = false;
};
// Nothing when the body is not a JSON object.
std::optional<ServerTraits> traitsFromProps(const QByteArray &body);
std::optional<ServerTraits> traitsFromModelInfo(const QByteArray &body);
// The body of POST /api/show for `model`.
QByteArray modelInfoRequest(const QString &model);

// Reads a streamed answer as it arrives: "data:" events of chat-completion chunks whose
// first choice's delta adds to the content, ended by "data: [DONE]". An "error:" event or
// a chunk with an "error" member ends it with an HTTP error; a finish reason "length"
// with `truncated`. Other events, comments and chunks without content (progress) are
// skipped. Text is handled as bytes until the end, so a character split between two
// reads stays whole.
class StreamReader
{
public:
    // Takes the next bytes; the outcome is set once the answer has ended.
    void feed(const QByteArray &bytes);
    // The stream closed: an answer without its end is `interrupted`, unless the model had
    // already said it finished.
    void close();

    const std::optional<ModelOutcome> &outcome() const { return m_outcome; }
    // Bytes of message content so far.
    qsizetype contentSize() const { return m_content.size(); }

private:
    void line(const QByteArray &line);
    void event(const QByteArray &data);
    void finished();
    void end(ModelOutcome outcome);

    QByteArray m_pending;
    QByteArray m_content;
    std::optional<QByteArray> m_finishReason;
    std::optional<ModelOutcome> m_outcome;
};

} // namespace ChatCompletion
