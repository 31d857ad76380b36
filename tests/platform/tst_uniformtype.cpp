/*
 * Checks how a file extension is sorted into the PDF, text-or-source and image groups. Each table
 * row gives an extension and the three flags expected from a single lookup.
 */
#include "platform/UniformType.h"

#include <QTest>

class TestUniformType : public QObject
{
    Q_OBJECT

private slots:
    // PDF and text-or-source, the groups whose content naming by content reads: text or
    // source is whatever the type database derives from plain text.
    void contentGroups_data()
    {
        // The columns are QString, yet the rows stream plain literals: Qt Test turns a const char
        // * into a QString, so the types agree.
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("textOrSource");
        QTest::addColumn<bool>("image");

        QTest::newRow("pdf") << "pdf" << true << false << false;
        QTest::newRow("plain text") << "txt" << false << true << false;
        QTest::newRow("markdown") << "md" << false << true << false;
        QTest::newRow("C source") << "c" << false << true << false;
        QTest::newRow("Python, through its parent type") << "py" << false << true << false;
        QTest::newRow("shell script") << "sh" << false << true << false;
        QTest::newRow("CSV") << "csv" << false << true << false;
        QTest::newRow("JSON") << "json" << false << true << false;
        // The flags are independent, so one type may set two of them; code that treats the groups
        // as exclusive would go wrong on SVG.
        QTest::newRow("SVG is an image and XML text") << "svg" << false << true << true;
        QTest::newRow("JPEG") << "jpg" << false << false << true;
        QTest::newRow("Word document") << "docx" << false << false << false;
        QTest::newRow("zip") << "zip" << false << false << false;
        // An extension without a known type, like an empty one, gives all flags false.
        QTest::newRow("unknown") << "qqzx" << false << false << false;
        QTest::newRow("none") << "" << false << false << false;
    }

    void contentGroups()
    {
        QFETCH(QString, ext);
        QFETCH(bool, pdf);
        QFETCH(bool, textOrSource);
        QFETCH(bool, image);
        const UniformType::Conformance type = UniformType::forExtension(ext);
        // A failing QCOMPARE returns from the slot, so the flags after it go unchecked for that
        // row.
        QCOMPARE(type.pdf, pdf);
        QCOMPARE(type.textOrSource, textOrSource);
        QCOMPARE(type.image, image);
    }
};

QTEST_GUILESS_MAIN(TestUniformType)
#include "tst_uniformtype.moc"
