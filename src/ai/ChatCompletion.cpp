#include "ai/ChatCompletion.h"

#include "ai/GenerationSchema.h"

namespace ChatCompletion {
namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString qs(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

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
    Json body = Json::object();
    body["model"] = utf8(model);
    body["messages"] = Json::array({
        Json{{"role", "system"}, {"content", utf8(systemMessage(request))}},
        Json{{"role", "user"}, {"content", utf8(request.prompt)}},
    });
    body["stream"] = false;
    body["response_format"] = Json{
        {"type", "json_schema"},
        {"json_schema", Json{{"name", utf8(request.schemaName)}, {"strict", true}, {"schema", request.schema}}},
    };
    const ChatOptions &options = request.options;
    if (options.maximumResponseTokens > 0)
        body["max_tokens"] = options.maximumResponseTokens;
    if (options.sampling == ChatOptions::Sampling::greedy) {
        body["temperature"] = 0;
        body["top_k"] = 1;
    } else {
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
    if (choices == answer.end() || !choices->is_array() || choices->empty() || !(*choices)[0].is_object())
        return decodingError(QStringLiteral("the answer has no choices"));
    const nlohmann::json &choice = (*choices)[0];
    const auto finish = choice.find("finish_reason");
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
    for (const nlohmann::json &entry : *data) {
        if (!entry.is_object())
            continue;
        const auto id = entry.find("id");
        if (id != entry.end() && id->is_string() && !id->get_ref<const std::string &>().empty())
            return qs(id->get_ref<const std::string &>());
    }
    return std::nullopt;
}

} // namespace ChatCompletion
