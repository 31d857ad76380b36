/*
 * Writes the JSON that is sent to a model server and reads what the server sends back, as a whole
 * body or as a stream. The readers of whole bodies check the type of each member before they use
 * it, so a body of an unexpected shape becomes an error outcome or nothing rather than an
 * exception. In a stream, feed cuts the bytes into lines, line picks out the data, and event
 * gathers content and the finish reason until finished or an error calls end. The first outcome
 * stands: feed and close do nothing after it.
 */
#include "ai/ChatCompletion.h"

#include "ai/GenerationSchema.h"

#include <algorithm>

namespace ChatCompletion {
namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// The length is passed along, so text with a NUL character inside is not cut there.
QString qs(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The last argument turns exceptions off: invalid or empty input gives a discarded value, for
// which is_object() is false. Callers must test that before they look up members.
nlohmann::json parse(const QByteArray &body)
{
    return nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
}

ModelOutcome decodingError(const QString &detail)
{
    return ModelOutcome::failure(ModelError::make(ModelError::Kind::decoding, detail));
}

} // namespace

QString systemMessage(const ChatRequest &request)
{
    if (!request.includeSchemaInPrompt)
        return request.instructions;
    return request.instructions + QStringLiteral("\n\nAnswer with one JSON value that follows this JSON schema:\n") +
           QString::fromUtf8(GenerationSchema::compactText(request.schema));
}

QByteArray requestBody(const ChatRequest &request, const QString &model)
{
    // The ordered type keeps members as they were inserted. Plain nlohmann::json would sort them
    // by key, and with them the properties of the schema placed in this body.
    Json body = Json::object();
    body["model"] = utf8(model);
    // A plain string unless there is a picture, in which case an array of two parts takes its
    // place.
    Json userContent = utf8(request.prompt);
    if (!request.image.isEmpty()) {
        // An imageType of "image/png" gives "data:image/png;base64," followed by the encoded
        // bytes.
        const QByteArray url = "data:" + request.imageType.toLatin1() + ";base64," + request.image.toBase64();
        // In these brace lists a pair that starts with a string becomes a member, so Json{{"url",
        // ...}} is an object and not a nested array.
        userContent = Json::array({
            Json{{"type", "text"}, {"text", utf8(request.prompt)}},
            Json{{"type", "image_url"}, {"image_url", Json{{"url", url.toStdString()}}}},
        });
    }
    body["messages"] = Json::array({
        Json{{"role", "system"}, {"content", utf8(systemMessage(request))}},
        Json{{"role", "user"}, {"content", std::move(userContent)}},
    });
    body["stream"] = true;
    body["return_progress"] = true;
    body["response_format"] = Json{
        {"type", "json_schema"},
        {"json_schema", Json{{"name", utf8(request.schemaName)}, {"strict", true}, {"schema", request.schema}}},
    };
    const ChatOptions &options = request.options;
    // With zero or less the member is left out, and the limit is up to the server.
    if (options.maximumResponseTokens > 0)
        body["max_tokens"] = options.maximumResponseTokens;
    if (options.sampling == ChatOptions::Sampling::greedy) {
        body["temperature"] = 0;
        body["top_k"] = 1;
    } else {
        // Without a value the server's own default applies; the same goes for the seed below.
        if (options.temperature)
            body["temperature"] = *options.temperature;
        body["top_k"] = options.topK;
        body["top_p"] = 1;
        body["min_p"] = 0;
        if (options.seed)
            body["seed"] = *options.seed;
    }
    return GenerationSchema::compactText(body);
}

ModelOutcome readAnswer(const QByteArray &body)
{
    const nlohmann::json answer = parse(body);
    if (answer.is_discarded() || !answer.is_object())
        return decodingError(QStringLiteral("the server's answer is not a JSON object"));
    const auto choices = answer.find("choices");
    // The order of the tests matters: the first element may be touched only once the array is
    // known not to be empty.
    if (choices == answer.end() || !choices->is_array() || choices->empty() || !(*choices)[0].is_object())
        return decodingError(QStringLiteral("the answer has no choices"));
    const nlohmann::json &choice = (*choices)[0];
    const auto finish = choice.find("finish_reason");
    // Tested before the message, so that an answer cut off at the limit is reported as truncated
    // even when its partial text is present or its message is unusable.
    if (finish != choice.end() && finish->is_string() && finish->get_ref<const std::string &>() == "length")
        return ModelOutcome::failure(ModelError::make(ModelError::Kind::truncated));
    const auto message = choice.find("message");
    if (message == choice.end() || !message->is_object())
        return decodingError(QStringLiteral("the answer has no message"));
    const auto content = message->find("content");
    if (content == message->end() || !content->is_string())
        return decodingError(QStringLiteral("the message has no content"));
    return ModelOutcome::success(qs(content->get_ref<const std::string &>()));
}

std::optional<QString> firstModelID(const QByteArray &body)
{
    const nlohmann::json answer = parse(body);
    if (!answer.is_object())
        return std::nullopt;
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_array())
        return std::nullopt;
    // Entries without a usable id are passed over: {"data":[{"id":""},{"id":"a"}]} gives "a".
    for (const nlohmann::json &entry : *data) {
        if (!entry.is_object())
            continue;
        const auto id = entry.find("id");
        if (id != entry.end() && id->is_string() && !id->get_ref<const std::string &>().empty())
            return qs(id->get_ref<const std::string &>());
    }
    return std::nullopt;
}

