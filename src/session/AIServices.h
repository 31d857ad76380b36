#pragma once

#include "model/RenameSequence.h"
#include "session/ContentSignals.h"
#include "session/TaskRunner.h"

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

// Why the language model gave nothing usable, as far as the user is told.
enum class AIFailure {
    none,
    // The configured server is not on this computer, so nothing is sent to it.
    notLocal,
    // Nothing answers: no server runs there, it went away, or its model is not loaded.
    notAnswering,
    // The server went silent and the request was given up, or its answer broke off.
    gaveUp,
    // The server answered with an error.
    serverError,
    // The model answered, but nothing usable: not in the asked-for form, cut at its length
    // limit, or blank.
    unusableAnswer,
};

// Whether the failure tells of the server rather than of one request: nothing answers
// there, or it stopped answering. Another request to it now would do no better.
inline bool tellsOfTheServer(AIFailure failure)
{
    return failure == AIFailure::notLocal || failure == AIFailure::notAnswering || failure == AIFailure::gaveUp;
}

// The end of one naming request: the cleaned name, or why there is none. Neither a name
// nor a failure: the request was cancelled.
struct GeneratedName
{
    std::optional<QString> name;
    AIFailure failure = AIFailure::none;

    GeneratedName() = default;
    // A name, or (without one) an answer that gave none.
    GeneratedName(std::optional<QString> generated)
        : name(std::move(generated)), failure(name ? AIFailure::none : AIFailure::unusableAnswer)
    {
    }
    GeneratedName(std::nullopt_t) : failure(AIFailure::unusableAnswer) {}
    GeneratedName(const QString &generated) : name(generated) {}
    static GeneratedName failed(AIFailure failure)
    {
        GeneratedName answer;
        answer.failure = failure;
        return answer;
    }
    static GeneratedName cancelled() { return {}; }
    explicit operator bool() const { return name.has_value(); }
};

// The end of one request for a renamer: the renamer, or why there is none.
struct GeneratedRenamer
{
    std::optional<RenameSequence> renamer;
    AIFailure failure = AIFailure::unusableAnswer;

    GeneratedRenamer() = default;
    GeneratedRenamer(std::optional<RenameSequence> made)
        : renamer(std::move(made)), failure(renamer ? AIFailure::none : AIFailure::unusableAnswer)
    {
    }
    GeneratedRenamer(std::nullopt_t) {}
    GeneratedRenamer(const RenameSequence &made) : renamer(made), failure(AIFailure::none) {}
    static GeneratedRenamer failed(AIFailure failure)
    {
        GeneratedRenamer answer;
        answer.failure = failure;
        return answer;
    }
    explicit operator bool() const { return renamer.has_value(); }
    const RenameSequence &operator*() const { return *renamer; }
    const RenameSequence *operator->() const { return &*renamer; }
};

// The services themselves, injected through the session environment (tests fake them).
// `extract` and `generateName` are called from background threads, up to three at once,
// so an implementation must be safe for concurrent use.
class AIServices
{
public:
    virtual ~AIServices() = default;
    // Whether a model answers, as last found; never blocks.
    virtual bool isAvailable() const { return false; }
    // Whether "no model answers" can be believed without asking again: it was found
    // moments ago, or it lasts (no model in this build, an endpoint that is refused).
    // Otherwise the services are asked again before naming is refused for it.
    virtual bool isKnownUnavailable() const { return !isAvailable(); }
    // The configured model server when it is refused for not being on this computer, as
    // it was given; empty otherwise.
    virtual QString refusedEndpoint() const { return {}; }
    // Finds out again, now, whether a model answers, when the last finding was no; `done`
    // runs on the main thread (at once when there is nothing to find out).
    virtual void recheckAvailability(std::function<void(bool available)> done) { done(isAvailable()); }
    // `done` runs on the main thread with the renamer, or why none came out. Asks the model
    // whatever the last finding of availability was: the request itself finds out.
    virtual void generateRenamer(const RenamerAIGenerator &generator, const QString &request,
                                 std::function<void(GeneratedRenamer)> done)
    {
        Q_UNUSED(generator);
        Q_UNUSED(request);
        done(GeneratedRenamer::failed(AIFailure::notAnswering));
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
    // A cleaned short name for the content, or why there is none: the model is
    // unavailable, fails or answers blank. Blocks its (background) thread while the model
    // works; answers `cancelled` soon after `cancel` is set, abandoning the request.
    virtual GeneratedName generateName(const ContentSignals &content, const CancelToken &cancel)
    {
        Q_UNUSED(content);
        Q_UNUSED(cancel);
        return GeneratedName::failed(AIFailure::notAnswering);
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
