#pragma once

#include "model/RenameSequence.h"
#include "session/ContentSignals.h"
#include "session/TaskRunner.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The language model and what it is given. The services below are the stand-in of a build
// without a model: never available, and every request answers nothing, so naming by
// content never starts. The model-backed services override them.

// Builds a renamer from a plain-English request.
struct RenamerAIGenerator
{
    QString instructions = defaultInstructions();
    static QString defaultInstructions();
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
    // Reads what it can of the item's content; never fails, may take time. Gives up
    // early, with less content, once `cancel` is set.
    virtual ContentSignals extract(const QUrl &url, const CancelToken &cancel)
    {
        Q_UNUSED(cancel);
        ContentSignals content;
        content.fileName = url.fileName();
        return content;
    }
    // A cleaned short name for the content, or nothing when the model is unavailable,
    // fails or answers blank. Blocks its (background) thread while the model works;
    // answers nothing soon after `cancel` is set, abandoning the request.
    virtual std::optional<QString> generateName(const ContentSignals &content, const CancelToken &cancel)
    {
        Q_UNUSED(content);
        Q_UNUSED(cancel);
        return std::nullopt;
    }
    // The cache of generated names, in its usual place. Called from a background job: it
    // reads the cache's file.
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
