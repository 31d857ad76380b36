/*
 * Turns what is known of one file or folder into a single question for the model, and the answer
 * into a name. generateName drives it: request assembles instructions, prompt, schema and options,
 * the client sends them, nameFromGeneratedContent reads the JSON that comes back, and
 * cleanedGeneratedName has the last word on the text. Each step can end the run early, and the
 * cancel token is looked at both before the request and after it.
 */
#include "ai/AINameGenerator.h"

#include "ai/GenerationSchema.h"
#include "ai/LocalModelClient.h"
#include "platform/Text.h"
#include "session/CleanedGeneratedName.h"

#include <QStringList>

namespace {

constexpr int maxPromptLabels = 8;
constexpr qsizetype maxPromptSnippetCharacters = 1500;
// Covers the whole JSON answer, braces and member name included, not just the words of the name.
constexpr int maximumResponseTokens = 200;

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

const nlohmann::ordered_json &AINameGenerator::schema()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; C++ lets only one thread run this initialisation when several arrive together.
    static const nlohmann::ordered_json schema = GenerationSchema::record({
        {"name", GenerationSchema::text("A short descriptive file name with no extension, 2–6 words, Title Case.")},
    });
    return schema;
}

ChatOptions AINameGenerator::options()
{
    return ChatOptions::greedy(maximumResponseTokens);
}

// A file "IMG_1.jpg" with the labels "beach" and "dog" and a blank snippet gives two lines:
// "Current file name: IMG_1.jpg" and "Image labels: beach, dog".
QString AINameGenerator::namingPrompt(const ContentSignals &content)
{
    QStringList lines{QStringLiteral("Current file name: ") + content.fileName};
    if (!content.imageTags.isEmpty())
        lines.append(QStringLiteral("Image labels: ") + content.imageTags.mid(0, maxPromptLabels).join(u", "));
    // Trimmed before the cut, so that leading blanks don't use up the limit and a snippet of
    // nothing but whitespace adds no section.
    const QString snippet = Text::trimmed(content.textSnippet);
    if (!snippet.isEmpty())
        lines.append(QStringLiteral("Content snippet:\n") + Text::graphemePrefix(snippet, maxPromptSnippetCharacters));
    return lines.join(u'\n');
}

std::optional<QString> AINameGenerator::cleanedGeneratedName(const QString &name, const QString &ext)
{
    // The leading :: picks the free function; without it the name would mean this member, which
    // would call itself without end.
    return ::cleanedGeneratedName(name, ext);
}

std::optional<QString> AINameGenerator::nameFromGeneratedContent(const QString &answer)
{
    // Text that is no object and an object without a usable "name" both arrive as DecodingError;
    // an exception of another type would pass through to the caller.
    try {
        return GenerationSchema::requiredText(GenerationSchema::parseObject(answer), "name", "AIGeneratedName");
    } catch (const GenerationSchema::DecodingError &) {
        return std::nullopt;
    }
}

ChatRequest AINameGenerator::request(const ContentSignals &content) const
{
    ChatRequest request;
    // Folders differ only in their instructions: prompt and schema are built the same way, so a
    // folder's name also follows "Current file name:".
    request.instructions = content.isDirectory ? folderInstructions : instructions;
    request.schemaName = schemaName();
    request.schema = schema();
    request.prompt = namingPrompt(content);
    request.includeSchemaInPrompt = true;
    request.options = options();
    request.timeout = ModelTimeout::naming;
    return request;
}

GeneratedName AINameGenerator::generateName(const ContentSignals &content, LocalModelClient &client,
                                            const CancelToken &cancel) const
{
    // A job cancelled while it waited its turn sends nothing.
    if (cancel.isCancelled())
        return GeneratedName::cancelled();
    // One request, no second attempt: a failure gives the file its fallback name. A cancel
    // ends the request at once, which closes its connection.
    const ModelOutcome outcome = client.send(request(content)).resultUnless([&cancel] { return cancel.isCancelled(); });
    // Looked at before the outcome, so that a request ended by the cancel counts as cancelled and
    // not as failed; an answer that came in just before is dropped too.
    if (cancel.isCancelled())
        return GeneratedName::cancelled();
    if (!outcome.succeeded())
        return GeneratedName::failed(outcome.error->failure());
    const std::optional<QString> name = nameFromGeneratedContent(outcome.content);
    if (!name)
        return GeneratedName::failed(AIFailure::unusableAnswer);
    return cleanedGeneratedName(*name, content.ext);
}
