/*
 * Checks how a list and a preview pane share one area. Table-driven tests feed plain numbers to
 * the size rules, while the widget tests build a real split on a fresh store, change its size, its
 * preferences or its divider, and read back the geometry. A wanted size lives in the store and the
 * shown size is derived from it by clamping, so the tests look at both. Events are sent
 * synchronously, which lets a test check the result of a resize or a drag straight away.
 */
#include "platform/PreferenceNotifier.h"
#include "platform/PreferencesStore.h"
#include "window/preview/PreviewPaneKey.h"
#include "window/preview/PreviewPaneLayout.h"
#include "window/preview/PreviewPaneSplit.h"
#include "window/preview/ResizableSplit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {

// The list and a stand-in pane in a split, on a store of its own.
struct SplitHost
{
    std::shared_ptr<PreferencesStore> store = std::make_shared<PreferencesStore>();
    std::shared_ptr<PreferenceNotifier> preferences = PreferenceNotifier::of(store);
    QWidget *list = new QWidget;
    QWidget *pane = new QWidget;
    std::unique_ptr<PreviewPaneSplit> split;

    // The default width of 800 puts the pane beside the list, since that layout starts at 620.
    explicit SplitHost(bool shown = true, QSize size = {800, 500})
    {
        // Set before the split is built, so that the split starts out shown or hidden instead of
        // switching afterwards.
        preferences->setValue(PreviewPaneSettings::kShowPreviewPaneKey, shown);
        split = std::make_unique<PreviewPaneSplit>(preferences, list, pane);
        split->resize(size);
        split->show();
    }
    QWidget *handle() const { return split->split()->handle(); }
    // Reads the store itself, not the notifier. A key that was never written gives an invalid
    // QVariant, which the tests use to prove that nothing was saved.
    QVariant stored(const QString &key) const { return store->value(key); }
};

// Sends a press, moves and a release to the divider's band, by global positions.
void drag(QWidget *band, QPoint by, const std::function<void()> &whileDragging = {})
{
    const QPoint local = band->rect().center();
    // Taken once, before the press: the band moves during the drag, so mapping again later would
    // add its own movement to the distance.
    const QPointF global = band->mapToGlobal(QPointF(local));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(band, &press);
    // Quarter steps in floating point: for -50 the offsets are -12.5, -25, -37.5 and -50, so the
    // last move already reaches the release point.
    for (int step = 1; step <= 4; ++step) {
        // The band moves under the pointer; only the global position counts.
        const QPointF at = global + QPointF(by) * step / 4;
        // A move is caused by no button, but the left one must be listed as held for this to be a
        // drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(local), at, Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(band, &move);
    }
    // Runs with the button still down, when the pane has its final size but the drag has not
    // ended.
    if (whileDragging)
        whileDragging();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), global + QPointF(by), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(band, &release);
}

} // namespace

class TestPreviewPaneLayout : public QObject
{
    Q_OBJECT

private slots:
    void wideThreshold()
    {
        // The threshold is inclusive and is not rounded: 619.5 does not count as 620.
        QVERIFY(PreviewPaneLayout::isWide(620));
        QVERIFY(!PreviewPaneLayout::isWide(619.5));
    }

    void paneSize_data()
    {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<double>("desired");
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("size");
        QTest::newRow("default fits") << true << 300.0 << 800.0 << 300.0;
        // Beside the list, the limit is the available width less 360: 640 - 360 = 280, which is
        // less than the 500 asked for.
        QTest::newRow("list keeps 360") << true << 500.0 << 640.0 << 280.0;
        QTest::newRow("stored 500 in 700") << true << 500.0 << 700.0 << 340.0;
        QTest::newRow("below the minimum width") << true << 100.0 << 800.0 << 260.0;
        QTest::newRow("drag to 1 beside") << true << 1.0 << 800.0 << 260.0;
        // The pane's minimum beats the list's reserve: 400 - 360 leaves only 40, yet the pane gets
        // 260.
        QTest::newRow("pane keeps its minimum in a narrow area") << true << 300.0 << 400.0 << 260.0;
        QTest::newRow("below in 300 high") << false << 230.0 << 300.0 << 150.0;
        QTest::newRow("below, tall wish in 300 high") << false << 500.0 << 300.0 << 150.0;
        QTest::newRow("below, default") << false << 230.0 << 600.0 << 230.0;
        QTest::newRow("drag to 1 below") << false << 1.0 << 600.0 << 150.0;
    }

