// The schema of a renamer answer, and the reading and writing of such answers.
#include "ai/RenamerSpec.h"

#include "ai/GenerationSchema.h"

namespace {

namespace S = GenerationSchema;
using Json = nlohmann::ordered_json;

// The order in these four lists must match the enums in the header, because reading casts a
// position in the list to the enum and writing uses the enum value as the position. For example,
// "titleCase" stands at index 2 and SpecCase::titleCase has the value 2. Swapping two entries on
// one side only would turn one case silently into another.
const std::vector<std::string_view> caseNames = {"uppercase", "lowercase", "titleCase", "sentenceCase"};
const std::vector<std::string_view> scopeNames = {"nameOnly", "wholeName", "extensionOnly"};
const std::vector<std::string_view> placementNames = {"prefix", "suffix"};
// These positions are not the numbers a date action stores: "photoTaken" is at index 3 here, while
// `dateFormatType` maps it to 4.
const std::vector<std::string_view> dateSourceNames = {"created", "modified", "added", "photoTaken"};

// The three records with a scope share the same choices but each passes its own description, so
// the model gets a hint that suits the operation.
Json scope(std::string_view description)
{
    return S::choice(scopeNames, description);
}

// Builds the schema from nested records. The keys written here must be spelled as in `decode` and
// `generatedContent`, since nothing ties the three together at compile time: a key renamed only
// here would make the model answer with a name that `decode` does not look for.
Json buildSchema()
{
    // Used for both `addPrefix` and `addSuffix`, which differ only in the description given to the
    // optional wrapper.
    const Json textValue =
        S::record({{"text", S::text("Exact literal text to add, preserving spelling, punctuation, and case.")}});
    const Json placement = S::choice(placementNames);
    // Only `name` is a plain property; every operation is wrapped as optional, so the model can
    // answer null for what the user did not ask for. The number ranges given below are the same as
    // the clamps in the conversion to actions, for example 1 to 12 for `digits`. Change a range in
    // both places, or a number the schema allows will be altered later.
    return S::record({
        {"name", S::text("A short descriptive workflow name. Do not include the words file or renamer unless useful.")},
        {"contentBasedName",
         S::optional(S::record({{"enabled", S::boolean("true only when the user asks to name files by their content.")}}),
                     "Rename each file to an AI-generated description of its content. null unless the user asks to "
                     "name files by their content or for descriptive names.")},
        {"findReplace",
         S::optional(
             S::record({
                 {"find", S::text("Exact text or regex pattern to find. Never blank.")},
                 {"replaceWith", S::text("Replacement text. Use an empty string to delete the match.")},
                 {"isRegex", S::boolean("true only when the user explicitly asks for regex or gives a regex pattern.")},
                 {"caseSensitive", S::boolean("true only when the user explicitly asks for case-sensitive matching.")},
                 {"scope", scope("Part of the filename in which to search.")},
             }),
             "Find, replace, or delete exact text. null unless explicitly requested.")},
        {"spaceReplacement",
         S::optional(S::record({
                         {"replacement", S::text("Text replacing each space, such as _ or -. Use an empty string to "
                                                 "remove spaces.")},
                         {"scope", scope("Usually nameOnly unless the user explicitly mentions the extension.")},
                     }),
                     "Replace or remove spaces. null unless explicitly requested.")},
        {"addPrefix", S::optional(textValue, "Literal text to add at the beginning. null unless explicitly requested.")},
        {"addSuffix",
         S::optional(textValue, "Literal text to add at the end before the extension. null unless explicitly requested.")},
        {"setExtension",
         S::optional(S::record({{"extensionText", S::text("Extension without a leading dot, for example jpg. Empty "
                                                          "means remove the extension.")}}),
                     "Set, change, or remove the extension. null unless explicitly requested.")},
        {"caseChange",
         S::optional(S::record({
                         {"style", S::choice(caseNames)},
                         {"scope", scope("Use nameOnly by default. Use wholeName or extensionOnly only when explicitly "
                                         "requested.")},
                     }),
                     "Letter-case conversion. null unless explicitly requested.")},
        {"date",
         S::optional(
             S::record({
                 {"placement", placement},
                 {"separator", S::text("Separator between date components and the filename, commonly _ or -. Empty "
                                       "means no separator.")},
                 {"source", S::choice(dateSourceNames, "Which file date to use. Use created unless another source is "
                                                       "explicitly requested.")},
                 {"shortYear", S::boolean("true only if the user asks for a two-digit year.")},
                 {"includeTime", S::boolean("true only if the user asks to include time.")},
             }),
             "Add a file date. null unless explicitly requested.")},
        {"sequence",
         S::optional(S::record({
                         {"placement", placement},
                         {"separator", S::text("Separator between the number and filename, commonly _ or -. Empty "
                                               "means no separator.")},
                         {"digits", S::wholeNumber(1, 12, "Zero-padded digit count. Use 3 when unspecified.")},
                         {"start", S::wholeNumber(0, 1000000, "First sequence number. Use 1 when unspecified.")},
                         {"step",
                          S::wholeNumber(1, 1000000, "Amount added for each next file. Use 1 when unspecified.")},
                     }),
                     "Add sequential numbering. null unless explicitly requested.")},
        {"removeCharacters",
         S::optional(S::record({
                         {"count", S::wholeNumber(1, 10000, "Number of characters to remove.")},
                         {"position", S::wholeNumber(1, 10000, "One-based position measured from the selected end. "
                                                               "Use 1 for the first character.")},
                         {"fromEnd",
                          S::boolean("true to measure from the end, false to measure from the start.")},
                     }),
                     "Remove characters by position. null unless explicitly requested.")},
        {"insertCharacters",
         S::optional(S::record({
                         {"text", S::text("Exact literal text to insert.")},
                         {"position",
                          S::wholeNumber(1, 10000, "One-based insertion position measured from the selected end.")},
                         {"fromEnd",
                          S::boolean("true to measure from the end, false to measure from the start.")},
                     }),
                     "Insert literal text at a character position. null unless explicitly requested.")},
    });
}

// --- reading ------------------------------------------------------------------------------

template <typename Enum>
Enum readCase(const nlohmann::json &object, std::string_view key, std::string_view typeName,
              const std::vector<std::string_view> &names, std::string_view enumName)
{
    // The cast is unchecked and relies on `names` being the list that belongs to `Enum`. With
    // `caseNames`, the text "sentenceCase" gives 3 and so SpecCase::sentenceCase. `typeName` and
    // `enumName` are passed along beside the key and do not affect the cast.
    return Enum(S::requiredCase(object, key, typeName, names, enumName));
}

// Fixes the key "scope", so a record that calls this must use that property name in the schema.
SpecScope readScope(const nlohmann::json &object, std::string_view typeName)
{
    return readCase<SpecScope>(object, "scope", typeName, scopeNames, "SpecScope");
}

// Serves the date and the sequence records, which both keep their position under "placement".
SpecPlacement readPlacement(const nlohmann::json &object, std::string_view typeName)
{
    return readCase<SpecPlacement>(object, "placement", typeName, placementNames, "SpecPlacement");
}

// Calls `read` on the record under `key` when the answer has one (not null).
template <typename Record, typename Read>
std::optional<Record> optionalRecord(const nlohmann::json &answer, std::string_view key, Read read)
{
    // A null operation is a normal answer and not an error. Without this test, `requiredRecord`
    // would be asked for a record that the model rightly left out.
    if (!S::isPresent(answer, key))
        return std::nullopt;
    return read(S::requiredRecord(answer, key, "RenamerSpec"));
}

// Reads the operations one by one. A decoding error thrown by any of the readers leaves this
// function at once, so one bad record discards the whole answer and the caller never gets a
// half-filled spec.
RenamerSpec decode(const nlohmann::json &answer)
{
    RenamerSpec spec;
    // The one property read without a presence test: an answer with no operations can still
    // decode, but one without a name cannot.
    spec.name = S::requiredText(answer, "name", "RenamerSpec");
    // Presence and the flag are kept apart here: a record with `enabled` false still fills the
    // optional, and `makeRenamer` tests both.
    spec.contentBasedName = optionalRecord<SpecContentName>(answer, "contentBasedName", [](const nlohmann::json &r) {
        return SpecContentName{S::requiredBoolean(r, "enabled", "SpecContentName")};
    });
    // Every property of a present record is required, so the defaults in the header do not stand
    // in for something the model forgot. A record with `find` but without `isRegex` fails the
    // decoding.
    spec.findReplace = optionalRecord<SpecFindReplace>(answer, "findReplace", [](const nlohmann::json &r) {
        constexpr std::string_view type = "SpecFindReplace";
        SpecFindReplace value;
        value.find = S::requiredText(r, "find", type);
        value.replaceWith = S::requiredText(r, "replaceWith", type);
        value.isRegex = S::requiredBoolean(r, "isRegex", type);
        value.caseSensitive = S::requiredBoolean(r, "caseSensitive", type);
        value.scope = readScope(r, type);
        return value;
    });
    // Braced initialization evaluates its parts from left to right, so `replacement` is read, and
    // can fail, before `scope`. The order of the parts must follow the order of the struct's
    // fields.
    spec.spaceReplacement =
        optionalRecord<SpecSpaceReplacement>(answer, "spaceReplacement", [](const nlohmann::json &r) {
            constexpr std::string_view type = "SpecSpaceReplacement";
            return SpecSpaceReplacement{S::requiredText(r, "replacement", type), readScope(r, type)};
        });
    // One reader serves both text operations, as one schema value does on the building side.
    const auto textValue = [](const nlohmann::json &r) {
        return SpecTextValue{S::requiredText(r, "text", "SpecTextValue")};
    };
    spec.addPrefix = optionalRecord<SpecTextValue>(answer, "addPrefix", textValue);
    spec.addSuffix = optionalRecord<SpecTextValue>(answer, "addSuffix", textValue);
    // The text is taken as it was written, leading dot included; `makeRenamer` does the trimming.
    spec.setExtension = optionalRecord<SpecExtension>(answer, "setExtension", [](const nlohmann::json &r) {
        return SpecExtension{S::requiredText(r, "extensionText", "SpecExtension")};
    });
    // Style and scope are both texts in the answer and both end up as enum values through their
    // own name lists.
    spec.caseChange = optionalRecord<SpecCaseChange>(answer, "caseChange", [](const nlohmann::json &r) {
        constexpr std::string_view type = "SpecCaseChange";
        SpecCaseChange value;
        value.style = readCase<SpecCase>(r, "style", type, caseNames, "SpecCase");
        value.scope = readScope(r, type);
        return value;
    });
    // Two enumerations are read here from different lists, so mixing up `placementNames` and
    // `dateSourceNames` would compile and yield wrong values.
    spec.date = optionalRecord<SpecDate>(answer, "date", [](const nlohmann::json &r) {
        constexpr std::string_view type = "SpecDate";
        SpecDate value;
        value.placement = readPlacement(r, type);
        value.separator = S::requiredText(r, "separator", type);
        value.source = readCase<SpecDateSource>(r, "source", type, dateSourceNames, "SpecDateSource");
        value.shortYear = S::requiredBoolean(r, "shortYear", type);
        value.includeTime = S::requiredBoolean(r, "includeTime", type);
        return value;
    });
    // The numbers are read without passing on the schema's range, which leaves the limiting to
    // `makeAction`. A `digits` of 20 is therefore still 20 in the spec and becomes 12 only in the
    // action.
    spec.sequence = optionalRecord<SpecSequence>(answer, "sequence", [](const nlohmann::json &r) {
        constexpr std::string_view type = "SpecSequence";
        SpecSequence value;
        value.placement = readPlacement(r, type);
        value.separator = S::requiredText(r, "separator", type);
        value.digits = S::requiredWholeNumber(r, "digits", type);
        value.start = S::requiredWholeNumber(r, "start", type);
        value.step = S::requiredWholeNumber(r, "step", type);
        return value;
    });
    // `position` counts from one, from the end of the name when `fromEnd` is true; it is stored
    // unchanged here.
    spec.removeCharacters =
        optionalRecord<SpecRemoveCharacters>(answer, "removeCharacters", [](const nlohmann::json &r) {
            constexpr std::string_view type = "SpecRemoveCharacters";
            SpecRemoveCharacters value;
            value.count = S::requiredWholeNumber(r, "count", type);
            value.position = S::requiredWholeNumber(r, "position", type);
            value.fromEnd = S::requiredBoolean(r, "fromEnd", type);
            return value;
        });
    // Uses the same position and direction pair as the removal above, with a text in place of a
    // count.
    spec.insertCharacters =
        optionalRecord<SpecInsertCharacters>(answer, "insertCharacters", [](const nlohmann::json &r) {
            constexpr std::string_view type = "SpecInsertCharacters";
            SpecInsertCharacters value;
            value.text = S::requiredText(r, "text", type);
            value.position = S::requiredWholeNumber(r, "position", type);
            value.fromEnd = S::requiredBoolean(r, "fromEnd", type);
            return value;
        });
    return spec;
}

// --- writing ------------------------------------------------------------------------------

std::string utf8(const QString &text)
{
    // The JSON library holds its strings as UTF-8, which is what `toStdString` produces from Qt's
    // UTF-16 text.
    return text.toStdString();
}

// The reverse of `readCase`: the enum value, passed as an int, picks the name at that position.
// `at` throws std::out_of_range for an index beyond the list, for instance when an enum gains a
// case and its list does not.
std::string caseName(const std::vector<std::string_view> &names, int index)
{
    return std::string(names.at(std::size_t(index)));
}

} // namespace

