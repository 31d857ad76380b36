#include "ai/LocalModelServices.h"

#include "ai/ImageLabeling.h"
#include "ai/RenamerGeneration.h"
#include "model/AINaming.h"
#include "platform/PreferencesStore.h"

#include <QThread>

namespace {

// The client is a QObject of the thread that made it; the last owner may be a background
// task, so the deletion goes to that thread.
std::shared_ptr<LocalModelClient> makeClient(ModelSettings settings)
{
    return std::shared_ptr<LocalModelClient>(new LocalModelClient(std::move(settings)), [](LocalModelClient *client) {
        if (client->thread() == QThread::currentThread())
            delete client;
        else
            client->deleteLater();
    });
}

} // namespace

LocalModelServices::LocalModelServices(std::shared_ptr<LocalModelClient> client)
    : m_client(std::move(client)), m_wasAvailable(m_client->isAvailable()), m_mainThreadContext(new QObject)
{
    m_generationThreads.setObjectName(QStringLiteral("Renamer generation"));
    // Each waits on the model for minutes at most; a few may wait at once.
    m_generationThreads.setMaxThreadCount(4);
    // The client changes its state in its own (the main) thread.
    m_availabilityWatch =
        QObject::connect(m_client.get(), &LocalModelClient::availabilityChanged, [this](ModelAvailability state) {
            const bool available = state == ModelAvailability::available;
            if (available == m_wasAvailable)
                return;
            m_wasAvailable = available;
            notifyAvailabilityChanged();
        });
}

LocalModelServices::~LocalModelServices()
{
    QObject::disconnect(m_availabilityWatch);
    // Each generation sees the flag within 50 ms and aborts its request. Once none runs,
    // nothing posts to the context any more, and deleting it drops answers not yet
    // delivered.
    *m_stopping = true;
    m_generationThreads.clear();
    m_generationThreads.waitForDone();
    m_mainThreadContext.reset();
    if (m_registered)
        AINaming::setAvailabilitySource({});
}

std::shared_ptr<LocalModelServices> LocalModelServices::makeShared()
{
    return makeShared(ModelSettings::fromPreferences(*PreferencesStore::standard()));
}

std::shared_ptr<LocalModelServices> LocalModelServices::makeShared(ModelSettings settings)
{
    auto services = std::make_shared<LocalModelServices>(makeClient(std::move(settings)));
    const std::weak_ptr<LocalModelClient> client = services->m_client;
    AINaming::setAvailabilitySource([client] {
        const std::shared_ptr<LocalModelClient> alive = client.lock();
        return alive && alive->isAvailable();
    });
    services->m_registered = true;
    return services;
}

bool LocalModelServices::isAvailable() const
{
    return m_client->isAvailable();
}

bool LocalModelServices::isKnownUnavailable() const
{
    return m_client->isKnownUnavailable();
}

QString LocalModelServices::refusedEndpoint() const
{
    return m_client->settings().endpoint ? QString() : m_client->settings().refusedEndpoint;
}

void LocalModelServices::recheckAvailability(std::function<void(bool)> done)
{
    if (m_client->isAvailable()) {
        done(true);
        return;
    }
    // The finding arrives on the client's (the main) thread; the first one after asking
    // answers, whoever asked for the probe.
    auto pending = std::make_shared<QMetaObject::Connection>();
    *pending = QObject::connect(m_client.get(), &LocalModelClient::probed, m_mainThreadContext.get(),
                                [pending, done = std::move(done)](ModelAvailability state) {
                                    QObject::disconnect(*pending);
                                    done(state == ModelAvailability::available);
                                });
    m_client->probe();
}

ContentSignals LocalModelServices::extract(const QUrl &url, const CancelToken &cancel)
{
    // Labels only from a model that takes pictures; others have none to give.
    ContentExtractor::ImageLabeler labeler;
    if (m_client->acceptsImages()) {
        labeler = [client = m_client](const QImage &thumbnail, const CancelToken &cancel) {
            return ImageLabeling::labels(*client, thumbnail, cancel);
        };
    }
    return m_extractor.extract(url, cancel, labeler);
}

GeneratedName LocalModelServices::generateName(const ContentSignals &content, const CancelToken &cancel)
{
    return m_generator.generateName(content, *m_client, cancel);
}

void LocalModelServices::generateRenamer(const RenamerAIGenerator &generator, const QString &request,
                                         std::function<void(GeneratedRenamer)> done)
{
    QObject *context = m_mainThreadContext.get();
    m_generationThreads.start([client = m_client, stopping = m_stopping, context, generator, request,
                               done = std::move(done)]() mutable {
        GeneratedRenamer renamer =
            RenamerGeneration::generate(*client, generator, request, [&stopping] { return stopping->load(); });
        if (*stopping)
            return;
        QMetaObject::invokeMethod(
            context, [renamer = std::move(renamer), done = std::move(done)] { done(renamer); }, Qt::QueuedConnection);
    });
}