    void paneSize()
    {
        QFETCH(bool, beside);
        QFETCH(double, desired);
        QFETCH(double, available);
        QTEST(PreviewPaneLayout::clampPaneSize(beside, desired, available), "size");
    }

    void detailsSize_data()
    {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<double>("chosen");
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("size");
        QTest::newRow("half when nothing chosen") << true << 0.0 << 400.0 << 200.0;
        QTest::newRow("picture keeps 80") << true << 350.0 << 400.0 << 320.0;
        QTest::newRow("at least 110") << true << 50.0 << 400.0 << 110.0;
        // The upper limit is applied after the minimum: half of 150 is 75, raised to 110, then cut
        // to 150 - 80 = 70.
        QTest::newRow("small pane gives way") << true << 0.0 << 150.0 << 70.0;
        QTest::newRow("negative means half") << true << -5.0 << 400.0 << 200.0;
        QTest::newRow("below: raised then limited") << false << 0.0 << 200.0 << 90.0;
        // With so little room the limit itself would be negative, so the result stops at 0.
        QTest::newRow("never below 0") << false << 0.0 << 50.0 << 0.0;
    }

    void detailsSize()
    {
        QFETCH(bool, beside);
        QFETCH(double, chosen);
        QFETCH(double, available);
        QTEST(PreviewPaneLayout::clampDetailsSize(beside, chosen, available), "size");
    }

