#include "platform/LegacyTextDecoding.h"
#include "support/LegacyTexts.h"

#include <QTest>

using namespace LegacyTexts;

// A text in an older encoding shows in its own letters when the encoding can be told, and
// is none otherwise: never letters the bytes do not hold.
class TestLegacyTextDecoding : public QObject
{
    Q_OBJECT

private slots:
    void textIsToldOrNone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<QString>("text"); // null: none

        const auto told = [](const char *name, const char *encoding, const QString &text) {
            QTest::newRow(name) << encoded(encoding, text) << false << text;
        };
        told("Russian in Windows-1251", "windows-1251", russian);
        told("Russian in KOI8-R", "KOI8-R", russian);
        told("Russian in ISO-8859-5", "ISO-8859-5", russian);
        told("a Russian line in KOI8-R", "KOI8-R", russianLine);
        told("Ukrainian in KOI8-U", "KOI8-U", ukrainian);
        told("Greek in ISO-8859-7", "ISO-8859-7", greek);
        // Its "Ά" is where ISO-8859-7 has a quote, and it holds no byte that tells them apart.
        told("Greek in Windows-1253", "windows-1253", greek);
        told("Chinese in Big5", "Big5", traditionalChinese);
        told("Chinese in GBK", "GBK", simplifiedChinese);
        told("Korean in EUC-KR", "EUC-KR", korean);
        told("Japanese in Shift_JIS", "Shift_JIS", japanese);
        told("Japanese in EUC-JP", "EUC-JP", japanese);
        told("French in Latin-1", "ISO-8859-1", french);
        told("a Latin-1 line with one accent", "ISO-8859-1", QStringLiteral(u"Voilà: %PDF-1.7\n"));
        told("Windows-1252 quotes", "windows-1252", QStringLiteral(u"“Olé!” – it’s € 5\r\n"));
        told("German in Windows-1252", "windows-1252", QStringLiteral(u"Grüße aus Köln – „schön“ war’s\n"));
        told("Polish in Windows-1250", "windows-1250", polish);
        told("Polish in ISO-8859-2", "ISO-8859-2", polish);
        told("Turkish in Windows-1254", "windows-1254", turkish);

        // The start of a longer file: the character the limit cut is dropped.
        const QByteArray chinese = encoded("GBK", simplifiedChinese);
        const QByteArray cut = chinese.left(chinese.indexOf(encoded("GBK", QStringLiteral(u"城"))) + 1);
        const QString kept = simplifiedChinese.left(simplifiedChinese.indexOf(u'城'));
        QTest::newRow("Chinese cut inside a character") << cut << true << kept;
        QTest::newRow("Chinese ending inside a character") << cut << false << QString();

        const auto none = [](const char *name, const QByteArray &bytes) {
            QTest::newRow(name) << bytes << false << QString();
        };
        // Chinese, Korean or Japanese? Too few characters to tell.
        none("a short Chinese line", encoded("GBK", chineseLine));
        // The detector is sure that it is English in Latin-1.
        none("a short Chinese line in Big5", encoded("Big5", QStringLiteral(u"你好，世界！")));
        none("Chinese in UTF-16LE without its mark", encoded("UTF-16LE", withoutNulInUtf16(simplifiedChinese)));
        none("Korean in UTF-16BE without its mark", encoded("UTF-16BE", withoutNulInUtf16(korean)));
        none("katakana in UTF-16LE without its mark", encoded("UTF-16LE", katakana));
        none("katakana in UTF-16BE without its mark", encoded("UTF-16BE", katakana));
        none("Arabic in Windows-1256", encoded("windows-1256", arabic));
        none("a byte that Greek leaves undefined", encoded("ISO-8859-7", greek) + "\xD2");
        none("data without NUL", dataWithoutNul(4096, 7));
        // A picture's signature and compressed rows.
        QByteArray rows;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x)
                rows += char(x * 4) + QByteArray(1, char(y * 4)) + char((x * y) % 256);
        }
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n") + qCompress(rows);
        none("a PNG without its NULs", QByteArray(png).replace('\0', QByteArray()));
        none("a NUL", encoded("windows-1251", russian) + '\0');
    }
    void textIsToldOrNone()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, truncated);
        QFETCH(QString, text);
        // Text without NUL, as what reaches the reading: a NUL makes it none at once.
        QCOMPARE(bytes.contains('\0'), QByteArrayView(QTest::currentDataTag()) == "a NUL");
        const std::optional<QString> read = LegacyTextDecoding::text(bytes, truncated);
        if (text.isNull() && read)
            QFAIL(qPrintable(QStringLiteral("read as: ") + read->left(80)));
        QCOMPARE(read, text.isNull() ? std::nullopt : std::optional(text));
    }
};

QTEST_APPLESS_MAIN(TestLegacyTextDecoding)
#include "tst_legacytextdecoding.moc"
