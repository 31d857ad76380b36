#include "ai/LocalModelClient.h"
#include "ai/RenamerGeneration.h"

#include <QSignalSpy>
#include <QTest>

// Against a real model server that the developer started, e.g.
//   llama-server -m MODEL.gguf            QUORVANTILE_LIVE_MODEL_ENDPOINT=http://127.0.0.1:8080
//   ollama serve                          QUORVANTILE_LIVE_MODEL_ENDPOINT=http://127.0.0.1:11434
// (with QUORVANTILE_LIVE_MODEL_NAME naming the model where the server needs one).
class TestLiveModel : public QObject
{
    Q_OBJECT

private slots:
    void buildsARenamerFromARequest()
    {
        const QString endpoint = qEnvironmentVariable("QUORVANTILE_LIVE_MODEL_ENDPOINT");
        if (endpoint.isEmpty())
            QSKIP("QUORVANTILE_LIVE_MODEL_ENDPOINT is not set");
        ModelSettings settings = ModelSettings::forEndpoint(endpoint);
        QVERIFY2(settings.endpoint, "the endpoint must be a loopback address");
        settings.model = qEnvironmentVariable("QUORVANTILE_LIVE_MODEL_NAME");
        LocalModelClient client(settings);
        QSignalSpy probed(&client, &LocalModelClient::probed);
        QVERIFY(probed.wait(30'000));
        QCOMPARE(availabilityName(client.availability()), availabilityName(ModelAvailability::available));

        // The generator's own instructions, prompts and options, with its one retry.
        const std::optional<RenameSequence> renamer = RenamerGeneration::generate(
            client, {}, QStringLiteral("put INV- in front and a 4-digit number at the end starting at 10"),
            [] { return false; });
        QVERIFY(renamer);
        qInfo().noquote() << "renamer:" << renamer->name << renamer->actions.size() << "actions";
        QVERIFY(!renamer->actions.isEmpty());
    }
};

QTEST_MAIN(TestLiveModel)
#include "tst_livemodel.moc"
