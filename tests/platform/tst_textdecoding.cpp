/*
 * Checks how bytes become text when their encoding is undeclared, or declared by an IPTC character
 * set record. The expected results of undeclared fit one order: valid UTF-8 is read as such,
 * anything else as Windows-1252, and a byte that has no meaning there becomes the code point of
 * the same number. iptcText follows a record it knows if the bytes agree, and otherwise gives the
 * same results as for undeclared bytes.
 */
#include "platform/PhotoMetadata.h"
#include "platform/TextDecoding.h"

#include <QTest>

// Bytes that other programs wrote: every byte becomes a character, never U+FFFD.
class TestTextDecoding : public QObject
{
    Q_OBJECT

private slots:
    void undeclared_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("Canon") << QStringLiteral("Canon");
        QTest::newRow("utf-8") << QByteArray("\xc2\xa9 \xc3\x9cmit") << QStringLiteral("\u00a9 \u00dcmit");
        // The literal is split before elik because a hex escape takes in every hex digit that
        // follows, and e is one.
        QTest::newRow("latin-1") << QByteArray("\xa9 \xdcmit \xc7""elik") << QStringLiteral("\u00a9 \u00dcmit \u00c7elik");
        QTest::newRow("windows-1252 punctuation") << QByteArray("\x93Zo\xeb\x94 \x80 5")
                                                  << QStringLiteral("\u201cZo\u00eb\u201d \u20ac 5");
        QTest::newRow("byte undefined in windows-1252") << QByteArray("a\x81\xe9") << QStringLiteral("a\u0081\u00e9");
        QTest::newRow("utf-8 cut short") << QByteArray("caf\xc3") << QStringLiteral("caf\u00c3");
        // UTF-8 doesn't allow surrogates, so the whole text falls back to Windows-1252, byte by
        // byte: ED is í, A0 a no-break space and 80 the euro sign.
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << QStringLiteral("\u00ed\u00a0\u20ac");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral("\u00c0\u00af");
        QTest::newRow("byte-order mark dropped") << QByteArray("\xef\xbb\xbfZo\xc3\xab") << QStringLiteral("Zo\u00eb");
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void undeclared()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(TextDecoding::undeclared(bytes), text);
    }

    void windows1252IsStrict()
    {
        // Unlike undeclared, windows1252 returns an optional, empty if a byte has no character in
        // that code page, as the loop below checks for each of the five.
        QCOMPARE(TextDecoding::windows1252("\x80\x9f\xff"), std::optional(QStringLiteral("\u20ac\u0178\u00ff")));
        for (const char *undefined : {"\x81", "\x8d", "\x8f", "\x90", "\x9d"})
            QVERIFY(!TextDecoding::windows1252(undefined));
    }

    void iptcText_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("characterSet");
        QTest::addColumn<QString>("text");
        const QByteArray latin1("\xa9 \xdcmit \xc7""elik");
        const QByteArray utf8("\xc2\xa9 \xc3\x9cmit \xc3\x87""elik");
        const QString expected = QStringLiteral("\u00a9 \u00dcmit \u00c7elik");
        QTest::newRow("no record, latin-1") << latin1 << QByteArray() << expected;
        QTest::newRow("no record, utf-8") << utf8 << QByteArray() << expected;
        QTest::newRow("utf-8 record") << utf8 << QByteArray("\x1b%G") << expected;
        QTest::newRow("older utf-8 record") << utf8 << QByteArray("\x1b%/I") << expected;
        // Bytes that aren't valid UTF-8 overrule the record that claims they are.
        QTest::newRow("utf-8 record, latin-1 bytes") << latin1 << QByteArray("\x1b%G") << expected;
        // Declared Latin-1 wins over bytes that happen to be valid UTF-8.
        QTest::newRow("latin-1 record") << QByteArray("\xc3\xa9") << QByteArray("\x1b(B\x1b-A")
                                        << QStringLiteral("\u00c3\u00a9");
        QTest::newRow("unknown record") << utf8 << QByteArray("\x1b$B") << expected;
    }
    void iptcText()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, characterSet);
        QFETCH(QString, text);
        QCOMPARE(PhotoMetadata::iptcText(value, characterSet), text);
    }
};

QTEST_APPLESS_MAIN(TestTextDecoding)
#include "tst_textdecoding.moc"
