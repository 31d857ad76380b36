#include "window/preview/TextPreviewLines.h"

#include <QTest>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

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
        QTest::newRow("one character longer than a line stays whole")
            << "e" + QString(14, QChar(0x0301)) + "abc" << "e" + QString(14, QChar(0x0301)) + '\n' + "abc";
        QTest::newRow("a long character before a line feed")
            << "e" + QString(14, QChar(0x0301)) + "\nabc" << "e" + QString(14, QChar(0x0301)) + "\nabc";
        QTest::newRow("only the long line is broken") << "ab\n" + a.repeated(12) + "\ncd"
                                                      << "ab\n" + a.repeated(10) + "\naa\ncd";
    }

    void withLongLinesBroken()
    {
        QFETCH(QString, text);
        QTEST(TextPreviewLines::withLongLinesBroken(text, 10), "shown");
    }

    // Whatever the mix and the limit, the breaks fall between characters as the user sees
    // them, and taking them out gives the text back.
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
    }

    void breaksOnlyBetweenCharacters()
    {
        QFETCH(QString, text);
        const QList<qsizetype> starts = characterStarts(text);
        QVERIFY(!starts.isEmpty());
        for (const qsizetype limit : std::initializer_list<qsizetype>{2, 3, 5, 7, 10, 11, 16, 37, 100, TextPreviewLines::defaultMaxLine}) {
            const QString shown = TextPreviewLines::withLongLinesBroken(text, limit);
            QVERIFY(!shown.contains(QChar::ReplacementCharacter));
            // Walk the text and what is shown side by side: a line feed shown that the text
            // does not have there is a break put in.
            QString joined;
            qsizetype at = 0;
            qsizetype pieceStart = 0;
            qsizetype breaks = 0;
            for (const QChar c : shown) {
                if (at < text.size() && c == text.at(at)) {
                    joined.append(c);
                    ++at;
                    if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                        pieceStart = at;
                    continue;
                }
                QCOMPARE(c, QChar(u'\n'));
                const QString where = QStringLiteral(" at %1, limit %2").arg(at).arg(limit);
                QVERIFY2(at > pieceStart, qPrintable("an empty piece" + where));
                QVERIFY2(starts.contains(at), qPrintable("a break inside a character" + where));
                QVERIFY2(!continuesCharacter(text, at), qPrintable("a piece starts with a mark" + where));
                pieceStart = at;
                ++breaks;
            }
            QCOMPARE(joined, text);
            if (limit == TextPreviewLines::defaultMaxLine && text.size() > limit)
                QVERIFY(breaks > 0 || text.contains(u'\n'));
        }
    }
};

QTEST_APPLESS_MAIN(TestTextPreviewLines)
#include "tst_textpreviewlines.moc"
