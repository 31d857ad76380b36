#include "window/preview/PdfPagesView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace {

// An A4 page, in points.
const QSizeF a4(595, 842);

// The height of `pages` A4 pages laid out in a viewport `width` wide.
double heightOf(int pages, int width)
{
    const int margin = PdfPagesView::margin;
    return margin + pages * ((width - 2 * margin) * a4.height() / a4.width() + margin);
}

// What is on top at `point` of the view's window.
QWidget *onTop(PdfPagesView &view, QPointF point)
{
    return view.window()->childAt(view.viewport()->mapTo(view.window(), point.toPoint()));
}

} // namespace

class TestPdfPagesView : public QObject
{
    Q_OBJECT

private slots:
    // The pages' heights follow the width and the scroll bar takes width: around the
    // height where a page stops fitting, the layout settles at once and then rests, and
    // the whole page can be seen, never under the bar.
    void layoutSettlesAroundTheBar_data()
    {
        QTest::addColumn<int>("width");
        // The view's height, from the height of the pages at the whole width (full) or
        // beside the scroll bar (beside), plus an offset.
        QTest::addColumn<bool>("besideBar");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("scrolls");
        for (const int width : {300, 457, 1020}) {
            const QByteArray w = QByteArray::number(width);
            QTest::newRow(w + " room to spare") << width << false << 40 << false;
            QTest::newRow(w + " just fits") << width << false << 0 << false;
            QTest::newRow(w + " a pixel short") << width << false << -1 << false;
            QTest::newRow(w + " fits beside the bar") << width << true << 0 << false;
            QTest::newRow(w + " a pixel short beside the bar") << width << true << -1 << true;
            QTest::newRow(w + " far too high") << width << true << -200 << true;
        }
    }

    void layoutSettlesAroundTheBar()
    {
        QFETCH(int, width);
        QFETCH(bool, besideBar);
        QFETCH(int, offset);
        QFETCH(bool, scrolls);
        PdfPagesView view;
        view.resize(width, 2000);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setDocument(nullptr, {a4}, {}, 0);
        const int frame = view.width() - view.contentsRect().width();
        const int room = view.contentsRect().width() - (besideBar ? view.verticalScrollBar()->sizeHint().width() : 0);
        const int height = int(std::ceil(heightOf(1, room))) + offset + frame;

        for (const int startHeight : {2000, 100}) {
            view.resize(width, startHeight);
            QApplication::processEvents();
            const int before = view.layoutPasses();
            view.resize(width, height);
            QApplication::processEvents();
            QVERIFY2(view.layoutPasses() - before <= 2, qPrintable(QString::number(view.layoutPasses() - before)));
            const int settled = view.layoutPasses();
            QTest::qWait(200);
            QCOMPARE(view.layoutPasses(), settled);

            // The bar, where one is needed, is what the pointer meets at the right edge.
            const QPoint edge(view.width() - frame / 2 - 3, view.height() / 2);
            QCOMPARE(view.childAt(edge) == view.verticalScrollBar(), scrolls);
            // The whole page is reachable, on top, and not under the bar.
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
            const QRectF page = view.pageRect(0);
            QVERIFY2(page.bottom() <= view.viewport()->height() && page.right() <= view.viewport()->width(),
                     qPrintable(QStringLiteral("page %1,%2 %3x%4 in %5x%6")
                                    .arg(page.x())
                                    .arg(page.y())
                                    .arg(page.width())
                                    .arg(page.height())
                                    .arg(view.viewport()->width())
                                    .arg(view.viewport()->height())));
            QCOMPARE(onTop(view, page.bottomRight() - QPointF(1, 1)), view.viewport());
            // As wide as the room allows: the whole width, or beside the bar when it does
            // not fit there.
            const bool narrow = besideBar || offset < 0;
            const int expected = view.contentsRect().width() - (narrow ? view.verticalScrollBar()->sizeHint().width() : 0);
            QCOMPARE(page.width(), double(expected - 2 * PdfPagesView::margin));
        }
    }

    // Home and End go to the start and the end of the document; Page Down and Up still
    // step a screen.
    void homeAndEnd()
    {
        PdfPagesView view;
        view.resize(300, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.setDocument(nullptr, QList<QSizeF>(5, a4), {}, 0);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(150, 150));
        QCOMPARE(QApplication::focusWidget(), &view);
        QScrollBar *bar = view.verticalScrollBar();

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(view.pageRect(4).bottom() <= view.viewport()->height());
        QVERIFY(view.pageRect(4).bottom() > view.viewport()->height() - 2 * PdfPagesView::margin);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
        QVERIFY(bar->value() < bar->maximum());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(view.pageRect(0).top(), PdfPagesView::margin);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(bar->value(), 0);
    }
};

QTEST_MAIN(TestPdfPagesView)
#include "tst_pdfpagesview.moc"
