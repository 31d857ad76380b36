/*
 * Runs naming from end to end: it writes a PDF, extracts its text, asks the model for a name and
 * checks the form of that name. The wording is only logged, because a real model may answer
 * differently each time.
 */
#include "support/LiveModel.h"
#include "support/TestPdf.h"

#include "ai/LocalModelServices.h"

#include <QTemporaryDir>
#include <QTest>

// Naming by content against a real model server that the developer started (see
// support/LiveModel.h), skipped without QUORVANTILE_LIVE_MODEL_ENDPOINT.
class TestLiveNaming : public QObject
{
    Q_OBJECT

private slots:
    // A scanned-looking invoice PDF: its text is read and the model names it.
    void namesAnInvoice()
    {
        const std::optional<ModelSettings> settings = LiveModel::settings();
        if (!settings)
            QSKIP("QUORVANTILE_LIVE_MODEL_ENDPOINT is not set");
        QVERIFY2(settings->endpoint, "the endpoint must be a loopback address");
        const auto services = LocalModelServices::makeShared(*settings);
        QVERIFY2(LiveModel::probedAvailable(*services->client()),
                 qPrintable(availabilityName(services->client()->availability())));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("scan0042.pdf"));
        writeTestPdf(path,
                     {QStringLiteral("ACME CORPORATION\n12 Harbour Road, Springfield\n\nINVOICE No. 4471\n"
                                     "Date: 3 March 2024\nBill to: Jane Doe\n\n"
                                     "Website redesign, 40 hours ........ 4,000.00 EUR\n"
                                     "Hosting, 12 months ................   240.00 EUR\n\n"
                                     "Total due: 4,240.00 EUR\nPayable within 30 days.")},
                     11);

        const ContentSignals content = services->extract(QUrl::fromLocalFile(path), CancelToken());
        // Checked before the model is asked, so that a PDF that was not read is not mistaken for a
        // bad name.
        QVERIFY2(content.textSnippet.contains(QStringLiteral("INVOICE No. 4471")), qPrintable(content.textSnippet));
        const std::optional<QString> name = services->generateName(content, CancelToken()).name;
        // Must come before the name is dereferenced below; an empty optional ends the test here.
        QVERIFY(name);
        qInfo().noquote() << "name:" << *name;
        // Cleaning the name once more must change nothing, which shows that generateName has
        // already returned it in its cleaned form.
        QCOMPARE(AINameGenerator::cleanedGeneratedName(*name, content.ext), name);
        // The name stands without its extension, which travels separately in content.ext.
        QVERIFY(!name->endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive));
    }
};

QTEST_MAIN(TestLiveNaming)
#include "tst_livenaming.moc"