// The stored numbers differ from the enum's own order: title case is value 2 in the enum but
// stored as 3, and sentence case is value 3 but stored as 2. A plain cast would swap these two.
qint64 caseSelectionType(SpecCase style)
{
    switch (style) {
    case SpecCase::uppercase: return 0;
    case SpecCase::lowercase: return 1;
    case SpecCase::titleCase: return 3;
    case SpecCase::sentenceCase: return 2;
    }
    // Reached only by a value outside the enum, which is then treated like uppercase.
    return 0;
}

// Here the enum value is itself the stored number: nameOnly 0, wholeName 1, extensionOnly 2.
// Reordering SpecScope would therefore change what actions store, besides breaking the match with
// `scopeNames`.
qint64 applyToSelection(SpecScope scope)
{
    return qint64(scope);
}

// The first three sources map to their enum values, but photoTaken is 3 in the enum and 4 in the
// action, so a cast would not do.
qint64 dateFormatType(SpecDateSource source)
{
    switch (source) {
    case SpecDateSource::created: return 0;
    case SpecDateSource::modified: return 1;
    case SpecDateSource::added: return 2;
    case SpecDateSource::photoTaken: return 4;
    }
    return 0;
}

const nlohmann::ordered_json &RenamerSpec::generationSchema()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The language makes this initialization happen once even when several threads call at
    // the same time.
    static const Json schema = buildSchema();
    return schema;
}

