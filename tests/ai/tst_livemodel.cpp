#include "support/LiveModel.h"

#include "ai/LocalModelClient.h"
#include "ai/RenamerGeneration.h"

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

        // The generator's own instructions, prompts and options, with its one retry.
        const GeneratedRenamer renamer = RenamerGeneration::generate(
            client, {}, QStringLiteral("put INV- in front and a 4-digit number at the end starting at 10"),
            [] { return false; });
        QVERIFY(renamer);
        qInfo().noquote() << "renamer:" << renamer->name << renamer->actions.size() << "actions";
        QVERIFY(!renamer->actions.isEmpty());
    }
};

QTEST_MAIN(TestLiveModel)
#include "tst_livemodel.moc"
