#include "window/preview/TextPreviewLines.h"

#include <QTest>

class TestTextPreviewLines : public QObject
{
    Q_OBJECT

private slots:
    void withLongLinesBroken_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // at most 10 characters a line
        const QString a = QStringLiteral("a");
        QTest::newRow("short lines stay") << "abc\ndef\n" << "abc\ndef\n";
        QTest::newRow("a long line in pieces of the limit") << a.repeated(25)
                                                            << a.repeated(10) + '\n' + a.repeated(10) + '\n' + a.repeated(5);
        QTest::newRow("after a blank near the limit") << "aaaaaaaa bbbbbbbbbb"
                                                      << "aaaaaaaa \nbbbbbbbbbb";
        QTest::newRow("after a comma near the limit") << "[1234567,8901234]"
                                                      << "[1234567,\n8901234]";
        QTest::newRow("a blank far before the limit does not count") << "aa bbbbbbbbbbbb"
                                                                    << "aa bbbbbbb\nbbbbb";
        QTest::newRow("a pair of UTF-16 stays whole") << a.repeated(9) + QStringLiteral("\U0001F600") + a.repeated(5)
                                                      << a.repeated(9) + '\n' + QStringLiteral("\U0001F600") + a.repeated(5);
        QTest::newRow("an accent stays with its letter") << a.repeated(9) + QStringLiteral("e\u0301") + "aaa"
                                                         << a.repeated(9) + '\n' + QStringLiteral("e\u0301") + "aaa";
        QTest::newRow("carriage returns end lines") << a.repeated(8) + '\r' + a.repeated(8) << a.repeated(8) + '\r' + a.repeated(8);
        QTest::newRow("line separators end lines") << a.repeated(8) + QChar::LineSeparator + a.repeated(8)
                                                   << a.repeated(8) + QChar::LineSeparator + a.repeated(8);
        QTest::newRow("one character longer than a line")
            << "e" + QString(14, QChar(0x0301)) << "e" + QString(9, QChar(0x0301)) + '\n' + QString(5, QChar(0x0301));
        QTest::newRow("only the long line is broken") << "ab\n" + a.repeated(12) + "\ncd"
                                                      << "ab\n" + a.repeated(10) + "\naa\ncd";
    }

    void withLongLinesBroken()
    {
        QFETCH(QString, text);
        QTEST(TextPreviewLines::withLongLinesBroken(text, 10), "shown");
    }
};

QTEST_APPLESS_MAIN(TestTextPreviewLines)
#include "tst_textpreviewlines.moc"
