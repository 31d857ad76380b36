#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// JSON schemas of the answers asked of the language model, and the reading of those
// answers. A schema is shown to the model in the prompt and sent as the server's
// structured-output constraint, so it is built as ordered JSON: properties in declaration
// order, no references, every record strict (all properties required, nothing else
// allowed), an optional record as "anyOf" of the record and null.
namespace GenerationSchema {

using Json = nlohmann::ordered_json;

// An empty description means none.
Json text(std::string_view description = {});
Json boolean(std::string_view description = {});
// A whole number in the closed range [minimum, maximum].
Json wholeNumber(qint64 minimum, qint64 maximum, std::string_view description = {});
// One of the case names, in their order.
Json choice(const std::vector<std::string_view> &cases, std::string_view description = {});
// A list of at most `maxItems` values of the item schema.
Json list(Json items, int maxItems, std::string_view description = {});
// A record of the properties in this order, all required, no other allowed.
Json record(std::vector<std::pair<std::string, Json>> properties);
// The record or null; the description belongs to the property, not the record.
Json optional(Json schema, std::string_view description = {});

// The text of a schema as given to the model and the server: compact UTF-8.
QByteArray compactText(const Json &schema);

// --- reading an answer ------------------------------------------------------------------
// The decoders of answers throw this while they read and catch it at their entry, where
// its description becomes the decoding error of the answer.
struct DecodingError
{
    QString description;
};

// The answer's text as a JSON object; throws when it is not JSON or not an object.
nlohmann::json parseObject(const QString &answer);
// Whether the property is there and not null.
bool isPresent(const nlohmann::json &object, std::string_view key);
// A required property of a record of type `typeName`; each throws when the property is
// missing or of another type.
QString requiredText(const nlohmann::json &object, std::string_view key, std::string_view typeName);
bool requiredBoolean(const nlohmann::json &object, std::string_view key, std::string_view typeName);
// A whole number however written (3, 3.0, 1e20); values beyond 64 bits saturate, since
// every caller clamps to a much smaller range. 3.5, "3" and true are errors.
qint64 requiredWholeNumber(const nlohmann::json &object, std::string_view key, std::string_view typeName);
// The index of the case whose name equals the text exactly; any other text throws
// `Unexpected value "<text>" for <enumName>`.
int requiredCase(const nlohmann::json &object, std::string_view key, std::string_view typeName,
                 const std::vector<std::string_view> &cases, std::string_view enumName);
// A required record; throws when missing or not an object.
const nlohmann::json &requiredRecord(const nlohmann::json &object, std::string_view key, std::string_view typeName);

} // namespace GenerationSchema
