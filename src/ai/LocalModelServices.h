#pragma once

#include "ai/LocalModelClient.h"
#include "session/AIServices.h"

#include <memory>

// The language-model services of the application: the session's AIServices on a local
// model server. Availability is the client's cached state.
class LocalModelServices : public AIServices
{
public:
    explicit LocalModelServices(std::shared_ptr<LocalModelClient> client);
    ~LocalModelServices() override;

    // The application's services, made on the main thread: the client of the standard
    // preferences and the environment, which AINaming::isAvailable also reads from now on.
    static std::shared_ptr<LocalModelServices> makeShared();

    bool isAvailable() const override;
    void observeAvailability(QObject *context, std::function<void()> changed) override;

    const std::shared_ptr<LocalModelClient> &client() const { return m_client; }

private:
    std::shared_ptr<LocalModelClient> m_client;
    bool m_registered = false;
};
