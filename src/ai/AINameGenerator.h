#pragma once

#include "ai/ChatRequest.h"
#include "session/AIServices.h"
#include "session/ContentSignals.h"
#include "session/TaskRunner.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class LocalModelClient;

// Proposes one short name for a file or folder from what its content showed: the
// instructions, the prompt and the answer's schema of one request to the model, and the
// cleaning of the name that comes back. A plain value; the instructions are the only
// state, so one generator serves any number of threads at once.
struct AINameGenerator
{
    // For files (and everything that is not a folder).
    QString instructions = defaultInstructions();
    // For folders.
    QString folderInstructions = defaultFolderInstructions();

    static QString defaultInstructions();
    static QString defaultFolderInstructions();

    // The answer: an object with one text member "name".
    static QString schemaName();
    static const nlohmann::ordered_json &schema();
    // Greedy sampling of at most 200 tokens.
    static ChatOptions options();

    // "Current file name: ..." and, when there is any, up to 8 image labels and the first
    // 1,500 characters of the trimmed snippet.
    static QString namingPrompt(const ContentSignals &content);
    // See ::cleanedGeneratedName.
    static std::optional<QString> cleanedGeneratedName(const QString &name, const QString &ext);
    // The text "name" of an answer, or nothing when the answer is not such an object.
    static std::optional<QString> nameFromGeneratedContent(const QString &answer);

    ChatRequest request(const ContentSignals &content) const;
    // Asks the model once and waits for it: background threads only. No name, with the
    // reason, when the server does not answer or fails, or the model answers something
    // that is not an object with a text "name", or a name that is blank once cleaned. The
    // last finding of availability is not consulted: the request itself finds out. Soon
    // after `cancel` is set: cancelled, and the request abandoned (its connection closed).
    GeneratedName generateName(const ContentSignals &content, LocalModelClient &client,
                               const CancelToken &cancel) const;
};
