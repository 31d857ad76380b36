#include "ai/LocalModelServices.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Naming by content against a real model server that the developer started (see
// tst_livemodel.cpp for how), skipped without QUORVANTILE_LIVE_MODEL_ENDPOINT.
class TestLiveNaming : public QObject
{
    Q_OBJECT

private slots:
    // A scanned-looking invoice PDF: its text is read and the model names it.
    void namesAnInvoice()
    {
        const QString endpoint = qEnvironmentVariable("QUORVANTILE_LIVE_MODEL_ENDPOINT");
        if (endpoint.isEmpty())
            QSKIP("QUORVANTILE_LIVE_MODEL_ENDPOINT is not set");
        ModelSettings settings = ModelSettings::forEndpoint(endpoint);
        QVERIFY2(settings.endpoint, "the endpoint must be a loopback address");
        settings.model = qEnvironmentVariable("QUORVANTILE_LIVE_MODEL_NAME");
        const auto services = LocalModelServices::makeShared(settings);
        QSignalSpy probed(services->client().get(), &LocalModelClient::probed);
        QVERIFY(probed.wait(30'000));
        QVERIFY(services->isAvailable());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("scan0042.pdf"));
        {
            QPdfWriter writer(path);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setResolution(300);
            QPainter painter(&writer);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPointSizeF(11);
            painter.setFont(font);
            painter.drawText(painter.viewport().adjusted(150, 150, -150, -150), Qt::TextWordWrap,
                             QStringLiteral("ACME CORPORATION\n12 Harbour Road, Springfield\n\nINVOICE No. 4471\n"
                                            "Date: 3 March 2024\nBill to: Jane Doe\n\n"
                                            "Website redesign, 40 hours ........ 4,000.00 EUR\n"
                                            "Hosting, 12 months ................   240.00 EUR\n\n"
                                            "Total due: 4,240.00 EUR\nPayable within 30 days."));
        }

        const ContentSignals content = services->extract(QUrl::fromLocalFile(path), CancelToken());
        QVERIFY2(content.textSnippet.contains(QStringLiteral("INVOICE No. 4471")), qPrintable(content.textSnippet));
        const std::optional<QString> name = services->generateName(content, CancelToken());
        QVERIFY(name);
        qInfo().noquote() << "name:" << *name;
        QCOMPARE(AINameGenerator::cleanedGeneratedName(*name, content.ext), name);
        QVERIFY(!name->endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive));
    }
};

QTEST_MAIN(TestLiveNaming)
#include "tst_livenaming.moc"
