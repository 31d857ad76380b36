#include "platform/NameCollator.h"

#include <QRandomGenerator>
#include <QTest>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ucol.h>
#include <unicode/uniset.h>
#include <unicode/usetiter.h>

#include <memory>

namespace {

// Names that test the cheap keys: digit runs (leading zeros, the sizes at which the
// collator changes how it writes a number, very long runs), punctuation, spaces, control
// characters, letter case and letters some locales treat apart or together.
QList<QByteArray> trickyAsciiNames()
{
    QList<QByteArray> names{
        "a", "A", "a1", "a01", "a001", "a1b", "a01b", "a10", "a9", "a09", "a 1", "a  1", "a-1", "a_1", "a.1",
        "a1.txt", "a1.TXT", "a1txt", "0", "00", "000", "0a", "00a", "007", "7", "70", "1.10", "1.9", "1.09",
        "v1.2.10", "v1.2.9", "IMG_0001.jpg", "IMG_1.jpg", "img_0001.JPG", "img 1.jpg", "IMG_0001 photo.jpg",
        "IMG_0002 photo.jpg", "IMG_0010 photo.jpg", ".hidden", "..x", "-", "--", "_", "~", "~a", "!", "#1", "$",
        "%20", "&", "'quoted'", "(1)", "(10)", "(2)", "[1]", "{1}", "a,b", "a;b", "a=b", "a+b", "a@b", "a^b",
        "a`b", "a|b", "a\\b", "a\"b", "a<b", "a>b", "a?b", "a*b", "a:b", "a\tb", "a\x01b", "ab", "a\x7f" "b",
        "a\x1f" "1", "1\x01" "2", "12", "1 2", "73", "74", "75", "10233", "10234", "1042489", "1042490", "1234567",
        "12345678", "10000000", "100000000", "20000000000", "12345678901234567890", "12345678901234567891",
        "99999999999999999999", "100000000000000000000", "0000000000000000000001", "1e10", "1,000", "1 000",
        "Zz", "zZ", "ch", "cz", "ci", "h", "hz", "aa", "ab", "az", "Aa", "AA", "dz", "dzs", "cs", "ll", "lj",
        "nj", "y", "i", "I", "j", "v", "w", "x", "th", "oe", "ae", "ss", "ij", "IJ", "c", "d", "ccc", "chh",
        "file 9", "File 10", "file10", "file 10b", "Photo (1).jpg", "Photo (12).jpg", "Photo.jpg", "Photo-1.jpg",
    };
    names << QByteArray(254, '9') << QByteArray(255, '1') << "x" + QByteArray(254, '0') + "1";
    return names;
}

// The same with random names over an alphabet of such characters, fixed from run to run.
QList<QByteArray> asciiNames()
{
    QList<QByteArray> names = trickyAsciiNames();
    const QByteArray alphabet("aAbBcChHiIjJlLyYzZsSdDwWvV00011123456789  _-.~!()[]#,'+\t\x01\x7f");
    QRandomGenerator random(20261216);
    for (int i = 0; i < 600; ++i) {
        QByteArray name;
        const int length = random.bounded(1, 13);
        for (int k = 0; k < length; ++k)
            name += alphabet[random.bounded(int(alphabet.size()))];
        names << name;
    }
    return names;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

int compareKeys(const QByteArray &a, const QByteArray &b)
{
    return sign(a.compare(b));
}

} // namespace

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

    // The cheap keys of plain-ASCII names must order and tie exactly as the full keys do,
    // in every locale where they are given; where a locale reads ASCII letters together
    // they must not be given at all.
    void asciiKeysOrderAsSortKeys_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("given");
        QTest::newRow("C") << "C" << true;
        QTest::newRow("en_US") << "en_US" << true;
        QTest::newRow("de_DE") << "de_DE" << true;
        QTest::newRow("sv_SE") << "sv_SE" << true;
        QTest::newRow("fr_FR") << "fr_FR" << true;
        QTest::newRow("tr_TR (i and I apart)") << "tr_TR" << true;
        QTest::newRow("ja_JP") << "ja_JP" << true;
        QTest::newRow("da_DK (aa)") << "da_DK" << false;
        QTest::newRow("cs_CZ (ch)") << "cs_CZ" << false;
        QTest::newRow("hu_HU (cs, dzs)") << "hu_HU" << false;
        QTest::newRow("cy (ch, dd)") << "cy" << false;
    }
    void asciiKeysOrderAsSortKeys()
    {
        QFETCH(QString, locale);
        QFETCH(bool, given);
        const NameCollator collator(locale);
        QCOMPARE(collator.hasAsciiKeys(), given);
        const QList<QByteArray> names = asciiNames();
        QList<QByteArray> covered;
        QList<QByteArray> cheap;
        QList<QByteArray> full;
        for (const QByteArray &name : names) {
            QByteArray arena("x");
            const qsizetype length = collator.appendAsciiKey(name, arena);
            if (length < 0) {
                QCOMPARE(arena, QByteArray("x")); // left as it was
                continue;
            }
            QCOMPARE(arena.size(), 1 + length);
            covered << name;
            cheap << arena.mid(1);
            full << collator.sortKey(QString::fromLatin1(name));
        }
        if (!given) {
            QVERIFY(cheap.isEmpty());
            return;
        }
        // Only a run of more than 254 digits, or in Turkish a name with "i" or "I", is left
        // to the full keys.
        QVERIFY2(cheap.size() > names.size() * 3 / 4, qPrintable(QString::number(cheap.size())));
        for (qsizetype a = 0; a < cheap.size(); ++a) {
            for (qsizetype b = a; b < cheap.size(); ++b) {
                if (compareKeys(cheap[a], cheap[b]) != compareKeys(full[a], full[b]))
                    QFAIL(QByteArray("\"" + covered[a].toPercentEncoding() + "\" and \"" + covered[b].toPercentEncoding()
                                     + "\" order differently"));
            }
        }
        QByteArray scratch;
        QCOMPARE(collator.appendAsciiKey(QByteArray(255, '1'), scratch), qsizetype(-1));
        QCOMPARE(collator.appendAsciiKey("caf\xC3\xA9", scratch), qsizetype(-1));
    }

    // What the cheap keys rely on in every locale: the root collation reads no ASCII
    // characters together and gives none of them more than one element.
    void rootReadsAsciiOneByOne()
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> root(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        QVERIFY(U_SUCCESS(status));
        root->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        icu::UnicodeSet contractions;
        icu::UnicodeSet expansions;
        ucol_getContractionsAndExpansions(root->toUCollator(), contractions.toUSet(), expansions.toUSet(), true, &status);
        QVERIFY(U_SUCCESS(status));
        QVERIFY(contractions.size() > 0);
        for (icu::UnicodeSetIterator it(contractions); it.next();) {
            const icu::UnicodeString &text = it.getString();
            bool ascii = true;
            for (int32_t i = 0; i < text.length() && ascii; ++i)
                ascii = text.charAt(i) < 0x80;
            QVERIFY(!ascii);
        }
        for (UChar32 c = 0; c < 0x80; ++c)
            QVERIFY(!expansions.contains(c));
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
