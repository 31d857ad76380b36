/*
 * Tests the PDF helper from end to end, and the parser of its output on its own. drawFile() opens
 * a PDF and passes the descriptor to PdfDrawing::draw, which runs the helper on a range of pages;
 * parse() skips the process and feeds handwritten bytes to PdfDrawing::parse. The helper path and
 * the limits are settings of the whole process, so a test that changes them must put them back
 * before the next one runs.
 */
#include "support/TestPdf.h"
#include "window/preview/PdfDrawing.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;
using End = PdfDrawing::Drawing::End;
Q_DECLARE_METATYPE(End)

namespace {

// Draws the PDF at `path` with the helper.
PdfDrawing::Drawing drawFile(const QString &path, bool layout, int width, int first, int count)
{
    // O_CLOEXEC closes this descriptor in a program that is started, so draw has to hand the file
    // to the helper on purpose.
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return {};
    auto closing = qScopeGuard([file] { ::close(file); });
    return PdfDrawing::draw(PdfDrawing::helperPath(), file, layout, width, first, count, CancelToken());
}

} // namespace

// The reading helper draws the pages of a PDF, and what it writes is read with care.
class TestPdfDrawing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_pdf = m_dir.filePath(QStringLiteral("three.pdf"));
        writeTestPdf(m_pdf, {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}, 60);
    }

    void layoutAndFirstPage()
    {
        // Asks for the layout and one page: the sizes of all three pages come back, but a single
        // picture.
        const PdfDrawing::Drawing drawing = drawFile(m_pdf, true, 200, 0, 1);
        QCOMPARE(drawing.end, End::drawn);
        QCOMPARE(drawing.pageCount, 3);
        QCOMPARE(drawing.pageSizes.size(), 3);
        // A4 in points.
        QCOMPARE(qRound(drawing.pageSizes.at(2).width()), 595);
        QCOMPARE(qRound(drawing.pageSizes.at(2).height()), 842);
        QCOMPARE(drawing.pages.size(), 1);
        QCOMPARE(drawing.pages.at(0).first, 0);
        QCOMPARE(drawing.pages.at(0).second.width(), 200);
        // 200 * 842 / 595 is 283.03, so the picture must be 283 pixels high.
        QCOMPARE(drawing.pages.at(0).second.height(), qRound(200 * 842 / 595.0));
        QVERIFY(inkOf(drawing.pages.at(0).second) > 0);
    }

    void laterPagesOnly()
    {
        // Pages count from 0. Five are asked for from page 1 on, but two are left, so 1 and 2 come
        // back; without the layout the sizes stay empty.
        const PdfDrawing::Drawing drawing = drawFile(m_pdf, false, 100, 1, 5);
        QCOMPARE(drawing.end, End::drawn);
        QCOMPARE(drawing.pageCount, 3);
        QVERIFY(drawing.pageSizes.isEmpty());
        QCOMPARE(drawing.pages.size(), 2);
        QCOMPARE(drawing.pages.at(0).first, 1);
        QCOMPARE(drawing.pages.at(1).first, 2);
    }

    void unreadableAndCostly()
    {
        const QString junk = m_dir.filePath(QStringLiteral("junk.pdf"));
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.7\nnot a document\n");
        file.close();
        QCOMPARE(drawFile(junk, true, 100, 0, 1).end, End::unreadable);
        // A PDF locked with a password is told apart from a damaged one.
        const QString locked = m_dir.filePath(QStringLiteral("locked.pdf"));
        writeLockedPdf(locked, "secret");
        QCOMPARE(drawFile(locked, true, 100, 0, 1).end, End::locked);
        QCOMPARE(drawFile(locked, false, 100, 0, 1).end, End::locked);
        // And so is a helper that is not there.
        PdfDrawing::setHelperPath(m_dir.filePath(QStringLiteral("no-such-helper")));
        // Kept in a variable so the path is reset before the comparison: a failed QCOMPARE returns
        // at once and would leave the wrong path to later tests.
        const End withoutHelper = drawFile(m_pdf, true, 100, 0, 1).end;
        PdfDrawing::setHelperPath(std::nullopt);
        QCOMPARE(withoutHelper, End::noHelper);

        const QString costly = m_dir.filePath(QStringLiteral("costly.pdf"));
        writeHeavyPdf(costly, 1'000'000);
        ReaderLimits limits = PdfDrawing::limits();
        // Cuts the time to one second, which the heavy PDF is meant to exceed, and keeps the other
        // limits.
        limits.time = 1s;
        PdfDrawing::setLimits(limits);
        auto restore = qScopeGuard([] { PdfDrawing::setLimits(std::nullopt); });
        QCOMPARE(drawFile(costly, true, 100, 0, 1).end, End::overLimit);
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("layout");
        QTest::addColumn<End>("end");
        QTest::addColumn<int>("pages"); // drawn
        // Two pixels by one at four bytes each, the picture that the header "page 0 2 1"
        // announces.
        const QByteArray pixels(8, '\xff');
        QTest::newRow("nothing") << QByteArray() << false << End::unreadable << 0;
        QTest::newRow("no count") << QByteArray("pages x\n") << false << End::unreadable << 0;
        QTest::newRow("layout cut off") << QByteArray("pages 2\nsize 1 1\n") << true << End::unreadable << 0;
        QTest::newRow("size not a number") << QByteArray("pages 1\nsize nan 3\n") << true << End::unreadable << 0;
        QTest::newRow("negative size") << QByteArray("pages 1\nsize -1 3\n") << true << End::unreadable << 0;
        QTest::newRow("a page") << "pages 1\npage 0 2 1\n" + pixels << false << End::drawn << 1;
        // Five of eight bytes: the unfinished picture is dropped but the drawing still counts,
        // unlike a layout cut off.
        QTest::newRow("a page cut off") << "pages 1\npage 0 2 1\n" + pixels.left(5) << false << End::drawn << 0;
        // A size of 0 by 0 still yields an entry, with no pixels following.
        QTest::newRow("a page that could not be drawn") << QByteArray("pages 1\npage 0 0 0\n") << false << End::drawn << 1;
        QTest::newRow("page beyond the count") << "pages 1\npage 1 2 1\n" + pixels << false << End::unreadable << 0;
        // 25 million pixels are refused on the header alone; taken for a page cut off, this would
        // end as drawn.
        QTest::newRow("too many pixels") << QByteArray("pages 1\npage 0 5000 5000\n") << false << End::unreadable << 0;
        QTest::newRow("stray text") << "pages 1\npage 0 2 1\n" + pixels + "hello\n" << false << End::unreadable << 0;
    }

    void parse()
    {
        QFETCH(QByteArray, output);
        QFETCH(bool, layout);
        const PdfDrawing::Drawing drawing = PdfDrawing::parse(output, layout);
        QTEST(drawing.end, "end");
        QTEST(int(drawing.pages.size()), "pages");
    }

private:
    QTemporaryDir m_dir;
    QString m_pdf;
};

QTEST_MAIN(TestPdfDrawing)
#include "tst_pdfdrawing.moc"
