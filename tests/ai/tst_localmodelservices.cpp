#include "support/ScriptedModelServer.h"

#include "ai/LocalModelServices.h"
#include "model/AINaming.h"

#include <QSignalSpy>
#include <QTest>

using Server = ScriptedModelServer;

namespace {

// A /health that answers "loading" until the test says the model is ready.
struct LoadingServer
{
    Server server;
    std::shared_ptr<std::atomic_bool> ready = std::make_shared<std::atomic_bool>(false);
    LoadingServer()
    {
        server.on("/health", [ready = ready](const Server::Request &) { return Server::status(*ready ? 200 : 503); });
    }
};

void waitForProbe(const LocalModelServices &services)
{
    QSignalSpy probed(services.client().get(), &LocalModelClient::probed);
    QVERIFY(probed.wait(10'000));
}

} // namespace

class TestLocalModelServices : public QObject
{
    Q_OBJECT

private slots:
    // The session and the naming rules read the same cached state, and listeners hear on
    // the main thread each time it turns.
    void availabilityIsSharedAndObserved()
    {
        LoadingServer model;
        QVERIFY(!AINaming::isAvailable());
        auto services = LocalModelServices::makeShared(ModelSettings::forEndpoint(model.server.endpoint()));
        QList<bool> heard;
        QList<QThread *> threads;
        services->addAvailabilityListener([&] {
            threads.append(QThread::currentThread());
            heard.append(services->isAvailable());
        });
        waitForProbe(*services);
        QCOMPARE(services->client()->availability(), ModelAvailability::modelNotReady);
        QVERIFY(!services->isAvailable());
        QVERIFY(!AINaming::isAvailable());
        QVERIFY(heard.isEmpty()); // not known to loading: still unavailable

        *model.ready = true;
        services->client()->probe();
        QTRY_VERIFY(services->isAvailable());
        QVERIFY(AINaming::isAvailable());
        QCOMPARE(heard, QList<bool>{true});

        *model.ready = false;
        services->client()->probe();
        QTRY_COMPARE(heard, QList<bool>({true, false}));
        QCOMPARE(threads, QList<QThread *>({qApp->thread(), qApp->thread()}));

        services.reset();
        QVERIFY(!AINaming::isAvailable());
    }
};

QTEST_MAIN(TestLocalModelServices)
#include "tst_localmodelservices.moc"
