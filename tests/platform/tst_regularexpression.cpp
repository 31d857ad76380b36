/*
 * Checks how RegularExpression reads a replacement template, how it reports a bad pattern and
 * gives up on a slow one, and how RegexCache holds compiled patterns. A test compiles a pattern,
 * with the second argument choosing case-insensitive matching, and compares what replaceAll
 * returns with the whole text expected. QtTest runs a slot once for each row of its _data twin,
 * and no object is kept between tests.
 */
#include "platform/RegularExpression.h"

#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

class TestRegularExpression : public QObject
{
    Q_OBJECT

private slots:
    void templateExpansion_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("replacementTemplate");
        QTest::addColumn<QString>("expected");
        const QString digits = QStringLiteral("(\\d+)");
        const QString a12b3 = QStringLiteral("a12b3");
        QTest::newRow("group 1") << digits << a12b3 << QStringLiteral("#$1") << QStringLiteral("a#12b#3");
        QTest::newRow("whole match") << digits << a12b3 << QStringLiteral("<$0>") << QStringLiteral("a<12>b<3>");
        QTest::newRow("dollar without digit stays") << digits << a12b3 << QStringLiteral("$x") << QStringLiteral("a$xb$x");
        QTest::newRow("missing group is empty") << digits << a12b3 << QStringLiteral("$5") << QStringLiteral("ab");
        // After C++ unescaping the template is \$1: the backslash goes and the dollar loses its
        // meaning, so both matches become the text $1.
        QTest::newRow("escaped dollar") << digits << a12b3 << QStringLiteral("\\$1") << QStringLiteral("a$1b$1");
        QTest::newRow("braces are not a group name") << digits << a12b3 << QStringLiteral("${1}") << QStringLiteral("a${1}b${1}");
        // The pattern has one group, so $12 is read as $1 followed by the text 2: 12 gives 122 and
        // 3 gives 32. A single digit is taken as a group even if that group is missing, as the $5
        // row shows.
        QTest::newRow("digits beyond the group count are text") << digits << a12b3 << QStringLiteral("$12") << QStringLiteral("a122b32");
        QTest::newRow("trailing backslash stays") << digits << a12b3 << QStringLiteral("x\\") << QStringLiteral("ax\\bx\\");
        QTest::newRow("escaped backslash") << digits << a12b3 << QStringLiteral("\\\\") << QStringLiteral("a\\b\\");
        QTest::newRow("two-digit group") << QStringLiteral("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)") << QStringLiteral("abcdefghijk")
                                         << QStringLiteral("$11$10$1") << QStringLiteral("kja");
        QTest::newRow("group that did not take part") << QStringLiteral("(x)?b") << QStringLiteral("ab") << QStringLiteral("[$1]")
                                                      << QStringLiteral("a[]");
        // z* matches nothing at positions 0, 1 and 2. After an empty match the search has to step
        // on by a character, or it would stay in place.
        QTest::newRow("empty matches") << QStringLiteral("z*") << QStringLiteral("ab") << QStringLiteral("-") << QStringLiteral("-a-b-");
        QTest::newRow("no match") << digits << QStringLiteral("abc") << QStringLiteral("$1") << QStringLiteral("abc");
        QTest::newRow("astral text kept whole") << QStringLiteral("b") << QStringLiteral("\U0001F600b\U0001F600")
                                                << QStringLiteral("$0$0") << QStringLiteral("\U0001F600bb\U0001F600");
    }
    void templateExpansion()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, target);
        QFETCH(QString, replacementTemplate);
        QFETCH(QString, expected);
        const auto expression = RegularExpression::compile(pattern, false);
        QVERIFY(expression);
        // The optional keeps a text without matches, which comes back unchanged, apart from
        // std::nullopt, the answer when matching is given up.
        QCOMPARE(expression->replaceAll(target, replacementTemplate), std::optional<QString>(expected));
    }

    void compileOptionsAndErrors()
    {
        QString error;
        QVERIFY(!RegularExpression::compile(QStringLiteral("[abc"), false, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!RegularExpression::compile(QStringLiteral("(x"), true));

        const auto insensitive = RegularExpression::compile(QStringLiteral("img"), true);
        QCOMPARE(insensitive->replaceAll(QStringLiteral("IMG_1.jpg"), QStringLiteral("x")), std::optional<QString>("x_1.jpg"));
        const auto sensitive = RegularExpression::compile(QStringLiteral("img"), false);
        QCOMPARE(sensitive->replaceAll(QStringLiteral("IMG_1.jpg"), QStringLiteral("x")), std::optional<QString>("IMG_1.jpg"));
    }

    // A pattern with catastrophic backtracking gives up instead of hanging the thread.
    void catastrophicPatternTimesOut()
    {
        // The closing ! makes $ fail, and 40 letters can be split among the repeated groups in
        // 2^39 ways, so only the limit passed to replaceAll ends the search soon.
        const auto expression = RegularExpression::compile(QStringLiteral("(a+)+$"), false);
        QVERIFY(expression);
        const QString target = QString(40, u'a') + u'!';
        QCOMPARE(expression->replaceAll(target, QStringLiteral("x"), 20), std::nullopt);
        // The thread's matcher is fit for the next name after a time-out.
        QCOMPARE(expression->replaceAll(QStringLiteral("baaa"), QStringLiteral("x"), 20), std::optional<QString>("bx"));
    }

    // One compiled pattern used from many threads at once: each use has its own matcher.
    void sharedBetweenThreads()
    {
        RegexCache cache;
        cache.insert(QStringLiteral("c:(\\d+)"), RegularExpression::compile(QStringLiteral("(\\d+)"), false));
        // Workers only count their failures, because a QtTest check is meant for the test's own
        // thread. The total is compared there after the joins.
        std::atomic<int> failures = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            // t is copied because the loop goes on changing it. The cache and the counter can be
            // captured by reference, as both outlive the joined threads.
            threads.emplace_back([&, t] {
                // Thread 3 takes 3, 11, 19 and so on, so the threads share out the 2000 names
                // without overlap.
                for (int i = t; i < 2000; i += 8) {
                    const auto expression = cache.find(QStringLiteral("c:(\\d+)"));
                    const QString name = QStringLiteral("img%1_x%2").arg(i).arg(i * 7);
                    if (expression->replaceAll(name, QStringLiteral("<$1>")) != QStringLiteral("img<%1>_x<%2>").arg(i).arg(i * 7))
                        ++failures;
                }
            });
        }
        for (auto &thread : threads)
            thread.join();
        QCOMPARE(failures.load(), 0);
    }

    void cacheStaysBounded()
    {
        RegexCache cache(4);
        for (int i = 0; i < 10; ++i)
            cache.insert(QString::number(i), RegularExpression::compile(QString::number(i), false));
        QVERIFY(cache.size() <= 4);
        QVERIFY(cache.find(QStringLiteral("9")));
        // A null entry looks the same to the caller of find as a missing one.
        cache.insert(QStringLiteral("bad"), nullptr);
        QVERIFY(!cache.find(QStringLiteral("bad")));
    }
};

QTEST_GUILESS_MAIN(TestRegularExpression)
#include "tst_regularexpression.moc"