    void storedSizes_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("size");
        QTest::newRow("number") << QVariant(412.5) << 412.5;
        QTest::newRow("integer") << QVariant(qint64(320)) << 320.0;
        QTest::newRow("numeric text") << QVariant(QStringLiteral(" 280 ")) << 280.0;
        QTest::newRow("absent") << QVariant() << 300.0;
        QTest::newRow("text") << QVariant(QStringLiteral("wide")) << 300.0;
        QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << 300.0;
        QTest::newRow("inf") << QVariant(std::numeric_limits<double>::infinity()) << 300.0;
        QTest::newRow("-inf") << QVariant(-std::numeric_limits<double>::infinity()) << 300.0;
        // Text that parses as a number must still be finite, otherwise the fallback of 300 passed
        // by the test is used.
        QTest::newRow("NaN as text") << QVariant(QStringLiteral("nan")) << 300.0;
        QTest::newRow("list") << QVariant(QVariantList{1, 2}) << 300.0;
    }

    void storedSizes()
    {
        QFETCH(QVariant, stored);
        QTEST(PreviewPaneLayout::storedSize(stored, 300), "size");
    }

    void hiddenPaneLeavesTheListAlone()
    {
        SplitHost host(false);
        QCOMPARE(host.list->geometry(), host.split->rect());
        QVERIFY(!host.pane->isVisible());
        QVERIFY(!host.handle()->isVisible());
        // Changed through the notifier while the split is on screen, so this also checks that the
        // split reacts without being rebuilt.
        host.preferences->setValue(PreviewPaneSettings::kShowPreviewPaneKey, true);
        QVERIFY(host.pane->isVisible());
        QVERIFY(host.handle()->isVisible());
        QCOMPARE(host.pane->width(), 300);
    }

    void placementFollowsTheWidth()
    {
        SplitHost host(true, {800, 500});
        // Created after the split has its first layout, so it counts only the later changes of
        // side.
        QSignalSpy moved(host.split.get(), &PreviewPaneSplit::besideChanged);
        QVERIFY(host.split->isBeside());
        QCOMPARE(host.pane->width(), 300);
        QCOMPARE(host.list->width() + 1 + host.pane->width(), 800);
        QCOMPARE(host.handle()->cursor().shape(), Qt::SplitHCursor);
        // The band to grab is wider than the 1 pixel line it covers: with the list 499 wide it
        // starts at 495, leaving 4 pixels on either side.
        QCOMPARE(host.handle()->width(), 9);
        // The band is centred on the line between the two.
        QCOMPARE(host.handle()->x() + 4, host.list->width());

        host.split->resize(619, 500);
        QVERIFY(!host.split->isBeside());
        QCOMPARE(moved.size(), 1);
        QCOMPARE(host.pane->height(), 230);
        QCOMPARE(host.pane->width(), 619);
        QCOMPARE(host.handle()->cursor().shape(), Qt::SplitVCursor);
        // The same widgets, not new ones.
        QCOMPARE(host.split->split()->first(), host.list);

        // At the threshold both needs just fit: 620 - 360 = 260, the pane's minimum width.
        host.split->resize(620, 500);
        QVERIFY(host.split->isBeside());
        QCOMPARE(host.pane->width(), 260);
        QCOMPARE(moved.size(), 2);
    }

    void resizingNeverWrites()
    {
        SplitHost host(true, {1000, 500});
        host.preferences->setValue(PreviewPaneLayout::paneWidthKey, 500.0);
        QCOMPARE(host.pane->width(), 500);
        // Only the shown width shrinks, to 700 - 360 = 340; the stored wish stays 500.
        host.split->resize(700, 500);
        QCOMPARE(host.pane->width(), 340);
        // Passes through the layout below the list, where the height is clamped too, to show that
        // this leaves no height in the store.
        host.split->resize(500, 300);
        // There is room for 540 now, so the full 500 comes back. Had the clamped 340 been saved,
        // it would be lost here.
        host.split->resize(900, 500);
        QCOMPARE(host.pane->width(), 500);
        QCOMPARE(host.stored(PreviewPaneLayout::paneWidthKey).toDouble(), 500.0);
        QVERIFY(!host.stored(PreviewPaneLayout::paneHeightKey).isValid());
    }

    void dragWritesOnRelease_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("size");
        QTest::newRow("beside, toward the list") << QSize(800, 500) << QPoint(-50, 0) << PreviewPaneLayout::paneWidthKey << 350;
        // Nothing is stored, so the drag starts from the default 300: 300 + 300 = 600 is cut to
        // 800 - 360 = 440.
        QTest::newRow("beside, past the list's reserve") << QSize(800, 500) << QPoint(-300, 0) << PreviewPaneLayout::paneWidthKey << 440;
        // Dragging away from the list would give 300 - 400 = -100, which is raised to 260.
        QTest::newRow("beside, past the pane's minimum") << QSize(800, 500) << QPoint(400, 0) << PreviewPaneLayout::paneWidthKey << 260;
        QTest::newRow("below, upward") << QSize(600, 500) << QPoint(0, -40) << PreviewPaneLayout::paneHeightKey << 270;
    }

    void dragWritesOnRelease()
    {
        QFETCH(QSize, area);
        QFETCH(QPoint, by);
        QFETCH(QString, key);
        QFETCH(int, size);
        SplitHost host(true, area);
        const bool beside = host.split->isBeside();
        // A failed check in here leaves only the lambda, so the release is still sent and the
        // checks after the drag still run.
        drag(host.handle(), by, [&] {
            QVERIFY(!host.stored(key).isValid());
            QCOMPARE(beside ? host.pane->width() : host.pane->height(), size);
        });
        // The saved value is the clamped size the user saw, not the raw pointer distance.
        QCOMPARE(host.stored(key).toDouble(), double(size));
        QCOMPARE(beside ? host.pane->width() : host.pane->height(), size);
    }
};

// Supplies a main with a QApplication, which the widgets need. The moc include below it is
// required because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPreviewPaneLayout)
#include "tst_previewpanelayout.moc"
