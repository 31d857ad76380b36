#include "support/LongCharacters.h"
#include "window/preview/TextPreviewLines.h"

#include <QTest>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace {

// The starts of the characters as the user sees them, by ICU's own reckoning.
QList<qsizetype> characterStarts(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return {};
    characters->setText(icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size())));
    QList<qsizetype> starts;
    for (int32_t at = characters->first(); at != icu::BreakIterator::DONE; at = characters->next())
        starts.append(at);
    return starts;
}

// A character that only ever continues the one before it.
bool continuesCharacter(const QString &text, qsizetype at)
{
    const char32_t c = QStringView(text).sliced(at).toUcs4().value(0);
    const QChar::Category category = QChar::category(c);
    return QChar::isLowSurrogate(text.at(at).unicode()) || category == QChar::Mark_NonSpacing
           || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing || c == 0x200D
           || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF);
}

} // namespace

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
        QTest::newRow("after a hyphen near the limit") << "aaaaaaaa-bbbbbbbbb" << "aaaaaaaa-\nbbbbbbbbb";
        QTest::newRow("not before an accent that follows a blank")
            << QStringLiteral("aaaaaaaa \u0301bbbbbbbb") << QStringLiteral("aaaaaaaa \u0301\nbbbbbbbb");
        QTest::newRow("a pair of UTF-16 stays whole") << a.repeated(9) + QStringLiteral("\U0001F600") + a.repeated(5)
                                                      << a.repeated(9) + '\n' + QStringLiteral("\U0001F600") + a.repeated(5);
        QTest::newRow("an accent stays with its letter") << a.repeated(9) + QStringLiteral("e\u0301") + "aaa"
                                                         << a.repeated(9) + '\n' + QStringLiteral("e\u0301") + "aaa";
        QTest::newRow("carriage returns end lines") << a.repeated(8) + '\r' + a.repeated(8) << a.repeated(8) + '\r' + a.repeated(8);
        QTest::newRow("line separators end lines") << a.repeated(8) + QChar::LineSeparator + a.repeated(8)
                                                   << a.repeated(8) + QChar::LineSeparator + a.repeated(8);
        // A line holds at most a quarter of the limit (here 2) in code points that continue
        // a character; a character with more is broken inside, its start where it was.
        const QString mark = QStringLiteral("\u0301");
        const QString marks = mark.repeated(2);
        QTest::newRow("accented letters, two marks a line") << ("a" + mark).repeated(6)
                                                            << "a\u0301a\u0301\na\u0301a\u0301\na\u0301a\u0301";
        QTest::newRow("one character longer than a line")
            << "e" + mark.repeated(14) + "abc" << "e" + marks + ("\n" + marks).repeated(6) + "abc";
        QTest::newRow("a long character before a line feed")
            << "e" + mark.repeated(14) + "\nabc" << "e" + marks + ("\n" + marks).repeated(6) + "\nabc";
        QTest::newRow("a long character after text opens a line")
            << "abce" + mark.repeated(14) << "abc\ne" + marks + ("\n" + marks).repeated(6);
        const QString pairMark = QStringLiteral("\U0001D167");
        QTest::newRow("marks outside the basic plane break between code points")
            << "e" + pairMark.repeated(6) << "e" + pairMark.repeated(2) + ("\n" + pairMark.repeated(2)).repeated(2);
        QTest::newRow("only the long line is broken") << "ab\n" + a.repeated(12) + "\ncd"
                                                      << "ab\n" + a.repeated(10) + "\naa\ncd";
    }

    void withLongLinesBroken()
    {
        QFETCH(QString, text);
        QTEST(TextPreviewLines::withLongLinesBroken(text, 10), "shown");
    }

    // Whatever the mix and the limit, no line holds more code units than the limit or more
    // code points that continue a character than a quarter of it, taking the breaks out
    // gives the text back, and the breaks fall between characters as the user sees them:
    // only a character longer than a line holds is broken inside, where its piece is full,
    // never inside a UTF-16 pair.
    void breaksOnlyBetweenCharacters_data()
    {
        QTest::addColumn<QString>("text");
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
        const QString conjunct = QStringLiteral("\u0915\u094D\u0937"); // क्ष
        const QString heart = QStringLiteral("\u2764\uFE0F");
        const QString flags = QStringLiteral("\U0001F1E9\U0001F1EA\U0001F1EF\U0001F1F5\U0001F1FA\U0001F1E6");
        const QString thumbs = QStringLiteral("\U0001F44D\U0001F3FD\U0001F44B\U0001F3FF");
        const QString accent = QStringLiteral("e\u0301");
        const QString cjk = QStringLiteral("\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3002");
        QTest::newRow("families and conjuncts") << (family + conjunct).repeated(400);
        QTest::newRow("families") << family.repeated(500);
        QTest::newRow("conjuncts") << conjunct.repeated(1000);
        QTest::newRow("hearts with variation selector") << heart.repeated(1000);
        QTest::newRow("flags") << flags.repeated(300);
        QTest::newRow("skin tones") << thumbs.repeated(300);
        QTest::newRow("accents as marks") << accent.repeated(1000);
        QTest::newRow("CJK") << cjk.repeated(400);
        QTest::newRow("ASCII") << QStringLiteral("0123456789abcdef").repeated(300);
        QString mix;
        const QStringList parts{family, conjunct, heart, flags, thumbs, accent, cjk, QStringLiteral("plain"), family + accent};
        for (int i = 0; mix.size() < 5000; ++i)
            mix += parts.at(i * 7 % parts.size()) + (i % 13 == 12 ? QStringLiteral(" ") : QString());
        QTest::newRow("a mix with a blank now and then") << mix;
        QTest::newRow("the mix over several lines") << mix.left(1500) + '\n' + mix.mid(1500, 900) + "\r\n" + mix.mid(2400);

        // Characters longer than any line: a letter under thousands of marks, in several
        // scripts; endless chains of joined emoji; marks and selectors outside the basic
        // plane, two UTF-16 units each.
        QTest::newRow("Hebrew letter under points") << letterUnderMarks(0x05D0, 0x05B0, 13, 3000);
        QTest::newRow("Latin letter under accents") << "Z" + letterUnderMarks(0x0061, 0x0300, 0x70, 2500) + " end";
        QTest::newRow("Arabic letter under harakat") << letterUnderMarks(0x0628, 0x064B, 8, 2200) + QStringLiteral("\u0628\u0629");
        QTest::newRow("Devanagari letter under signs") << QStringLiteral("\u0915") + letterUnderMarks(0x0915, 0x0941, 4, 2100);
        QTest::newRow("Thai letter under vowel marks") << letterUnderMarks(0x0E01, 0x0E48, 4, 2400);
        QTest::newRow("musical marks outside the basic plane") << letterUnderMarks(0x0061, 0x1D167, 3, 1500);
        QTest::newRow("variation selectors outside the basic plane") << letterUnderMarks(0x8FBA, 0xE0100, 16, 1500);
        QTest::newRow("a chain of joined emoji")
            << QStringLiteral("\U0001F468") + QStringLiteral("\u200D\U0001F469").repeated(800) + QStringLiteral(" ok");
        QTest::newRow("Hangul leading consonants") << QString(2600, QChar(0x1100)) + QStringLiteral("\u1161");
        QTest::newRow("marks over several lines")
            << letterUnderMarks(0x05D0, 0x05B0, 13, 1500) + '\n' + letterUnderMarks(0x0061, 0x0300, 0x70, 1200) + "\r\n"
                   + letterUnderMarks(0x0628, 0x064B, 8, 1800);
    }

    void breaksOnlyBetweenCharacters()
    {
        QFETCH(QString, text);
        const QList<qsizetype> starts = characterStarts(text);
        QVERIFY(!starts.isEmpty());
        const auto isStart = [&starts](qsizetype at) { return std::binary_search(starts.cbegin(), starts.cend(), at); };
        // A code point that continues the character before it.
        const auto piles = [&](qsizetype at) { return !text.at(at).isLowSurrogate() && !isStart(at); };
        for (const qsizetype limit : std::initializer_list<qsizetype>{2, 3, 5, 7, 10, 11, 16, 37, 100, TextPreviewLines::defaultMaxLine}) {
            const qsizetype maxPiled = std::max<qsizetype>(limit / 4, 1);
            const QString shown = TextPreviewLines::withLongLinesBroken(text, limit);
            QVERIFY(!shown.contains(QChar::ReplacementCharacter));
            // Walk the text and what is shown side by side: a line feed shown that the text
            // does not have there is a break put in.
            QString joined;
            qsizetype at = 0;
            qsizetype pieceStart = 0;
            qsizetype piled = 0;
            qsizetype breaks = 0;
            for (const QChar c : shown) {
                if (at < text.size() && c == text.at(at)) {
                    joined.append(c);
                    piled += piles(at);
                    ++at;
                    if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
                        pieceStart = at;
                        piled = 0;
                    }
                    QVERIFY2(at - pieceStart <= limit && piled <= maxPiled,
                             qPrintable(QStringLiteral("a line over the limit %1 at %2").arg(limit).arg(at)));
                    continue;
                }
                QCOMPARE(c, QChar(u'\n'));
                const QString where = QStringLiteral(" at %1, limit %2").arg(at).arg(limit);
                QVERIFY2(at > pieceStart, qPrintable("an empty piece" + where));
                QVERIFY2(!text.at(at).isLowSurrogate(), qPrintable("a break inside a UTF-16 pair" + where));
                const auto next = std::upper_bound(starts.cbegin(), starts.cend(), at);
                if (*(next - 1) != at) {
                    // Inside a character: one that the piece holds nothing else of, and
                    // that goes on past what the piece can take.
                    QVERIFY2(pieceStart >= *(next - 1), qPrintable("a break inside a character after others" + where));
                    const bool fullOfUnits = at - pieceStart == limit
                                             || (at - pieceStart == limit - 1 && text.at(at).isHighSurrogate());
                    QVERIFY2(fullOfUnits || (piled == maxPiled && piles(at)),
                             qPrintable("a character broken before its piece is full" + where));
                } else {
                    QVERIFY2(!continuesCharacter(text, at), qPrintable("a piece starts with a mark" + where));
                }
                pieceStart = at;
                piled = 0;
                ++breaks;
            }
            QCOMPARE(joined, text);
            if (limit == TextPreviewLines::defaultMaxLine && text.size() > limit)
                QVERIFY(breaks > 0 || text.contains(u'\n'));
        }
    }

    // Here a text of more than three lines is gathered, a paragraph closed at four code
    // units or before a line that would take it past ten.
    void withShortLinesGathered_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString ls(QChar::LineSeparator);
        QTest::newRow("few lines stay") << "a\nb\r\nc" << "a\nb\r\nc";
        QTest::newRow("empty lines") << QString(9, u'\n') << ls.repeated(4) + '\n' + ls.repeated(4);
        QTest::newRow("one-letter lines") << "a\nb\nc\nd\ne\nf"
                                          << "a" + ls + "b" + ls + "c\nd" + ls + "e" + ls + "f";
        QTest::newRow("every kind of line end")
            << QStringLiteral("a\r\nb\rc\u2029d\u2028e") << "a" + ls + "b" + ls + "c\nd" + ls + "e";
        QTest::newRow("never past the limit") << "abc\ndefghij\nk\nl" << "abc\ndefghij\nk" + ls + "l";
        QTest::newRow("a line longer than the limit alone") << "a\nbbbbbbbbbbbb\nc\nd"
                                                           << "a\nbbbbbbbbbbbb\nc" + ls + "d";
        QTest::newRow("a trailing line feed") << "a\nb\nc\n" << "a" + ls + "b" + ls + "c\n";
    }

    void withShortLinesGathered()
    {
        QFETCH(QString, text);
        QTEST(TextPreviewLines::withShortLinesGathered(text, 10, 3, 4), "shown");
    }

    // The 256 KB a preview shows, in lines of every length, makes few paragraphs, none longer
    // than a line may be, and every line is still there, in order.
    void fewParagraphsOfBoundedLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("262,144 empty lines") << QString(262'144, u'\n');
        QTest::newRow("131,072 one-letter lines") << QStringLiteral("a\n").repeated(131'072);
        QTest::newRow("87,381 empty lines ended by CRLF and separators")
            << QStringLiteral("\r\n\u2028\u2029").repeated(87'381 / 3);
        QString mixed;
        quint32 value = 12345;
        while (mixed.size() < 262'144) {
            value = value * 1664525u + 1013904223u;
            // Mostly short lines, now and then one longer than a line may be.
            const qsizetype length = value % 97 == 0 ? 2500 : (value >> 8) % 40;
            mixed += QString(length, QChar(u'a' + int(value % 26))) + (value % 5 == 0 ? "\r\n" : "\n");
        }
        QTest::newRow("short and long lines") << mixed;
        QTest::newRow("notes of 5,000 lines")
            << QStringLiteral("Line of ordinary notes, nothing odd in it at all.\n").repeated(5000);
    }

    void fewParagraphsOfBoundedLength()
    {
        QFETCH(QString, text);
        const QString broken = TextPreviewLines::withLongLinesBroken(text);
        const QString shown = TextPreviewLines::withShortLinesGathered(broken);
        const QStringList paragraphs = shown.split(u'\n');
        QVERIFY2(paragraphs.size() <= 8200, qPrintable(QString::number(paragraphs.size())));
        for (const QString &paragraph : paragraphs)
            QVERIFY2(paragraph.size() <= TextPreviewLines::defaultMaxLine, qPrintable(QString::number(paragraph.size())));
        // Every line end of the text is one line end shown, of either kind.
        const auto lines = [](QString of) {
            return of.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                .replace(u'\r', u'\n')
                .replace(QChar::LineSeparator, u'\n')
                .replace(QChar::ParagraphSeparator, u'\n');
        };
        QCOMPARE(lines(shown), lines(broken));
    }

    // A selection of the view copies the text that its positions stand for: the text's own
    // line ends, none of the breaks put in. Here lines are broken at ten code units and a
    // text of more than three lines is gathered, as above; `end` is the view's last
    // position, a carriage return and a line feed together being one.
    void originsOf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qsizetype>("end");
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<qsizetype>("to");
        QTest::addColumn<QString>("copied");
        const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxy");
        const QString brokenLetters = QStringLiteral("abcdefghij\nklmnopqrst\nuvwxy");
        const QString ls(QChar::LineSeparator);
        QTest::newRow("within a line") << "abc def" << "abc def" << qsizetype(7) << qsizetype(1) << qsizetype(5)
                                       << "bc d";
        QTest::newRow("across a break") << letters << brokenLetters << qsizetype(27) << qsizetype(8) << qsizetype(13)
                                        << "ijkl";
        QTest::newRow("a break alone") << letters << brokenLetters << qsizetype(27) << qsizetype(10) << qsizetype(11)
                                       << "";
        QTest::newRow("from a break to the next") << letters << brokenLetters << qsizetype(27) << qsizetype(10)
                                                  << qsizetype(22) << "klmnopqrst";
        QTest::newRow("a broken line whole") << letters << brokenLetters << qsizetype(27) << qsizetype(0)
                                             << qsizetype(27) << letters;
        QTest::newRow("a UTF-16 pair after a break")
            << QString(9, u'a') + QStringLiteral("\U0001F600aaaaa")
            << QString(9, u'a') + QStringLiteral("\n\U0001F600aaaaa")
            << qsizetype(17) << qsizetype(8) << qsizetype(12) << QStringLiteral("a\U0001F600");
        QTest::newRow("a carriage return and a line feed") << "ab\r\ncd" << "ab\r\ncd" << qsizetype(5) << qsizetype(1)
                                                           << qsizetype(4) << "b\r\nc";
        QTest::newRow("a line end alone") << "ab\r\ncd" << "ab\r\ncd" << qsizetype(5) << qsizetype(2) << qsizetype(3)
                                          << "\r\n";
        QTest::newRow("a lone carriage return") << "ab\rcd" << "ab\rcd" << qsizetype(5) << qsizetype(1) << qsizetype(4)
                                                << "b\rc";
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("ab\u2028cd\u2029ef") << QStringLiteral("ab\u2028cd\u2029ef") << qsizetype(8)
            << qsizetype(1) << qsizetype(7) << QStringLiteral("b\u2028cd\u2029e");
        QTest::newRow("gathered lines, every kind of line end")
            << QStringLiteral("a\r\nb\rc\u2029d\u2028e") << "a" + ls + "b" + ls + "c\nd" + ls + "e" << qsizetype(9)
            << qsizetype(1) << qsizetype(5) << "\r\nb\rc";
        QTest::newRow("gathered lines whole")
            << QStringLiteral("a\r\nb\rc\u2029d\u2028e") << "a" + ls + "b" + ls + "c\nd" + ls + "e" << qsizetype(9)
            << qsizetype(0) << qsizetype(9) << QStringLiteral("a\r\nb\rc\u2029d\u2028e");
        QTest::newRow("a broken line among gathered ones")
            << "a\nb\n" + letters + "\r\nc" << "a" + ls + "b\n" + brokenLetters + "\nc" << qsizetype(33)
            << qsizetype(12) << qsizetype(33) << "ijklmnopqrstuvwxy\r\nc";
    }

    void originsOf()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, from);
        QFETCH(qsizetype, to);
        const QString shown =
            TextPreviewLines::withShortLinesGathered(TextPreviewLines::withLongLinesBroken(text, 10), 10, 3, 4);
        QTEST(shown, "shown");
        const TextPreviewOrigins origins = TextPreviewLines::originsOf(text, shown);
        QTEST(origins.end, "end");
        QCOMPARE(TextPreviewLines::originOf(origins, 0), 0);
        QCOMPARE(TextPreviewLines::originOf(origins, origins.end), text.size());
        const qsizetype start = TextPreviewLines::originOf(origins, from);
        QTEST(text.sliced(start, TextPreviewLines::originOf(origins, to) - start), "copied");
    }

    // A view that shows something else than the text made for the screen has no origins in
    // it: its own selection is copied.
    void noOriginsInAnotherText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("another letter") << "abc" << "abd";
        QTest::newRow("a letter more") << "abc" << "abcd";
        QTest::newRow("a letter less") << "abc" << "ab";
        QTest::newRow("a line end for a letter") << "abc" << "a\rc";
        QTest::newRow("a letter for a line end") << "a\nc" << "abc";
        QTest::newRow("two line ends for one") << "a\nc" << "a\r\nc";
    }

    void noOriginsInAnotherText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(TextPreviewLines::originsOf(text, shown).end, -1);
    }
};

QTEST_APPLESS_MAIN(TestTextPreviewLines)
#include "tst_textpreviewlines.moc"
