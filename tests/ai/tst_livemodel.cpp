#include "support/LiveModel.h"

#include "ai/LocalModelClient.h"
#include "ai/RenamerSpec.h"

#include <QTest>

// Against a real model server that the developer started (see support/LiveModel.h).
class TestLiveModel : public QObject
{
    Q_OBJECT

private slots:
    void buildsARenamerFromARequest()
    {
        const std::optional<ModelSettings> settings = LiveModel::settings();
        if (!settings)
            QSKIP("QUORVANTILE_LIVE_MODEL_ENDPOINT is not set");
        QVERIFY2(settings->endpoint, "the endpoint must be a loopback address");
        LocalModelClient client(*settings);
        QVERIFY2(LiveModel::probedAvailable(client), qPrintable(availabilityName(client.availability())));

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
