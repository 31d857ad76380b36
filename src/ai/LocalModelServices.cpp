#include "ai/LocalModelServices.h"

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

LocalModelServices::LocalModelServices(std::shared_ptr<LocalModelClient> client) : m_client(std::move(client)) {}

LocalModelServices::~LocalModelServices()
{
    if (m_registered)
        AINaming::setAvailabilitySource({});
}

std::shared_ptr<LocalModelServices> LocalModelServices::makeShared()
{
    auto services = std::make_shared<LocalModelServices>(
        makeClient(ModelSettings::fromPreferences(*PreferencesStore::standard())));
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

void LocalModelServices::observeAvailability(QObject *context, std::function<void()> changed)
{
    QObject::connect(m_client.get(), &LocalModelClient::availabilityChanged, context,
                     [changed = std::move(changed)](ModelAvailability) { changed(); });
}
