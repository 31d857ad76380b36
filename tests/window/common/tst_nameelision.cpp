#include "window/common/NameElision.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QTest>
#include <QTextBoundaryFinder>

namespace {

constexpr QChar ellipsis(0x2026);

bool isPlaceToCut(const QString &name, qsizetype at)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    finder.setPosition(at);
    return finder.isAtBoundary();
}

} // namespace

// Names cut to every width from nothing to their whole width keep what tells them from
// their neighbours: the extension with the digits before it whenever that fits, then as
// much of the end as fits, with no more than a third of the room for the start; a cut
// never splits what the user sees as one character, and the text never overflows.
class TestNameElision : public QObject
{
    Q_OBJECT

private slots:
    void everyWidth_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keptEnd");
        QTest::newRow("camera") << "IMG_20261217_142233.jpg" << "142233.jpg";
        QTest::newRow("renamed photo") << "2026-12-17 Christmas at the lake_142233.jpg" << "142233.jpg";
        QTest::newRow("scanner copy") << "Scanned Document (12).pdf" << " (12).pdf";
        QTest::newRow("page number") << "Receipts for the tax return page 03.pdf" << " 03.pdf";
        QTest::newRow("no digits") << "Quarterly report final version.docx" << ".docx";
        QTest::newRow("folder with a year") << "Holidays by the sea 2024" << " 2024";
        QTest::newRow("dots in the name") << "Minutes 3.5 draft final" << "";
        QTest::newRow("emoji and accents") << "Famille \U0001F468\u200D\U0001F469\u200D\U0001F467 Cafe\u0301 2024 001.heic"
                                           << " 001.heic";
    }

    void everyWidth()
    {
        QFETCH(QString, name);
        QFETCH(QString, keptEnd);
        const QFontMetricsF metrics(QApplication::font());
        const qreal whole = metrics.horizontalAdvance(name);
        const qreal kept = keptEndWidth(name, metrics);
        QCOMPARE(kept, metrics.horizontalAdvance(ellipsis + keptEnd));
        for (int width = 0; width <= int(whole) + 2; ++width) {
            const QString shown = elideName(name, metrics, width);
            const QString at = QStringLiteral("%1 px: %2").arg(width).arg(shown);
            if (width >= whole) {
                QCOMPARE(shown, name);
                continue;
            }
            if (width < metrics.horizontalAdvance(ellipsis)) {
                QCOMPARE(shown, QString());
                continue;
            }
            QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(at));
            QCOMPARE(shown.count(ellipsis), 1);
            const QString head = shown.left(shown.indexOf(ellipsis));
            const QString tail = shown.mid(shown.indexOf(ellipsis) + 1);
            QVERIFY2(name.startsWith(head) && name.endsWith(tail), qPrintable(at));
            QVERIFY2(isPlaceToCut(name, head.size()) && isPlaceToCut(name, name.size() - tail.size()), qPrintable(at));
            if (width >= kept)
                QVERIFY2(tail.endsWith(keptEnd), qPrintable(at));
            else
                QVERIFY2(head.isEmpty(), qPrintable(at));
            QVERIFY2(metrics.horizontalAdvance(head) <= width / 3.0, qPrintable(at));
            // What the ellipsis stands for could not have been shown: one more character
            // of the end does not fit.
            const QString longer = head + ellipsis + name.right(tail.size() + 1);
            QVERIFY2(tail.size() == name.size() - head.size() || metrics.horizontalAdvance(longer) > width ||
                         !isPlaceToCut(name, name.size() - tail.size() - 1),
                     qPrintable(at));
        }
    }

    // The names of a camera's photos, cut to the room a narrow column gives them, still
    // differ; cut in the middle they would all read alike.
    void neighboursStayApart()
    {
        const QFontMetricsF metrics(QApplication::font());
        const QStringList names = {"IMG_20261217_142233.jpg", "IMG_20261217_142243.jpg", "IMG_20261217_142303.jpg"};
        const qreal width = metrics.horizontalAdvance(QStringLiteral("IMG_2\u2026233.jpg"));
        QCOMPARE(metrics.elidedText(names[0], Qt::ElideMiddle, width), metrics.elidedText(names[2], Qt::ElideMiddle, width));
        QStringList shown;
        for (const QString &name : names)
            shown.append(elideName(name, metrics, width));
        QCOMPARE(QSet<QString>(shown.begin(), shown.end()).size(), names.size());
    }
};

QTEST_MAIN(TestNameElision)
#include "tst_nameelision.moc"
