/*
 * Checks how LocalizedSearch decides whether a text contains a pattern: letter case is ignored,
 * accents and punctuation count, and composed and decomposed spellings of a letter match each
 * other. The data function repeats the same expectations for several locales, and each row is then
 * put to one searcher more than once, so that state left from an earlier text would show.
 */
#include "platform/LocalizedSearch.h"

#include <QTest>

class TestLocalizedSearch : public QObject
{
    Q_OBJECT

private slots:
    void containment_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("found");
        // The same name in two spellings: "é" as the single U+00E9, and as "e" followed by the
        // combining accent U+0301.
        const QString cafeNfc = QStringLiteral("caf\u00e9.jpg");
        const QString cafeNfd = QStringLiteral("cafe\u0301.jpg");
        for (const QString &locale : {QStringLiteral("C"), QStringLiteral("en_US"), QStringLiteral("de_DE")}) {
            const QByteArray l = locale.toUtf8();
            QTest::newRow(l + ": case ignored") << locale << "img_0042.jpg" << "IMG" << true;
            QTest::newRow(l + ": accent counts") << locale << cafeNfc << "cafe" << false;
            QTest::newRow(l + ": accent counts, decomposed text") << locale << cafeNfd << "cafe" << false;
            QTest::newRow(l + ": composed finds decomposed") << locale << cafeNfd << "CAF\u00c9" << true;
            QTest::newRow(l + ": decomposed finds composed") << locale << cafeNfc << "Cafe\u0301" << true;
            // The match starts in the middle of a digit run: "02" is the second and third digit of
            // 2024. Reading digit runs as whole numbers would miss it.
            QTest::newRow(l + ": digit inside a number") << locale << "IMG 2024.jpg" << "02" << true;
            QTest::newRow(l + ": punctuation counts") << locale << "a-b" << "a b" << false;
            QTest::newRow(l + ": not there") << locale << "report.pdf" << "photo" << false;
            // An empty pattern is found nowhere, unlike in QString::contains, which returns true
            // for one.
            QTest::newRow(l + ": empty pattern") << locale << "report.pdf" << "" << false;
            QTest::newRow(l + ": empty text") << locale << "" << "a" << false;
            QTest::newRow(l + ": emoji") << locale << "party \U0001F389 time" << "\U0001F389 T" << true;
        }
        // A base letter is not found inside a letter with a mark (grapheme boundaries).
        QTest::newRow("base of decomposed letter") << "C" << "e\u0301" << "e" << false;
    }
    void containment()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, found);
        LocalizedSearch search(pattern, locale);
        QCOMPARE(search.foundIn(text), found);
        // A searcher asked again about other texts gives the same answers.
        QCOMPARE(search.foundIn(QStringLiteral("zzz")), false);
        // Asked after a miss, so a search position or text kept from "zzz" would change this
        // answer.
        QCOMPARE(search.foundIn(text), found);
    }

    void currentLocale()
    {
        // No locale is passed here, so these two expectations have to hold under whatever locale
        // the test runs in.
        QVERIFY(LocalizedSearch::contains(QStringLiteral("img_0042.jpg"), QStringLiteral("IMG")));
        QVERIFY(!LocalizedSearch::contains(QStringLiteral("caf\u00e9.jpg"), QStringLiteral("cafe")));
    }
};

QTEST_GUILESS_MAIN(TestLocalizedSearch)
#include "tst_localizedsearch.moc"
