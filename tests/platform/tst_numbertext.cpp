/*
 * Checks the text that NumberText::shortestRoundTrip makes of a double, one table row per case.
 * The rows together fix a notation: plain decimals from 0.0001 up to 2^53, an exponent outside
 * that range, and ".0" on whole decimals. Strings are compared rather than numbers, so a change of
 * notation fails even where the value would read back the same.
 */
#include "platform/NumberText.h"

#include <QTest>

#include <cmath>
#include <limits>

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void shortestRoundTrip_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("latitude") << 48.8566 << QStringLiteral("48.8566");
        QTest::newRow("negative") << -2.35 << QStringLiteral("-2.35");
        QTest::newRow("whole keeps .0") << 12.0 << QStringLiteral("12.0");
        QTest::newRow("tiny is exponential") << 5e-05 << QStringLiteral("5e-05");
        // Together with the 5e-05 row this brackets the lower switch of notation; exponents have a
        // sign and at least two digits.
        QTest::newRow("1e-4 is still decimal") << 0.0001 << QStringLiteral("0.0001");
        QTest::newRow("exponential with fraction") << -1.25e-7 << QStringLiteral("-1.25e-07");
        // The sum is not the double nearest to 0.3, so "0.3" would read back as another value; 17
        // digits are needed here.
        QTest::newRow("shortest digits") << 0.1 + 0.2 << QStringLiteral("0.30000000000000004");
        QTest::newRow("2^53 is decimal") << 9007199254740992.0 << QStringLiteral("9007199254740992.0");
        QTest::newRow("above 2^53 is exponential") << 1e16 << QStringLiteral("1e+16");
        QTest::newRow("huge") << 1.7976931348623157e308 << QStringLiteral("1.7976931348623157e+308");
        QTest::newRow("smallest subnormal") << 5e-324 << QStringLiteral("5e-324");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0.0");
        // As numbers 0.0 and -0.0 compare equal; only the text shows that the sign was kept.
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("-0.0");
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QStringLiteral("inf");
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << QStringLiteral("-inf");
        QTest::newRow("nan") << std::nan("") << QStringLiteral("nan");
    }
    void shortestRoundTrip()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(NumberText::shortestRoundTrip(value), expected);
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
