/*
 * Turns what is known about a file or folder into one model request, and the JSON that comes back
 * into a usable name. generateName drives the path: request combines instructions, prompt, schema
 * and options, the model answers, and the "name" member of the answer goes through
 * cleanedGeneratedName. A failure at any step ends in an empty optional. The only state is the two
 * instruction strings, which request reads on each call.
 */
#include "session/AINameGenerator.h"

#include "platform/Text.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr int maxPromptLabels = 8;
constexpr qsizetype maxPromptSnippetCharacters = 1500;

// Characters a name never keeps: C0 controls but the line feed (which becomes a space
// later), DEL, C1 controls, and the embeddings, overrides and isolates of bidirectional
// text, with which a name could show its characters in another order than they are stored.
// Other format characters stay: the joiners build emoji and the soft hyphen is harmless.
bool isUnwanted(char16_t c)
{
    // What matches is dropped, not replaced, so a tab between two words joins them. The zero-width
    // joiner U+200D lies below 0x202a and passes.
    return (c < 0x20 && c != u'\n') || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e)
           || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString AINameGenerator::defaultInstructions()
{
    return QStringLiteral(
        "You name files for a Linux batch-renaming app. Given a file's current name and a snippet of its content, produce a short, human-readable name that describes what the file IS — the name only, with NO file extension. Rules:\n"
        "- 2 to 6 words, Title Case.\n"
        "- Lead with the most identifying detail (company, person, subject).\n"
        "- No slashes, colons, or quotes. No trailing punctuation.\n"
        "- Don't invent facts; if the content is thin, base it on the existing name.\n"
        "Examples: an Acme invoice → \"Acme Invoice 4471\"; a residential lease → \"Residential Lease Agreement\"; Jane Doe's CV → \"Jane Doe Resume\".");
}

QString AINameGenerator::defaultFolderInstructions()
{
    return QStringLiteral(
        "You name folders for a Linux batch-renaming app. Given a folder's current name and a summary of what it contains (how many items, the file types, and some of the file names), produce a short, human-readable folder name that describes the COLLECTION. Rules:\n"
        "- 2 to 5 words, Title Case.\n"
        "- Describe what the folder holds — its dominant file type and/or subject.\n"
        "- If one file type dominates, reflect it (e.g. \"PNG Images\", \"PDF Invoices\", \"Screenshots\").\n"
        "- No slashes, colons, or quotes. No trailing punctuation.\n"
        "- Don't invent facts; if the summary is thin, base it on the existing name.\n"
        "Examples: 40 png files → \"Images\"; scanned invoices → \"Invoices\"; mixed photos → \"Photos\"; source files → \"Source Code\".");
}

QString AINameGenerator::schemaName()
{
    return QStringLiteral("AIGeneratedName");
}

QJsonObject AINameGenerator::schema()
{
    const QJsonObject name{
        {QStringLiteral("type"), QStringLiteral("string")},
        {QStringLiteral("description"),
         QStringLiteral("A short descriptive file name with no extension, 2–6 words, Title Case.")},
    };
    // generateName reads the answer by the same key "name", so renaming the property means
    // changing it here twice and there as well.
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"), QJsonObject{{QStringLiteral("name"), name}}},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("name")}},
        {QStringLiteral("additionalProperties"), false},
    };
}

GenerationOptions AINameGenerator::options()
{
    GenerationOptions options;
    options.sampling = GenerationOptions::Sampling::greedy;
    // An answer cut off by this limit would be incomplete JSON, which generateName turns into no
    // name at all.
    options.maximumResponseTokens = 200;
    return options;
}

QString AINameGenerator::namingPrompt(const ContentSignals &content)
{
    QStringList lines{QStringLiteral("Current file name: ") + content.fileName};
    if (!content.imageTags.isEmpty())
        lines.append(QStringLiteral("Image labels: ") + content.imageTags.mid(0, maxPromptLabels).join(u", "));
    // Trimmed before it is cut, so leading blanks do not use up the character limit, and a snippet
    // of blanks alone adds no heading to the prompt.
    const QString snippet = Text::trimmed(content.textSnippet);
    if (!snippet.isEmpty())
        lines.append(QStringLiteral("Content snippet:\n") + Text::graphemePrefix(snippet, maxPromptSnippetCharacters));
    return lines.join(u'\n');
}

std::optional<QString> AINameGenerator::cleanedGeneratedName(const QString &name, const QString &ext)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name) {
        // Works on single UTF-16 units; surrogates lie outside the unwanted ranges, so pairs such
        // as emoji come through whole.
        if (!isUnwanted(c.unicode()))
            cleaned.append(c);
    }
    // Has to come before the extension check, which looks only at the very end of the name: a
    // trailing space would hide ".pdf" from it.
    cleaned = Text::trimmed(cleaned);
    if (!ext.isEmpty()) {
        // The model was told to leave the extension out; one that it wrote anyway goes,
        // whatever its case. Compared by characters, so that only whole ones are cut.
        const QList<qsizetype> boundaries = Text::graphemeBoundaries(cleaned);
        // The extra one is the dot. For "Report.PDF" and ext "pdf", cut is 4 of 10 characters,
        // start is 6, and ".PDF" matches, leaving "Report".
        const qsizetype cut = Text::graphemeCount(ext) + 1;
        // Keeps the index below from going negative when the name is shorter than dot and
        // extension. A name that is just ".pdf" gives start 0, is emptied, and ends as no name.
        if (boundaries.size() - 1 >= cut) {
            const qsizetype start = boundaries[boundaries.size() - 1 - cut];
            if (Text::caseInsensitiveEqual(cleaned.mid(start), u'.' + ext))
                cleaned.truncate(start);
        }
    }
    cleaned.replace(u'\n', u' ');
    // Trimmed again because cutting the extension or replacing a line feed can leave a blank at
    // the end: "Plan .pdf" has become "Plan " by now.
    cleaned = Text::trimmed(cleaned);
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned;
}

ModelRequest AINameGenerator::request(const ContentSignals &content) const
{
    ModelRequest request;
    request.instructions = content.isDirectory ? folderInstructions : instructions;
    request.prompt = namingPrompt(content);
    request.schemaName = schemaName();
    request.schema = schema();
    request.includeSchemaInPrompt = true;
    request.options = options();
    return request;
}

std::optional<QString> AINameGenerator::generateName(const ContentSignals &content, ModelCall &model,
                                                     const CancelToken &cancel) const
{
    // One request, no second attempt: a failure gives the file its fallback name.
    const ModelAnswer answer = model.respond(request(content), cancel);
    // An answer that arrives after cancellation is thrown away even if it is complete.
    if (!answer.text || cancel.isCancelled())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(answer.text->toUtf8());
    // Reading before the isObject check does no harm: a document that failed to parse or holds an
    // array gives an empty object, whose missing member is not a string.
    const QJsonValue name = document.object().value(QStringLiteral("name"));
    if (!document.isObject() || !name.isString())
        return std::nullopt;
    return cleanedGeneratedName(name.toString(), content.ext);
}
