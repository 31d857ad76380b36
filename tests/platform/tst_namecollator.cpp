#include "platform/NameCollator.h"

#include <QTest>

class TestNameCollator : public QObject
{
    Q_OBJECT

private slots:
    void order_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("digits by value, case ignored")
            << "C" << QStringList{"img 10.jpg", "IMG 2.jpg", "file 9", "File 10"}
            << QStringList{"file 9", "File 10", "IMG 2.jpg", "img 10.jpg"};
        // Accents count, but only after the letters: "cafe" < "café" < "cafes".
        QTest::newRow("accents second") << "C" << QStringList{"cafes", "caf\u00e9", "cafe"}
                                        << QStringList{"cafe", "caf\u00e9", "cafes"};
        // Swedish puts "ä" after "z"; the root order puts it with "a".
        QTest::newRow("swedish") << "sv_SE" << QStringList{"\u00e4pple", "zebra", "apple"}
                                 << QStringList{"apple", "zebra", "\u00e4pple"};
        QTest::newRow("root") << "C" << QStringList{"\u00e4pple", "zebra", "apple"}
                              << QStringList{"apple", "\u00e4pple", "zebra"};
    }
    void order()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, input);
        QFETCH(QStringList, sorted);
        const NameCollator collator(locale);
        QStringList values = input;
        collator.sort(values, [](const QString &s) { return s; });
        QCOMPARE(values, sorted);
        for (qsizetype i = 1; i < sorted.size(); ++i)
            QVERIFY(collator.compare(sorted[i - 1], sorted[i]) < 0);
    }

    void stableInBothDirections()
    {
        // Names equal under the collation (case, normalisation form) keep their order.
        const NameCollator &collator = NameCollator::current();
        QCOMPARE(collator.compare(QStringLiteral("Caf\u00e9"), QStringLiteral("cafe\u0301")), 0);
        using Pair = QPair<QString, int>;
        QList<Pair> values{{"b", 0}, {"A", 1}, {"a", 2}, {"c", 3}, {"B", 4}};
        auto name = [](const Pair &p) { return p.first; };
        collator.sort(values, name);
        QCOMPARE(values, (QList<Pair>{{"A", 1}, {"a", 2}, {"b", 0}, {"B", 4}, {"c", 3}}));
        collator.sort(values, name, false);
        QCOMPARE(values, (QList<Pair>{{"c", 3}, {"b", 0}, {"B", 4}, {"A", 1}, {"a", 2}}));
    }

    void arenaKeysMatchSingleKeys()
    {
        // Keys appended one after another read back the same as keys made alone, including
        // a key longer than the first room guessed (U+FDFA expands to many weights).
        const NameCollator &collator = NameCollator::current();
        const QStringList names{"IMG 10.jpg", "", "\uFDFA\uFDFA", "caf\u00e9", "a"};
        QByteArray arena("prefix");
        qsizetype offset = arena.size();
        for (const QString &name : names) {
            const qsizetype length = collator.appendSortKey(name, arena);
            QCOMPARE(arena.mid(offset, length), collator.sortKey(name));
            offset += length;
        }
        QCOMPARE(arena.size(), offset);
        QVERIFY(arena.startsWith("prefix"));
    }
};

QTEST_GUILESS_MAIN(TestNameCollator)
#include "tst_namecollator.moc"
