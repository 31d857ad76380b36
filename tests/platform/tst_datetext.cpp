/*
 * Checks that DateText writes a moment by a pattern in the process's default zone, and as
 * medium-length text in a locale and zone that the caller names. The tests share one piece of
 * state, ICU's default zone, so those that depend on it pin it before they format, and the final
 * cleanup leaves it at UTC. An invalid date has to give an empty string, and formatting has to
 * hold up when eight threads do it at once.
 */
#include "platform/DateText.h"

#include <QTest>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// ICU caches its default zone, so setting TZ is not enough: set ICU's own default.
void pinZone(const char *id)
{
    // ICU takes ownership of the new zone. An id it does not know gives a zone that behaves like
    // GMT and no error, so a misspelt id shows up as a wrong hour.
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
}

} // namespace

class TestDateText : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { pinZone("UTC"); }

    void patterns_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // 2021-07-04 15:05:09 UTC, a Sunday.
        QTest::newRow("year utc") << QByteArray("UTC") << QStringLiteral("yyyy") << QStringLiteral("2021");
        QTest::newRow("short year") << QByteArray("UTC") << QStringLiteral("yy") << QStringLiteral("21");
        QTest::newRow("month names") << QByteArray("UTC") << QStringLiteral("MMMM M MM") << QStringLiteral("July 7 07");
        QTest::newRow("weekday names") << QByteArray("UTC") << QStringLiteral("E EEEE d dd") << QStringLiteral("Sun Sunday 4 04");
        QTest::newRow("hours") << QByteArray("UTC") << QStringLiteral("HH H hh h a") << QStringLiteral("15 15 03 3 PM");
        QTest::newRow("minutes seconds") << QByteArray("UTC") << QStringLiteral("mm m ss s") << QStringLiteral("05 5 09 9");
        // Tokyo is 9 hours ahead: the same instant is past midnight on Monday.
        QTest::newRow("tokyo") << QByteArray("Asia/Tokyo") << QStringLiteral("EEEE HH a") << QStringLiteral("Monday 00 AM");
        // Summer time applies in July, so Los Angeles is 7 hours behind: 15 becomes 08 on the same
        // day.
        QTest::newRow("los angeles") << QByteArray("America/Los_Angeles") << QStringLiteral("yyyy-MM-dd HH") << QStringLiteral("2021-07-04 08");
    }
    void patterns()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        pinZone(zone.constData());
        const QDateTime date(QDate(2021, 7, 4), QTime(15, 5, 9), Qt::UTC);
        QCOMPARE(DateText::format(date, pattern), expected);
    }

    // A cached formatter keeps the zone it was made with; a new default zone must not reuse it.
    void zoneChangeIsSeen()
    {
        const QDateTime date(QDate(2021, 1, 1), QTime(12, 0), Qt::UTC);
        pinZone("UTC");
        QCOMPARE(DateText::format(date, QStringLiteral("HH")), QStringLiteral("12"));
        pinZone("Europe/Paris");
        QCOMPARE(DateText::currentZoneId(), QStringLiteral("Europe/Paris"));
        QCOMPARE(DateText::format(date, QStringLiteral("HH")), QStringLiteral("13"));
        // Going back to a zone used before must work too: 12, then 13 in Paris, which is one hour
        // ahead in January, then 12 again.
        pinZone("UTC");
        QCOMPARE(DateText::format(date, QStringLiteral("HH")), QStringLiteral("12"));
    }

    void mediumDateTime_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("expected");
        // ICU puts a narrow no-break space (U+202F) before the day period.
        QTest::newRow("en_US UTC") << "en_US" << "UTC" << QStringLiteral("Dec 16, 2026, 10:33:12\u202FAM");
        QTest::newRow("en_US_POSIX") << "en_US_POSIX" << "UTC" << QStringLiteral("Dec 16, 2026, 10:33:12\u202FAM");
        QTest::newRow("zone moves the hour") << "en_US" << "Europe/Paris" << QStringLiteral("Dec 16, 2026, 11:33:12\u202FAM");
        QTest::newRow("German") << "de_DE" << "UTC" << QStringLiteral("16.12.2026, 10:33:12");
    }

    void mediumDateTime()
    {
        QFETCH(QString, locale);
        QFETCH(QString, zone);
        QFETCH(QString, expected);
        const QDateTime date(QDate(2026, 12, 16), QTime(10, 33, 12), Qt::UTC);
        QCOMPARE(DateText::mediumDateTime(date, locale, zone), expected);
        // The process's default zone plays no part.
        pinZone("Asia/Tokyo");
        QCOMPARE(DateText::mediumDateTime(date, locale, zone), expected);
        pinZone("UTC");
        QCOMPARE(DateText::mediumDateTime(QDateTime(), locale, zone), QString());
    }

    void invalidDateIsEmpty()
    {
        QCOMPARE(DateText::format(QDateTime(), QStringLiteral("yyyy")), QString());
    }

    void manyThreads()
    {
        pinZone("UTC");
        // A failing QCOMPARE just returns from the function it stands in, here the lambda. The
        // threads therefore count their failures, and the main thread compares once at the end.
        std::atomic<int> failures = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            // t is captured by value because the loop goes on changing it. The rest is captured by
            // reference and outlives the threads, which are joined below.
            threads.emplace_back([&, t] {
                for (int day = 1; day <= 28; ++day) {
                    // The hour is the thread's number, so a result that leaked from another thread
                    // is noticed: thread 3 on day 5 expects 2020-02-05 03.
                    const QDateTime date(QDate(2020, 2, day), QTime(t, 0), Qt::UTC);
                    const QString expected = QStringLiteral("2020-02-%1 %2").arg(day, 2, 10, QChar(u'0')).arg(t, 2, 10, QChar(u'0'));
                    if (DateText::format(date, QStringLiteral("yyyy-MM-dd HH")) != expected)
                        ++failures;
                }
            });
        }
        for (auto &thread : threads)
            thread.join();
        QCOMPARE(failures.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDateText)
#include "tst_datetext.moc"
