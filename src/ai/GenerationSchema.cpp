/*
 * Builds JSON schemas out of small nested pieces and reads answers back through typed getters.
 * Leaf schemas are moved into lists and records, so a caller composes a whole schema in one
 * expression. Reading starts with parseObject, whose result is then passed to the getters; these
 * share one lookup and report a bad property by throwing DecodingError. The getter for nested
 * records returns a reference into the parsed object, which must therefore outlive it.
 */
#include "ai/GenerationSchema.h"

#include <cmath>
#include <limits>

namespace GenerationSchema {
namespace {

QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

[[noreturn]] void fail(const QString &description)
{
    throw DecodingError{description};
}

// Null counts as missing, so {"a": null} and {} give the same error for "a". The result refers
// into `object` and is valid only as long as that is.
const nlohmann::json &property(const nlohmann::json &object, std::string_view key, std::string_view typeName)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        fail(QStringLiteral("Missing property \"%1\" of %2").arg(qs(key), qs(typeName)));
    return *it;
}

[[noreturn]] void wrongType(std::string_view key, std::string_view typeName, const char *expected)
{
    fail(QStringLiteral("Property \"%1\" of %2 is not %3").arg(qs(key), qs(typeName), QLatin1String(expected)));
}

// The builders call this before they set anything else, because ordered JSON keeps insertion
// order: the description then comes ahead of the type.
void describe(Json &schema, std::string_view description)
{
    if (!description.empty())
        schema["description"] = description;
}

} // namespace

Json text(std::string_view description)
{
    Json schema = Json::object();
    describe(schema, description);
    schema["type"] = "string";
    return schema;
}

Json boolean(std::string_view description)
{
    Json schema = Json::object();
    describe(schema, description);
    schema["type"] = "boolean";
    return schema;
}

Json wholeNumber(qint64 minimum, qint64 maximum, std::string_view description)
{
    Json schema = Json::object();
    describe(schema, description);
    schema["type"] = "integer";
    schema["minimum"] = minimum;
    schema["maximum"] = maximum;
    return schema;
}

Json choice(const std::vector<std::string_view> &cases, std::string_view description)
{
    Json schema = Json::object();
    describe(schema, description);
    schema["type"] = "string";
    Json names = Json::array();
    for (std::string_view name : cases)
        names.push_back(name);
    schema["enum"] = std::move(names);
    return schema;
}

Json list(Json items, int maxItems, std::string_view description)
{
    Json schema = Json::object();
    describe(schema, description);
    schema["type"] = "array";
    schema["items"] = std::move(items);
    schema["maxItems"] = maxItems;
    return schema;
}

// Names must be distinct: a repeated one would keep only its last schema under "properties" but be
// listed twice in "required".
Json record(std::vector<std::pair<std::string, Json>> properties)
{
    Json schema = Json::object();
    schema["type"] = "object";
    Json members = Json::object();
    Json required = Json::array();
    for (auto &[name, value] : properties) {
        // The name is copied here because the next line still needs it as a key; the schema itself
        // is moved.
        required.push_back(name);
        members[name] = std::move(value);
    }
    schema["properties"] = std::move(members);
    schema["required"] = std::move(required);
    schema["additionalProperties"] = false;
    return schema;
}

Json optional(Json schema, std::string_view description)
{
    Json wrapper = Json::object();
    describe(wrapper, description);
    // A record requires all its properties, so an absent value has to be written as null.
    // isPresent reads that null as absent again.
    wrapper["anyOf"] = Json::array({std::move(schema), Json::object({{"type", "null"}})});
    return wrapper;
}

QByteArray compactText(const Json &schema)
{
    const std::string text = schema.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

nlohmann::json parseObject(const QString &answer)
{
    const QByteArray utf8 = answer.toUtf8();
    // With exceptions turned off, malformed text gives a discarded value, so callers have only
    // DecodingError to catch and not the library's own exceptions.
    nlohmann::json value = nlohmann::json::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (value.is_discarded())
        fail(QStringLiteral("The answer is not JSON"));
    if (!value.is_object())
        fail(QStringLiteral("The answer is not a JSON object"));
    return value;
}

// Lets a decoder ask about an optional property first, since the required getters throw on a
// missing or null one.
bool isPresent(const nlohmann::json &object, std::string_view key)
{
    const auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

QString requiredText(const nlohmann::json &object, std::string_view key, std::string_view typeName)
{
    const nlohmann::json &value = property(object, key, typeName);
    if (!value.is_string())
        wrongType(key, typeName, "text");
    // Taken whole, NULs included: the cleaning of generated text removes them.
    const std::string &text = value.get_ref<const std::string &>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool requiredBoolean(const nlohmann::json &object, std::string_view key, std::string_view typeName)
{
    const nlohmann::json &value = property(object, key, typeName);
    if (!value.is_boolean())
        wrongType(key, typeName, "a Boolean");
    return value.get<bool>();
}

qint64 requiredWholeNumber(const nlohmann::json &object, std::string_view key, std::string_view typeName)
{
    const nlohmann::json &value = property(object, key, typeName);
    // Unsigned comes first because is_number_integer is also true for unsigned values, and reading
    // a large one as signed would turn it negative. 18446744073709551615 therefore gives the
    // largest qint64.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number > std::uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                            : qint64(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 3.0 equals its floor and passes; 3.5 doesn't and ends in the error below.
        if (std::isfinite(number) && std::floor(number) == number) {
            // 2^63 is the first double beyond the range of qint64.
            constexpr double bound = 9223372036854775808.0;
            // Both bounds are tested before the cast, since converting a double outside the range
            // of qint64 is undefined. 1e20 stops here and gives the maximum.
            if (number >= bound)
                return std::numeric_limits<qint64>::max();
            // Strictly less, because -2^63 itself fits in a qint64 and can be cast.
            if (number < -bound)
                return std::numeric_limits<qint64>::min();
            return qint64(number);
        }
    }
    wrongType(key, typeName, "a whole number");
}

// The index follows the order of `cases`, so a caller that maps it to an enum must list the names
// in the enum's order. With {"a", "b"}, the text "b" gives 1.
int requiredCase(const nlohmann::json &object, std::string_view key, std::string_view typeName,
                 const std::vector<std::string_view> &cases, std::string_view enumName)
{
    const QString value = requiredText(object, key, typeName);
    int index = 0;
    for (std::string_view name : cases) {
        if (value == qs(name))
            return index;
        ++index;
    }
    fail(QStringLiteral("Unexpected value \"%1\" for %2").arg(value, qs(enumName)));
}

const nlohmann::json &requiredRecord(const nlohmann::json &object, std::string_view key, std::string_view typeName)
{
    const nlohmann::json &value = property(object, key, typeName);
    if (!value.is_object())
        wrongType(key, typeName, "a record");
    return value;
}

} // namespace GenerationSchema