// Produces the text anew on each call from the shared schema, so the two cannot differ.
QByteArray RenamerSpec::schemaText()
{
    return S::compactText(generationSchema());
}

// Turns the exceptions of the readers into an empty result. `error` may be null and is left
// untouched on success, so callers should look at the returned optional and not at the text.
std::optional<RenamerSpec> RenamerSpec::fromGeneratedContent(const QString &answer, QString *error)
{
    try {
        // Parsing stays inside the try block because text that is not a JSON object is reported in
        // the same way as a bad property.
        return decode(S::parseObject(answer));
    } catch (const S::DecodingError &failure) {
        if (error)
            *error = failure.description;
        return std::nullopt;
    }
}

// Mirrors `decode` with the same keys and name lists. No clamping or cleaning happens, so the
// numbers and texts are those the spec holds.
nlohmann::ordered_json RenamerSpec::generatedContent() const
{
    // An ordered object keeps its keys as they are inserted, so the order of the statements below
    // decides the order of the output.
    Json content = Json::object();
    content["name"] = utf8(name);
    // A list of name and value pairs in braces becomes a JSON object. The record is written
    // whenever it is present, even if `enabled` is false.
    if (contentBasedName)
        content["contentBasedName"] = {{"enabled", contentBasedName->enabled}};
    if (findReplace) {
        content["findReplace"] = {{"find", utf8(findReplace->find)},
                                  {"replaceWith", utf8(findReplace->replaceWith)},
                                  {"isRegex", findReplace->isRegex},
                                  {"caseSensitive", findReplace->caseSensitive},
                                  {"scope", caseName(scopeNames, int(findReplace->scope))}};
    }
    // An empty replacement is still written, since it means that spaces are removed and not that
    // the operation is absent.
    if (spaceReplacement) {
        content["spaceReplacement"] = {{"replacement", utf8(spaceReplacement->replacement)},
                                       {"scope", caseName(scopeNames, int(spaceReplacement->scope))}};
    }
    if (addPrefix)
        content["addPrefix"] = {{"text", utf8(addPrefix->text)}};
    if (addSuffix)
        content["addSuffix"] = {{"text", utf8(addSuffix->text)}};
    if (setExtension)
        content["setExtension"] = {{"extensionText", utf8(setExtension->extensionText)}};
    if (caseChange) {
        content["caseChange"] = {{"style", caseName(caseNames, int(caseChange->style))},
                                 {"scope", caseName(scopeNames, int(caseChange->scope))}};
    }
    // Enums are written as their names and never as numbers, because `decode` looks them up by
    // name.
    if (date) {
        content["date"] = {{"placement", caseName(placementNames, int(date->placement))},
                           {"separator", utf8(date->separator)},
                           {"source", caseName(dateSourceNames, int(date->source))},
                           {"shortYear", date->shortYear},
                           {"includeTime", date->includeTime}};
    }
    // The 64-bit values go out as JSON numbers, unclamped.
    if (sequence) {
        content["sequence"] = {{"placement", caseName(placementNames, int(sequence->placement))},
                               {"separator", utf8(sequence->separator)},
                               {"digits", sequence->digits},
                               {"start", sequence->start},
                               {"step", sequence->step}};
    }
    if (removeCharacters) {
        content["removeCharacters"] = {{"count", removeCharacters->count},
                                       {"position", removeCharacters->position},
                                       {"fromEnd", removeCharacters->fromEnd}};
    }
    if (insertCharacters) {
        content["insertCharacters"] = {{"text", utf8(insertCharacters->text)},
                                       {"position", insertCharacters->position},
                                       {"fromEnd", insertCharacters->fromEnd}};
    }
    // With no operation set, the result is an object holding just the name, which is an answer
    // `decode` still needs at the least.
    return content;
}
