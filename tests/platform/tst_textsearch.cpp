/*
 * Checks a literal find and replace on Unicode text, where a match has to cover whole visible
 * characters and composed and decomposed spellings of a letter count as equal. Qt Test runs the
 * _data slot first to fill a table, then calls the slot of the same name once per row, which
 * fetches the columns by name. A new case therefore needs only a new row.
 */
#include "platform/TextSearch.h"

#include <QTest>

class TestTextSearch : public QObject
{
    Q_OBJECT

private slots:
    void replacingOccurrences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QString>("expected");
        // The same letter as one code point and as e plus a combining acute. QString's == sees
        // them as different, so rows can mix the forms and still pin down which one comes out.
        const QString nfcE = QStringLiteral("\u00e9");
        const QString nfdE = QStringLiteral("e\u0301");
        QTest::newRow("ascii insensitive") << QStringLiteral("img_001.JPG") << QStringLiteral("IMG") << QStringLiteral("Trip") << true
                                           << QStringLiteral("Trip_001.JPG");
        QTest::newRow("ascii sensitive") << QStringLiteral("img_001") << QStringLiteral("IMG") << QStringLiteral("Trip") << false
                                         << QStringLiteral("img_001");
        // Both accented letters go as whole clusters; replacing only the base letter would leave a
        // stray U+0301 behind.
        QTest::newRow("nfc find in nfd name") << QStringLiteral("caf") + nfdE + QStringLiteral(" cr") + nfdE + QStringLiteral("me")
                                              << nfcE << QStringLiteral("e") << false << QStringLiteral("cafe creme");
        QTest::newRow("nfd find in nfc name") << QStringLiteral("caf") + nfcE << nfdE << QStringLiteral("E") << false
                                              << QStringLiteral("cafE");
        // Normalizing the whole text and returning that would fail here: only x may change, and
        // the e stays two code points.
        QTest::newRow("untouched text keeps its form") << nfdE + QStringLiteral("x") << QStringLiteral("x") << QStringLiteral("y")
                                                       << false << nfdE + QStringLiteral("y");
        // A search by code units would find the e at index 3 and leave the accent sitting on the
        // X.
        QTest::newRow("base letter does not match inside a cluster") << QStringLiteral("caf") + nfdE << QStringLiteral("e")
                                                                     << QStringLiteral("X") << false << QStringLiteral("caf") + nfdE;
        QTest::newRow("insensitive nfd capital") << QStringLiteral("E\u0301t\u00e9") << nfcE << QStringLiteral("e") << true
                                                 << QStringLiteral("ete");
        QTest::newRow("sensitive keeps capital") << QStringLiteral("\u00c9t\u00e9") << nfcE << QStringLiteral("e") << false
                                                 << QStringLiteral("\u00c9te");
        // QString's case-insensitive search folds; the lower-case mapping does not turn
        // "SS" into "ß".
        QTest::newRow("sharp s is not ss") << QStringLiteral("stra\u00dfe") << QStringLiteral("SS") << QStringLiteral("x") << true
                                           << QStringLiteral("stra\u00dfe");
        QTest::newRow("kelvin sign lowers to k") << QStringLiteral("\u212aelvin") << QStringLiteral("k") << QStringLiteral("K") << true
                                                 << QStringLiteral("Kelvin");
        QTest::newRow("greek insensitive") << QStringLiteral("\u03a3\u03bf\u03c6\u03af\u03b1") << QStringLiteral("\u03c3")
                                           << QStringLiteral("s") << true << QStringLiteral("s\u03bf\u03c6\u03af\u03b1");
        // The first match takes letters 0 and 1 and the search resumes at 2, where a single letter
        // is too short to match.
        QTest::newRow("non-overlapping left to right") << QStringLiteral("\u00e9\u00e9\u00e9") << QStringLiteral("\u00e9\u00e9")
                                                       << QStringLiteral("x") << false << QStringLiteral("x\u00e9");
        // Zero-width joiners (U+200D) bind the three people into one cluster, so the man alone
        // does not match although his code units are there.
        QTest::newRow("emoji family is one character") << QStringLiteral("a\U0001F468\u200D\U0001F469\u200D\U0001F467b")
                                                       << QStringLiteral("\U0001F468") << QStringLiteral("x") << false
                                                       << QStringLiteral("a\U0001F468\u200D\U0001F469\u200D\U0001F467b");
        // An empty find leaves the text alone instead of inserting the replacement between
        // characters.
        QTest::newRow("empty find") << QStringLiteral("abc") << QString() << QStringLiteral("x") << true << QStringLiteral("abc");
        QTest::newRow("replace by empty") << QStringLiteral("a.b.txt") << QStringLiteral(".") << QString() << false
                                          << QStringLiteral("abtxt");
    }
    void replacingOccurrences()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, caseInsensitive);
        QFETCH(QString, expected);
        QCOMPARE(TextSearch::replacingOccurrences(text, find, replacement, caseInsensitive), expected);
    }
};

QTEST_GUILESS_MAIN(TestTextSearch)
#include "tst_textsearch.moc"
