/*
 * Pins down the Text functions by example: canonical equality, case mapping, cutting by grapheme
 * or scalar, line-break positions and trimming. Most tests pair a table of inputs and expected
 * results with a slot that calls the function on each row, and nothing is shared between them.
 * Many rows hold text where one visible character is several code points or UTF-16 units, since
 * that is where code working unit by unit goes wrong.
 */
#include "platform/Text.h"

#include <QTest>

class TestText : public QObject
{
    Q_OBJECT

private slots:
    void canonicalEquality_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        // The same word with é as one code point and as e plus U+0301. The code units differ, so
        // an ordinary QString comparison would call them unequal.
        QTest::newRow("nfc vs nfd") << QStringLiteral("caf\u00e9") << QStringLiteral("cafe\u0301") << true;
        QTest::newRow("ascii differs") << QStringLiteral("abc") << QStringLiteral("abd") << false;
        QTest::newRow("case differs") << QStringLiteral("A") << QStringLiteral("a") << false;
        // U+212B and U+00C5 both decompose to A plus a ring above, so canonical equality has to
        // treat them as one.
        QTest::newRow("angstrom sign") << QStringLiteral("\u212b") << QStringLiteral("\u00c5") << true;
    }
    void canonicalEquality()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        QCOMPARE(Text::canonicallyEqual(a, b), equal);
        // Swapped arguments must give the same answer, whichever side is the decomposed one.
        QCOMPARE(Text::canonicallyEqual(b, a), equal);
    }

    void caseMapping_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::newRow("ascii") << QStringLiteral("Photo_01.JPG") << QStringLiteral("PHOTO_01.JPG") << QStringLiteral("photo_01.jpg");
        // Upper-casing can lengthen a text, here from 6 characters to 7, so positions in the input
        // don't carry over to the result.
        QTest::newRow("sharp s expands") << QStringLiteral("stra\u00dfe") << QStringLiteral("STRASSE") << QStringLiteral("stra\u00dfe");
        // Keys map each scalar on its own: a final capital sigma lowers to the ordinary sigma.
        QTest::newRow("no final sigma") << QStringLiteral("\u039f\u0394\u039f\u03a3") << QStringLiteral("\u039f\u0394\u039f\u03a3")
                                        << QStringLiteral("\u03bf\u03b4\u03bf\u03c3");
        // Lower-casing can lengthen a text too: U+0130 becomes i plus the combining dot U+0307.
        QTest::newRow("dotted capital I") << QStringLiteral("\u0130") << QStringLiteral("\u0130") << QStringLiteral("i\u0307");
        QTest::newRow("emoji untouched") << QStringLiteral("a\U0001F600") << QStringLiteral("A\U0001F600") << QStringLiteral("a\U0001F600");
        // U+10400 takes a surrogate pair in UTF-16. Mapping each unit alone would leave it
        // unchanged, so the pair has to be read as one scalar.
        QTest::newRow("deseret") << QStringLiteral("\U00010400") << QStringLiteral("\U00010400") << QStringLiteral("\U00010428");
    }
    void caseMapping()
    {
        QFETCH(QString, input);
        QFETCH(QString, upper);
        QCOMPARE(Text::upper(input), upper);
        QFETCH(QString, lower);
        QCOMPARE(Text::lower(input), lower);
    }

    // The case styles map the whole text with Unicode's default mapping (checked against
    // Python's str methods): context rules hold, and no language's rules apply (no Dutch
    // "IJ", no Turkish dotless i).
    void caseStyles_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("capitalized");
        // Sigma lowers to U+03C2 at the end of a word and to U+03C3 elsewhere. The last two
        // columns differ only in the second word, which sentenceCase leaves lower and capitalized
        // raises.
        QTest::newRow("final sigma ends each word")
            << QStringLiteral("\u039f\u0394\u03a5\u03a3\u03a3\u0395\u03a5\u03a3 \u03a3\u0391\u03a3")
            << QStringLiteral("\u039f\u0394\u03a5\u03a3\u03a3\u0395\u03a5\u03a3 \u03a3\u0391\u03a3")
            << QStringLiteral("\u03bf\u03b4\u03c5\u03c3\u03c3\u03b5\u03c5\u03c2 \u03c3\u03b1\u03c2")
            << QStringLiteral("\u039f\u03b4\u03c5\u03c3\u03c3\u03b5\u03c5\u03c2 \u03c3\u03b1\u03c2")
            << QStringLiteral("\u039f\u03b4\u03c5\u03c3\u03c3\u03b5\u03c5\u03c2 \u03a3\u03b1\u03c2");
        // A final sigma needs a cased letter before it, and this one has none.
        QTest::newRow("lone sigma is not final") << QStringLiteral("\u03a3") << QStringLiteral("\u03a3")
                                                 << QStringLiteral("\u03c3") << QStringLiteral("\u03a3")
                                                 << QStringLiteral("\u03a3");
        QTest::newRow("final before punctuation") << QStringLiteral("\u0391\u03a3.") << QStringLiteral("\u0391\u03a3.")
                                                  << QStringLiteral("\u03b1\u03c2.") << QStringLiteral("\u0391\u03c2.")
                                                  << QStringLiteral("\u0391\u03c2.");
        // The dot doesn't end the context: looking past it finds another letter, so the sigma
        // before it isn't final. capitalized still starts a new word after the dot, so its words
        // and the sigma rule don't share boundaries.
        QTest::newRow("not final before dot and letter")
            << QStringLiteral("\u03a3\u0391\u03a3.\u03a4\u039f") << QStringLiteral("\u03a3\u0391\u03a3.\u03a4\u039f")
            << QStringLiteral("\u03c3\u03b1\u03c3.\u03c4\u03bf") << QStringLiteral("\u03a3\u03b1\u03c3.\u03c4\u03bf")
            << QStringLiteral("\u03a3\u03b1\u03c3.\u03a4\u03bf");
        // The accent after the sigma is passed over, and the space behind it shows that no letter
        // follows, so the sigma is final.
        QTest::newRow("final under an accent") << QStringLiteral("\u0391\u03a3\u0301 \u0392")
                                               << QStringLiteral("\u0391\u03a3\u0301 \u0392")
                                               << QStringLiteral("\u03b1\u03c2\u0301 \u03b2")
                                               << QStringLiteral("\u0391\u03c2\u0301 \u03b2")
                                               << QStringLiteral("\u0391\u03c2\u0301 \u0392");
        // Neither the underscore nor the digits are cased letters, so the sigma before them still
        // counts as final.
        QTest::newRow("final before digits") << QStringLiteral("\u038c\u03a3\u039f\u03a3_2024")
                                             << QStringLiteral("\u038c\u03a3\u039f\u03a3_2024")
                                             << QStringLiteral("\u03cc\u03c3\u03bf\u03c2_2024")
                                             << QStringLiteral("\u038c\u03c3\u03bf\u03c2_2024")
                                             << QStringLiteral("\u038c\u03c3\u03bf\u03c2_2024");
        QTest::newRow("sharp s") << QStringLiteral("stra\u00dfe") << QStringLiteral("STRASSE")
                                 << QStringLiteral("stra\u00dfe") << QStringLiteral("Stra\u00dfe")
                                 << QStringLiteral("Stra\u00dfe");
        // sentenceCase raises the first character with the upper-case mapping, giving SS, while
        // capitalized uses the title-case mapping, giving Ss.
        QTest::newRow("sharp s first") << QStringLiteral("\u00dfen") << QStringLiteral("SSEN") << QStringLiteral("\u00dfen")
                                       << QStringLiteral("SSen") << QStringLiteral("Ssen");
        QTest::newRow("dutch ij") << QStringLiteral("ijsselmeer") << QStringLiteral("IJSSELMEER")
                                  << QStringLiteral("ijsselmeer") << QStringLiteral("Ijsselmeer")
                                  << QStringLiteral("Ijsselmeer");
        QTest::newRow("dotted capital I") << QStringLiteral("\u0130STANBUL") << QStringLiteral("\u0130STANBUL")
                                          << QStringLiteral("i\u0307stanbul") << QStringLiteral("I\u0307stanbul")
                                          << QStringLiteral("\u0130stanbul");
        QTest::newRow("dotted small i") << QStringLiteral("istanbul") << QStringLiteral("ISTANBUL")
                                        << QStringLiteral("istanbul") << QStringLiteral("Istanbul")
                                        << QStringLiteral("Istanbul");
        // The digraph is one code point with three forms: U+01C6 lower, U+01C4 upper and U+01C5
        // title. Only capitalized yields the title form.
        QTest::newRow("digraph") << QStringLiteral("\u01c6ungla") << QStringLiteral("\u01c4UNGLA")
                                 << QStringLiteral("\u01c6ungla") << QStringLiteral("\u01c4ungla")
                                 << QStringLiteral("\u01c5ungla");
        QTest::newRow("empty") << QString() << QString() << QString() << QString() << QString();
    }
    void caseStyles()
    {
        QFETCH(QString, input);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        QFETCH(QString, sentence);
        QFETCH(QString, capitalized);
        QCOMPARE(Text::upperCase(input), upper);
        QCOMPARE(Text::lowerCase(input), lower);
        QCOMPARE(Text::sentenceCase(input), sentence);
        QCOMPARE(Text::capitalized(input), capitalized);
    }

    void capitalized_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // A digit doesn't use up the start of a word: the first letter after it is raised, hence
        // 1St.
        QTest::newRow("ordinal") << QStringLiteral("1st place") << QStringLiteral("1St Place");
        QTest::newRow("hyphen") << QStringLiteral("hello-world") << QStringLiteral("Hello-World");
        QTest::newRow("underscore") << QStringLiteral("hello_world") << QStringLiteral("Hello_World");
        // An apostrophe between letters doesn't start a new word, unlike the hyphen, underscore
        // and dot in the other rows, so the n stays lower.
        QTest::newRow("apostrophe") << QStringLiteral("o'neil") << QStringLiteral("O'neil");
        QTest::newRow("curly apostrophe") << QStringLiteral("o\u2019neil") << QStringLiteral("O\u2019neil");
        QTest::newRow("dot") << QStringLiteral("photo.jpg") << QStringLiteral("Photo.Jpg");
        // Letters after the first are lowered, not left as they were.
        QTest::newRow("upper input") << QStringLiteral("HELLO WORLD") << QStringLiteral("Hello World");
        QTest::newRow("combining mark inside word") << QStringLiteral("cafe\u0301 ole") << QStringLiteral("Cafe\u0301 Ole");
        QTest::newRow("digraph titlecase") << QStringLiteral("\u01c6ungla") << QStringLiteral("\u01c5ungla");
        // Symbols and numbers with a lower case of their own are not letters: kept as they are.
        QTest::newRow("circled letter and roman numeral") << QStringLiteral("\u24b6b \u216bx")
                                                          << QStringLiteral("\u24b6B \u216bX");
    }
    void capitalized()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(Text::capitalized(input), expected);
    }

    void graphemes_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("count");
        // cutAt counts graphemes, not UTF-16 units.
        QTest::addColumn<int>("cutAt");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("ascii") << QStringLiteral("abcdef") << 6 << 2 << QStringLiteral("ab");
        QTest::newRow("combining") << QStringLiteral("e\u0301e\u0301x") << 3 << 1 << QStringLiteral("e\u0301");
        // Three emoji joined by U+200D take 8 UTF-16 units but count as one grapheme, so a cut at
        // 1 keeps them all and drops the z.
        QTest::newRow("family emoji") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467z") << 2 << 1
                                      << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("flag") << QStringLiteral("\U0001F1EB\U0001F1F7!") << 2 << 1 << QStringLiteral("\U0001F1EB\U0001F1F7");
        // A carriage return and its line feed are one grapheme, so a prefix of 2 holds three
        // characters.
        QTest::newRow("crlf") << QStringLiteral("a\r\nb") << 3 << 2 << QStringLiteral("a\r\n");
        // A cut beyond the end returns the whole text.
        QTest::newRow("past end") << QStringLiteral("ab") << 2 << 9 << QStringLiteral("ab");
        QTest::newRow("empty") << QString() << 0 << 1 << QString();
    }
    void graphemes()
    {
        QFETCH(QString, input);
        QFETCH(int, cutAt);
        QFETCH(int, count);
        QCOMPARE(Text::graphemeCount(input), qsizetype(count));
        QFETCH(QString, prefix);
        QCOMPARE(Text::graphemePrefix(input, cutAt), prefix);
    }

    void lineBreakOpportunities_data()
    {
        QTest::addColumn<QString>("input");
        // Positions are UTF-16 offsets at which a new line may start, and the end of a text that
        // isn't empty is listed too.
        QTest::addColumn<QList<qsizetype>>("opportunities");
        // The two blanks at 2 and 3 stay with the line before them, so the break comes at 4 and
        // not between them. The next is at 7, after the blank at 6, and 8 is the end.
        QTest::newRow("after blanks") << QStringLiteral("ab  cd e") << QList<qsizetype>{4, 7, 8};
        QTest::newRow("after a hyphen") << QStringLiteral("well-known") << QList<qsizetype>{5, 10};
        QTest::newRow("between ideographs") << QStringLiteral("日本語") << QList<qsizetype>{1, 2, 3};
        // Man, joiner and woman take 2 + 1 + 2 = 5 units, and the thumb with its skin tone 2 + 2 =
        // 4, which puts the end at 9. A break within either would split one visible emoji.
        QTest::newRow("not inside an emoji sequence")
            << QStringLiteral("👨‍👩👍🏽") << QList<qsizetype>{5, 9};
        QTest::newRow("one word") << QStringLiteral("abc") << QList<qsizetype>{3};
        QTest::newRow("empty") << QString() << QList<qsizetype>{};
    }
    void lineBreakOpportunities()
    {
        QFETCH(QString, input);
        QTEST(Text::lineBreakOpportunities(input), "opportunities");
    }

    void scalars()
    {
        const QString text = QStringLiteral("a\U0001F600b");
        QCOMPARE(Text::scalarCount(text), qsizetype(3));
        QCOMPARE(Text::scalarPrefix(text, 1), QStringLiteral("a"));
        QCOMPARE(Text::scalarPrefix(text, 2), QStringLiteral("a\U0001F600"));
        QCOMPARE(Text::scalarPrefix(text, 10), text);
        // One byte each for a and b and four for the emoji make 6, though the string has 3 scalars
        // and 4 UTF-16 units.
        QCOMPARE(Text::utf8Length(text), qsizetype(6));
        QCOMPARE(Text::utf8Length(QStringLiteral("\u00e9")), qsizetype(2));
    }

    void caseInsensitive()
    {
        // The two differ both in case and in composition, so folding the case alone wouldn't make
        // them equal. The next check shows that a missing accent still counts as a difference.
        QVERIFY(Text::caseInsensitiveEqual(QStringLiteral("CAF\u00c9"), QStringLiteral("cafe\u0301")));
        QVERIFY(!Text::caseInsensitiveEqual(QStringLiteral("cafe"), QStringLiteral("caf\u00e9")));
        // The key is lower-cased and composed: two code points go in and the single U+00E9 comes
        // out.
        QCOMPARE(Text::caseInsensitiveKey(QStringLiteral("E\u0301")), QStringLiteral("\u00e9"));
    }

    void trimming()
    {
        // The no-break space U+00A0 and the ideographic space U+3000 are trimmed like ASCII
        // blanks, while the space between the letters stays.
        QCOMPARE(Text::trimmed(QStringLiteral(" \t\n a b\u00a0\u3000")), QStringLiteral("a b"));
        QVERIFY(Text::isBlank(QStringLiteral(" \u2028 ")));
        QVERIFY(!Text::isBlank(QStringLiteral(" x ")));
    }
};

// No application object is created here, so the Text functions under test have to work without
// one.
QTEST_APPLESS_MAIN(TestText)
#include "tst_text.moc"
