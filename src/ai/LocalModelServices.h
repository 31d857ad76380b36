#pragma once

#include "ai/AINameGenerator.h"
#include "ai/ContentExtractor.h"
#include "ai/LocalModelClient.h"
#include "session/AIServices.h"

#include <QThreadPool>

#include <atomic>
#include <memory>

// The language-model services of the application: the session's AIServices on a local
// model server. Availability is the client's cached state; its listeners are told on the
// main thread each time it turns.
class LocalModelServices : public AIServices
{
public:
    explicit LocalModelServices(std::shared_ptr<LocalModelClient> client);
    ~LocalModelServices() override;

    // The application's services, made on the main thread: the client of the standard
    // preferences and the environment, which AINaming::isAvailable also reads from now on.
    static std::shared_ptr<LocalModelServices> makeShared();
    // The same with the given settings.
    static std::shared_ptr<LocalModelServices> makeShared(ModelSettings settings);

    bool isAvailable() const override;
    bool isKnownUnavailable() const override;
    QString refusedEndpoint() const override;
    // Probes the server when the last finding was no; `done` comes with its finding.
    void recheckAvailability(std::function<void(bool available)> done) override;
    // Through the content extractor with its default limits; an image's labels come from
    // the model when the server says it accepts pictures.
    ContentSignals extract(const QUrl &url, const CancelToken &cancel) override;
    // One request through the client with the generator's default instructions.
    GeneratedName generateName(const ContentSignals &content, const CancelToken &cancel) override;
    // Runs on a thread of these services, several requests at once; `done` comes on the
    // main thread. Requests still running when the services are destroyed are cancelled,
    // and their `done` never comes.
    void generateRenamer(const RenamerAIGenerator &generator, const QString &request,
                         std::function<void(GeneratedRenamer)> done) override;

    const std::shared_ptr<LocalModelClient> &client() const { return m_client; }

private:
    std::shared_ptr<LocalModelClient> m_client;
    // Plain values, shared by every naming request.
    const ContentExtractor m_extractor;
    const AINameGenerator m_generator;
    QMetaObject::Connection m_availabilityWatch;
    bool m_wasAvailable = false;
    bool m_registered = false;
    // Renamer generation: its threads, the flag that cancels it, and the main-thread
    // object that its answers are delivered through.
    QThreadPool m_generationThreads;
    std::shared_ptr<std::atomic_bool> m_stopping = std::make_shared<std::atomic_bool>(false);
    std::unique_ptr<QObject> m_mainThreadContext;
};
