#include "ai/LocalModelClient.h"
#include "ai/RenamerSpec.h"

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

        ChatRequest request;
        request.instructions = QStringLiteral(
            "You are a compiler for a file-renaming app. Convert only the user's request into the provided schema. "
            "Leave every unrelated optional field null.");
        request.schemaName = RenamerSpec::schemaName();
        request.schema = RenamerSpec::generationSchema();
        request.prompt = QStringLiteral(
            "User rename request:\nput INV- in front and a 4-digit number at the end starting at 10");
        request.options = ChatOptions::greedy(1600);
        request.timeout = ModelTimeout::renamer;
        const ModelOutcome outcome = client.send(request).result();
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorDescription()));
        qInfo().noquote() << "answer:" << outcome.content;

        QString error;
        const std::optional<RenamerSpec> spec = RenamerSpec::fromGeneratedContent(outcome.content, &error);
        QVERIFY2(spec, qPrintable(error));
        const RenameSequence renamer = spec->makeRenamer();
        QVERIFY(!renamer.actions.isEmpty());
    }
};

QTEST_MAIN(TestLiveModel)
#include "tst_livemodel.moc"
