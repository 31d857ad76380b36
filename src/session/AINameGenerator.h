#pragma once

#include "session/ContentSignals.h"
#include "session/ModelCall.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// Proposes one short name for a file or folder from what its content showed: the
// instructions, the prompt and the answer's schema of one request to the model, and the
// cleaning of the name that comes back. A plain value; one per naming run.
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
    static QJsonObject schema();
    // Greedy sampling, the temperature left to the model, at most 200 tokens.
    static GenerationOptions options();

    // "Current file name: ..." and, when there is any, up to 8 image labels and the first
    // 1,500 characters of the trimmed snippet.
    static QString namingPrompt(const ContentSignals &content);
    // The model's name trimmed, without a repeated extension (`ext`, any case), with line
    // feeds turned into spaces and control and text-direction characters removed; nothing
    // when that leaves nothing.
    static std::optional<QString> cleanedGeneratedName(const QString &name, const QString &ext);

    ModelRequest request(const ContentSignals &content) const;
    // Asks the model once; nothing when it fails, is cancelled, answers something that is
    // not an object with a text "name", or a name that is blank once cleaned.
    std::optional<QString> generateName(const ContentSignals &content, ModelCall &model,
                                        const CancelToken &cancel) const;
};