namespace {

// Reads a count of at least 1. A missing member, 0, a negative number, 4.0 and "4" all give
// nothing.
std::optional<int> positiveInt(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return std::nullopt;
    const long long value = it->get<long long>();
    if (value < 1)
        return std::nullopt;
    // Limited while still a long long, so the narrowing to int can't overflow: 5000 becomes 1024.
    return int(std::min<long long>(value, 1024));
}

} // namespace

std::optional<ServerTraits> traitsFromProps(const QByteArray &body)
{
    const nlohmann::json props = parse(body);
    if (!props.is_object())
        return std::nullopt;
    // An object with neither member still gives traits, with no slot count and no pictures;
    // nothing is returned only when the body is no object.
    ServerTraits traits;
    traits.slotCount = positiveInt(props, "total_slots");
    const auto modalities = props.find("modalities");
    if (modalities != props.end() && modalities->is_object()) {
        const auto vision = modalities->find("vision");
        // Only a JSON true counts; the text "true" or a number leaves pictures off.
        traits.acceptsImages = vision != modalities->end() && vision->is_boolean() && vision->get<bool>();
    }
    return traits;
}

std::optional<ServerTraits> traitsFromModelInfo(const QByteArray &body)
{
    const nlohmann::json info = parse(body);
    if (!info.is_object())
        return std::nullopt;
    // The slot count stays empty here, as this answer is read for its capabilities alone. A list
    // of "completion" and "vision" sets acceptsImages.
    ServerTraits traits;
    const auto capabilities = info.find("capabilities");
    if (capabilities != info.end() && capabilities->is_array()) {
        for (const nlohmann::json &capability : *capabilities) {
            if (capability.is_string() && capability.get_ref<const std::string &>() == "vision")
                traits.acceptsImages = true;
        }
    }
    return traits;
}

QByteArray modelInfoRequest(const QString &model)
{
    return GenerationSchema::compactText(Json{{"model", utf8(model)}});
}

void StreamReader::feed(const QByteArray &bytes)
{
    if (m_outcome)
        return;
    // A read may stop in the middle of a line. The rest waits here: "data: {" followed by "}\n" in
    // the next call is handled as one line.
    m_pending += bytes;
    qsizetype start = 0;
    for (qsizetype end; !m_outcome && (end = m_pending.indexOf('\n', start)) >= 0; start = end + 1) {
        // A copy, because line can reach end, which clears m_pending while this text is still in
        // use.
        QByteArray text = m_pending.mid(start, end - start);
        if (text.endsWith('\r'))
            text.chop(1);
        line(text);
    }
    // Drops all handled lines in one go and keeps the unfinished one. If a line ended the answer,
    // m_pending is already empty and this does nothing.
    m_pending.remove(0, start);
}

