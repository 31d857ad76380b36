#pragma once

#include "model/RenameAction.h"
#include "model/RenameSequence.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The structured answer the language model fills in when it builds a renamer from a
// plain-English request: at most one of each supported operation, each a small record.
// The property and case names are part of what the model is told (the renamer
// generator's instructions name them), so they are spelled exactly as here.

enum class SpecCase { uppercase, lowercase, titleCase, sentenceCase };
enum class SpecScope { nameOnly, wholeName, extensionOnly };
enum class SpecPlacement { prefix, suffix };
enum class SpecDateSource { created, modified, added, photoTaken };

// The values the actions store for them.
qint64 caseSelectionType(SpecCase style);
qint64 applyToSelection(SpecScope scope);
qint64 dateFormatType(SpecDateSource source);

struct SpecContentName
{
    bool enabled = false;
};

struct SpecFindReplace
{
    QString find;
    QString replaceWith;
    bool isRegex = false;
    bool caseSensitive = false;
    SpecScope scope = SpecScope::nameOnly;
};

struct SpecSpaceReplacement
{
    QString replacement;
    SpecScope scope = SpecScope::nameOnly;
};

// Literal text added before or after the name.
struct SpecTextValue
{
    QString text;
};

struct SpecExtension
{
    QString extensionText;
};

struct SpecCaseChange
{
    SpecCase style = SpecCase::uppercase;
    SpecScope scope = SpecScope::nameOnly;
};

struct SpecDate
{
    SpecPlacement placement = SpecPlacement::prefix;
    QString separator;
    SpecDateSource source = SpecDateSource::created;
    bool shortYear = false;
    bool includeTime = false;

    // One date action: the date (and time) and the file name, in the placement's order.
    RenameAction makeAction() const;
};

struct SpecSequence
{
    SpecPlacement placement = SpecPlacement::prefix;
    QString separator;
    // Whole numbers as the model wrote them; the action clamps them.
    qint64 digits = 3;
    qint64 start = 1;
    qint64 step = 1;

    RenameAction makeAction() const;
};

struct SpecRemoveCharacters
{
    qint64 count = 1;
    qint64 position = 1;
    bool fromEnd = false;
};

struct SpecInsertCharacters
{
    QString text;
    qint64 position = 1;
    bool fromEnd = false;
};

struct RenamerSpec
{
    QString name;
    std::optional<SpecContentName> contentBasedName;
    std::optional<SpecFindReplace> findReplace;
    std::optional<SpecSpaceReplacement> spaceReplacement;
    std::optional<SpecTextValue> addPrefix;
    std::optional<SpecTextValue> addSuffix;
    std::optional<SpecExtension> setExtension;
    std::optional<SpecCaseChange> caseChange;
    std::optional<SpecDate> date;
    std::optional<SpecSequence> sequence;
    std::optional<SpecRemoveCharacters> removeCharacters;
    std::optional<SpecInsertCharacters> insertCharacters;

    // The name under which the schema is sent to the server.
    static QString schemaName() { return QStringLiteral("RenamerSpec"); }
    // The JSON schema of the answer, and its text as the model and the server see it.
    static const nlohmann::ordered_json &generationSchema();
    static QByteArray schemaText();

    // Reads the model's answer. Nothing, and the reason in `error`, when the answer is not
    // JSON, lacks the name, or has a record with a missing or ill-typed property or an
    // enumeration value that is not exactly one of its case names.
    static std::optional<RenamerSpec> fromGeneratedContent(const QString &answer, QString *error = nullptr);
    // The value as the model would write it: properties in schema order, absent
    // operations left out.
    nlohmann::ordered_json generatedContent() const;

    // The renamer this answer asks for: one action per requested operation in a fixed
    // order, every text cleaned, every number clamped, a name and a new identity. May
    // have no actions; never fails.
    RenameSequence makeRenamer() const;
};
