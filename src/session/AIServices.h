#pragma once

#include "model/RenameSequence.h"

#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The on-device language model and what it is given. This build has no such model: the
// services are never available, every request answers nothing, and naming by content
// never starts. The records below are what a model-backed build passes around; the
// session makes them with their defaults and reads none of their fields.

// Builds a renamer from a plain-English request.
struct RenamerAIGenerator
{
    QString instructions = defaultInstructions();
    static QString defaultInstructions();
};

// What could be read of one file's or folder's content.
struct ContentSignals
{
    QString fileName;
    QString ext;
    QString textSnippet;
    QStringList imageTags;
    bool isDirectory = false;
};

// How much of a file's content is read.
struct ContentExtractor
{
    int maxTextCharacters = 3000;
    int pdfPageLimit = 3;
    int textFileByteLimit = 8192;
    int imageMaxPixel = 1024;
    int folderEntryLimit = 60;
    int folderNameSampleLimit = 30;
};

// Proposes one short name from a file's content.
struct AINameGenerator
{
    QString instructions = defaultInstructions();
    QString folderInstructions = defaultFolderInstructions();
    static QString defaultInstructions();
    static QString defaultFolderInstructions();
};

class AINameCache;

// The services themselves, injected through the session environment (tests fake them).
// `extract` and `generateName` are called from background threads, up to three at once,
// so an implementation must be safe for concurrent use.
class AIServices
{
public:
    virtual ~AIServices() = default;
    // Whether this system has a usable model at all.
    virtual bool isAvailable() const { return false; }
    // `done` runs on the main thread with the renamer, or nothing when none came out.
    virtual void generateRenamer(const RenamerAIGenerator &generator, const QString &request,
                                 std::function<void(std::optional<RenameSequence>)> done)
    {
        Q_UNUSED(generator);
        Q_UNUSED(request);
        done(std::nullopt);
    }
    // Reads what it can of the content; never fails, may take time.
    virtual ContentSignals extract(const ContentExtractor &extractor, const QUrl &url)
    {
        Q_UNUSED(extractor);
        ContentSignals content;
        content.fileName = url.fileName();
        return content;
    }
    // A cleaned short name, or nothing when the model is unavailable, fails or answers
    // blank. Blocks its (background) thread while the model works.
    virtual std::optional<QString> generateName(const AINameGenerator &generator, const ContentSignals &content)
    {
        Q_UNUSED(generator);
        Q_UNUSED(content);
        return std::nullopt;
    }
    // The cache of generated names, in its usual place.
    virtual std::shared_ptr<AINameCache> makeNameCache() const;

    // Availability may turn while the program runs (a local model server starts or stops
    // answering). An implementation calls notifyAvailabilityChanged() on the main thread
    // whenever isAvailable() turns; each listener then reads it again. The controller
    // listens for its whole life. These services never turn, so they never notify.
    using ListenerID = int;
    ListenerID addAvailabilityListener(std::function<void()> listener);
    void removeAvailabilityListener(ListenerID id);
    void notifyAvailabilityChanged();

private:
    QList<QPair<ListenerID, std::function<void()>>> m_availabilityListeners;
    ListenerID m_lastListenerID = 0;
};