void StreamReader::close()
{
    if (m_outcome)
        return;
    // The last line may lack its newline, so a closing "data: [DONE]" still counts. A '\r' left on
    // it does no harm: event trims before it compares, and JSON allows whitespace at the end.
    if (!m_pending.isEmpty()) {
        line(m_pending);
        m_pending.clear();
    }
    if (m_outcome)
        return;
    // A finish reason is enough without "[DONE]". With neither, the content gathered so far is
    // given up as interrupted.
    if (m_finishReason)
        finished();
    else
        end(ModelOutcome::failure(ModelError::make(ModelError::Kind::interrupted)));
}

// Any finish reason but "length" is a success, as is none at all when "[DONE]" came, even if the
// content is empty.
void StreamReader::finished()
{
    if (m_finishReason == "length")
        end(ModelOutcome::failure(ModelError::make(ModelError::Kind::truncated)));
    else
        end(ModelOutcome::success(QString::fromUtf8(m_content)));
}

void StreamReader::line(const QByteArray &text)
{
    // llama-server reports an error met while streaming as an event of its own.
    if (text.startsWith("error:")) {
        end(ModelOutcome::failure(ModelError::make(ModelError::Kind::http, QString::fromUtf8(text.mid(6).trimmed().left(200)))));
        return;
    }
    if (!text.startsWith("data:"))
        return; // a comment, an event name, an id or the blank line between events
    QByteArray data = text.mid(5);
    // Server-sent events allow one optional space after the colon; further spaces belong to the
    // data.
    if (data.startsWith(' '))
        data.remove(0, 1);
    event(data);
}

void StreamReader::event(const QByteArray &data)
{
    // Compared before parsing, since this marker is not JSON and would be skipped as an unreadable
    // chunk.
    if (data.trimmed() == "[DONE]") {
        finished();
        return;
    }
    const nlohmann::json chunk = parse(data);
    if (!chunk.is_object())
        return;
    if (const auto error = chunk.find("error"); error != chunk.end()) {
        const QString detail = QString::fromStdString(error->dump()).left(200);
        // Stays 0 when the error is plain text or has no integer code. {"error":{"code":503}}
        // gives status 503, with the error's JSON as the detail.
        int status = 0;
        if (error->is_object()) {
            const auto code = error->find("code");
            if (code != error->end() && code->is_number_integer())
                status = int(code->get<long long>());
        }
        end(ModelOutcome::failure(ModelError::make(ModelError::Kind::http, detail, status)));
        return;
    }
    const auto choices = chunk.find("choices");
    if (choices == chunk.end() || !choices->is_array() || choices->empty() || !(*choices)[0].is_object())
        return;
    const nlohmann::json &choice = (*choices)[0];
    const auto delta = choice.find("delta");
    if (delta != choice.end() && delta->is_object()) {
        const auto content = delta->find("content");
        // A delta that carries only a role, or a null content, adds nothing.
        if (content != delta->end() && content->is_string())
            m_content += QByteArray::fromStdString(content->get_ref<const std::string &>());
    }
    // Read after the delta, so text in the same chunk is kept. The reason is only noted: the
    // answer ends at "[DONE]" or when the stream closes.
    const auto finish = choice.find("finish_reason");
    if (finish != choice.end() && finish->is_string())
        m_finishReason = QByteArray::fromStdString(finish->get_ref<const std::string &>());
}

// The one place that sets the outcome. m_content is left as it is, so contentSize still tells how
// much had arrived.
void StreamReader::end(ModelOutcome outcome)
{
    m_outcome = std::move(outcome);
    m_pending.clear();
}

} // namespace ChatCompletion
