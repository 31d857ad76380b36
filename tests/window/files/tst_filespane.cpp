/*
 * Drives the files pane inside a window and checks the view model, the widgets and, for renames,
 * the files on disk. Background work waits on a runner until a test delivers a job or settles
 * everything, and timed behaviour follows a clock that the tests advance, so a test can stop
 * halfway through a scan or a rename. The first tests call the text and button rules directly with
 * tables. The later ones send clicks, keys and drags and read the outcome from the model and the
 * screen.
 */
#include "window/FileTableFixture.h"
#include "support/AccessibilityAudit.h"
#include "window/style/Colors.h"
#include "window/ColumnPane.h"
#include "window/files/EmptyState.h"
#include "window/files/FacetMenus.h"
#include "window/files/FileSortMenuItems.h"
#include "window/files/FilesPane.h"
#include "window/files/FilesToolbar.h"
#include "window/files/FilterBar.h"
#include "window/files/LoadOverlay.h"
#include "window/preview/PreviewPane.h"
#include "window/files/StatusBar.h"

#include <QActionGroup>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QToolButton>

using namespace std::chrono_literals;
using LoadStatus = RenamePreviewViewModel::LoadStatus;
using RenameState = FilesToolbar::RenameState;

// Both types are used as table columns, which QTest keeps as QVariant values, so they need a
// metatype declaration at global scope.
Q_DECLARE_METATYPE(RenameState)
Q_DECLARE_METATYPE(LoadStatus)

namespace {

// The files pane of the window, with a stand-in result screen.
struct PaneFixture : TableFixture
{
    // The default gives two files, so a test of the empty list has to pass QStringList{}
    // explicitly.
    explicit PaneFixture(const QStringList &names = {QStringLiteral("a.txt"), QStringLiteral("b.txt")})
        : TableFixture(names)
    {
    }

    // Looked up on every call rather than stored, because some tests close the window and open
    // another; a stored pointer would then dangle. A window must be open when this is called.
    FilesPane &pane() { return *window->findChild<FilesPane *>(); }
    FilesToolbar &toolbar() { return *pane().toolbar(); }
    QList<QWidget *> toolbarControls()
    {
        FilesToolbar &bar = toolbar();
        return {bar.sortButton(), bar.addButton(), bar.removeButton(), bar.clearButton(), bar.renameButton()};
    }
    // Reads the folder itself, not the model, so it tells what a rename really did. The names come
    // sorted, which lets tests compare whole lists or take the first.
    QStringList filesOnDisk() { return QDir(folder()).entryList(QDir::Files, QDir::Name); }

    // `count` files added to the list and shown with the names of their first range only;
    // the other ranges wait on the runner.
    void addWithNamesToCome(int count)
    {
        // The numbers passed to deliver count the runner's jobs from the start, so this works only
        // in a fixture that has queued nothing before, such as one opened with an empty list. The
        // next job, number 3, is then the second range of names.
        makeFiles(folder(), numberedNames(count));
        list.add(folder());
        list.t.runner->deliver(0); // the scan
        list.t.runner->deliver(1); // its files join the list
        list.t.runner->deliver(2); // the list with its first range; the others come later
    }

    // Sends a drag of `urls` over the file table, as a drag from another application
    // arrives; returns whether the drop was taken.
    bool dropOnTable(const QList<QUrl> &urls, bool *highlighted = nullptr)
    {
        // Enter, move and drop are sent in the order a real drag has. A refused enter ends the
        // sequence at once, as no drop could follow, and then `highlighted` keeps the value the
        // caller gave it.
        QMimeData data;
        data.setUrls(urls);
        QWidget *target = table->viewport();
        const QPoint at = cell(0);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at + QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        // Has to be read between the move and the drop, since the drop takes the highlight away
        // again.
        if (highlighted)
            *highlighted = pane().dropHighlight()->isVisible() && view().isDropTargeted();
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }
};

// A window whose result screen is a plain label, so that the pane's handling shows.
RenamerViewParts withResultStandIn(PaneFixture &f)
{
    RenamerViewParts parts = f.parts();
    parts.resultView = [](RenamerView &) {
        auto *label = new QLabel(QStringLiteral("Result"));
        label->setObjectName(QStringLiteral("resultStandIn"));
        return label;
    };
    return parts;
}

} // namespace

class TestFilesPane : public QObject
{
    Q_OBJECT

private slots:
    // --- texts ------------------------------------------------------------------------------

    void subtitle_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("visible");
        QTest::addColumn<int>("changed");
        QTest::addColumn<bool>("incomplete");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("empty") << 0 << 0 << 0 << false << QString();
        QTest::newRow("one") << 1 << 1 << 1 << false << QStringLiteral("1 file \u00B7 1 change");
        QTest::newRow("all shown") << 42 << 42 << 40 << false << QStringLiteral("42 files \u00B7 40 changes");
        QTest::newRow("filtered") << 42 << 12 << 1 << false << QStringLiteral("12 of 42 files shown \u00B7 1 change");
        // Two things change while names are still being computed: the count is called "previewed",
        // as more may come. Four-digit numbers carry no separator, 1900 and not 1,900.
        QTest::newRow("incomplete, no grouping")
            << 1900 << 1900 << 1250 << true << QStringLiteral("1900 files \u00B7 1250 previewed changes");
    }

    void subtitle()
    {
        QFETCH(int, rows);
        QFETCH(int, visible);
        QFETCH(int, changed);
        QFETCH(bool, incomplete);
        QFETCH(QString, subtitle);
        QCOMPARE(FilesToolbar::subtitle(rows, visible, changed, incomplete), subtitle);
    }

    void canRename_data()
    {
        QTest::addColumn<RenameState>("state");
        QTest::addColumn<bool>("enabled");
        // The values are matched to the members by position, and most are plain bools, so
        // reordering the members of RenameState would change the meaning of this line without a
        // compile error.
        const RenameState ready{true, 3, false, true, false, false, false, false};
        // Each row starts from a copy of the ready state and changes only what its name says, so a
        // failing row points at the one condition that is judged wrongly.
        auto with = [&](auto change) {
            RenameState state = ready;
            change(state);
            return state;
        };
        QTest::newRow("ready") << ready << true;
        QTest::newRow("no rows") << with([](RenameState &s) { s.hasRows = false; }) << false;
        QTest::newRow("no changes, all names known") << with([](RenameState &s) { s.changedCount = 0; }) << false;
        // No change is known yet, but more names are to come and a renamer is there to produce
        // some, so the button may be pressed. The next row takes the renamer away, and with it the
        // prospect of a change.
        QTest::newRow("no changes yet, names pending, renamer")
            << with([](RenameState &s) { s.changedCount = 0, s.previewIncomplete = true; }) << true;
        QTest::newRow("no changes yet, names pending, no renamer")
            << with([](RenameState &s) { s.changedCount = 0, s.previewIncomplete = true, s.hasRenamer = false; })
            << false;
        QTest::newRow("naming by content") << with([](RenameState &s) { s.aiNaming = true; }) << false;
        QTest::newRow("busy") << with([](RenameState &s) { s.busy = true; }) << false;
        QTest::newRow("result shown") << with([](RenameState &s) { s.hasResult = true; }) << false;
        QTest::newRow("renaming") << with([](RenameState &s) { s.renaming = true; }) << false;
    }

    void canRename()
    {
        QFETCH(RenameState, state);
        QFETCH(bool, enabled);
        QCOMPARE(FilesToolbar::canRename(state), enabled);
    }

    void renameHelp_data()
    {
        QTest::addColumn<int>("changed");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QString>("help");
        QTest::newRow("one") << 1 << false << QStringLiteral("Rename 1 file.");
        QTest::newRow("twelve") << 12 << false << QStringLiteral("Rename 12 files.");
        // With a filter on, the text has to say that hidden files stay as they are, because the
        // count covers only the files shown.
        QTest::newRow("one, filtered")
            << 1 << true << QStringLiteral("Rename the 1 file shown. Files hidden by the filter are left alone.");
        QTest::newRow("twelve, filtered")
            << 12 << true << QStringLiteral("Rename the 12 files shown. Files hidden by the filter are left alone.");
    }

    void renameHelp()
    {
        QFETCH(int, changed);
        QFETCH(bool, filtered);
        QFETCH(QString, help);
        QCOMPARE(FilesToolbar::renameHelp(changed, filtered), help);
    }

    void loadOverlayShowsTheStatus_data()
    {
        QTest::addColumn<LoadStatus>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        using Kind = LoadStatus::Kind;
        // A maximum of 0 makes QProgressBar show a busy bar without a percentage, which suits a
        // scan whose total is unknown.
        QTest::newRow("nothing found") << LoadStatus{Kind::scanning, 0, {}, {}} << QStringLiteral("Scanning\u2026")
                                       << QStringLiteral("0 items found") << 0 << 0;
        QTest::newRow("one found") << LoadStatus{Kind::scanning, 1, {}, {}} << QStringLiteral("Scanning\u2026")
                                   << QStringLiteral("1 item found") << 0 << 0;
        // A total of 0 would mean dividing by zero, so no percentage is formed and the detail
        // falls back to the file count.
        QTest::newRow("total 0: busy") << LoadStatus{Kind::calculating, 5, 0, 8}
                                       << QStringLiteral("Calculating names\u2026") << QStringLiteral("5 files") << 0
                                       << 0;
        // 2 of 3 is 66.67 percent: the text rounds to 67, and the bar, which runs to 1000, rounds
        // to 667.
        QTest::newRow("two thirds") << LoadStatus{Kind::calculating, 2, 3, 3} << QStringLiteral("Calculating names\u2026")
                                    << QStringLiteral("67% \u00B7 3 files") << 1000 << 667;
        // 1 of 8 is 12.5 percent, which the text rounds up to 13 while the bar holds it exactly as
        // 125 of 1000. Without a file count the text ends after the percentage.
        QTest::newRow("without file count") << LoadStatus{Kind::calculating, 1, 8, {}}
                                            << QStringLiteral("Calculating names\u2026") << QStringLiteral("13%") << 1000
                                            << 125;
        // 9 of 4 would be 225 percent; both the text and the bar stop at the full value.
        QTest::newRow("above the total") << LoadStatus{Kind::calculating, 9, 4, 1}
                                         << QStringLiteral("Calculating names\u2026") << QStringLiteral("100% \u00B7 1 file")
                                         << 1000 << 1000;
    }

    void loadOverlayShowsTheStatus()
    {
        QFETCH(LoadStatus, status);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(int, maximum);
        QFETCH(int, value);
        // Declared before the overlay, because the overlay's callback refers to it and must not
        // outlive it.
        bool cancelled = false;
        LoadOverlay overlay([&] { cancelled = true; });
        overlay.setStatus(status);
        QCOMPARE(overlay.titleLabel()->text(), title);
        QCOMPARE(overlay.detailLabel()->text(), detail);
        QCOMPARE(overlay.progressBar()->maximum(), maximum);
        // A busy bar has no meaningful value, so the value column is ignored in the rows with a
        // maximum of 0.
        if (maximum > 0)
            QCOMPARE(overlay.progressBar()->value(), value);
        overlay.cancelButton()->click();
        QVERIFY(cancelled);
    }

    // The bar shows the percentage the text gives, in the window as it stands on the
    // screen (not in a fresh picture of the bar alone), as the counts change.
    void loadBarFollowsItsPercentage()
    {
        QWidget host;
        host.resize(640, 420);
        // The overlay is a child of a host that also lives on the stack. Being declared second it
        // is destroyed first and leaves its parent in time; the other way round the host would
        // delete it as well.
        LoadOverlay overlay([] {}, &host);
        overlay.setGeometry(host.rect());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QProgressBar *bar = overlay.progressBar();
        int count = 0;
        for (const int percent : {5, 23, 29, 50, 62, 92, 100}) {
            // The counts come in small steps, many between two paints.
            while (count < percent * 10) {
                // With a total of 1000 every count is one step of the bar, and percent * 10 is an
                // exact percentage: 23 percent is reached at count 230.
                overlay.setStatus(LoadStatus{LoadStatus::Kind::calculating, ++count, 1000, 100000});
                // Events are let through at every seventh count only, so several values arrive
                // between two paints and the bar has to catch up with the latest.
                if (count % 7 == 0)
                    QApplication::processEvents();
            }
            // Gives the last repaint time to reach the screen before the window is grabbed.
            QTest::qWait(20);
            QCOMPARE(overlay.detailLabel()->text(), QString::number(percent) + QStringLiteral("% \u00B7 100000 files"));
            // The bar's middle row, inside its rounded ends, as the window shows it and as
            // the bar draws itself for its value.
            const QImage shown = host.screen()->grabWindow(host.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            // Both pictures are brought to the same format without transparency, so that their
            // pixel values can be compared directly.
            const QImage drawn = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const qreal ratio = shown.devicePixelRatio();
            // The grabbed picture is measured in device pixels while widget positions are not, so
            // the bar's corner is scaled. At a ratio of 2, a bar at (170, 210) starts at pixel
            // (340, 420).
            const QPoint at = bar->mapTo(&host, QPoint(0, 0)) * ratio;
            const int middle = drawn.height() / 2;
            // Four pixels are left out at either end, where the rounded corners let the background
            // through and the two pictures may differ.
            for (int x = 4; x < drawn.width() - 4; ++x)
                QVERIFY2(shown.pixel(at.x() + x, at.y() + middle) == drawn.pixel(x, middle),
                         qPrintable(QStringLiteral("%1%: the bar differs at %2 of %3").arg(percent).arg(x).arg(drawn.width())));
        }
    }

    void facetSummaries()
    {
        using namespace FacetMenus;
        // No choice gives no summary at all, and the label below then shows the bare title without
        // a colon.
        QCOMPARE(kindSummary({}), std::nullopt);
        QCOMPARE(kindSummary({FileKind::image}), QStringLiteral("Images"));
        QCOMPARE(kindSummary({FileKind::image, FileKind::video}), QStringLiteral("2"));
        QCOMPARE(extensionSummary({}), std::nullopt);
        // An empty string in the set stands for files without an extension. That is a real choice
        // and differs from the empty set, so it gets the summary "none".
        QCOMPARE(extensionSummary({QString()}), QStringLiteral("none"));
        QCOMPARE(extensionSummary({QStringLiteral("jpg")}), QStringLiteral(".jpg"));
        // "No extension" counts like any other value: with jpg it makes 2.
        QCOMPARE(extensionSummary({QStringLiteral("jpg"), QString()}), QStringLiteral("2"));
        QCOMPARE(label(QStringLiteral("Kind"), std::nullopt), QStringLiteral("Kind"));
        QCOMPARE(label(QStringLiteral("Extension"), QStringLiteral("none")), QStringLiteral("Extension: none"));
        QCOMPARE(kindEntry(FileKind::image, 12), QStringLiteral("Images  (12)"));
        QCOMPARE(extensionEntry(QStringLiteral("jpg"), 3), QStringLiteral(".jpg  (3)"));
        QCOMPARE(extensionEntry(QString(), 2), QStringLiteral("No extension  (2)"));
    }

    // --- the pane ---------------------------------------------------------------------------

    void emptyListShowsTheEmptyStateAndBothAddButtonsOpenThePanel()
    {
        // The list has to be given as an explicit empty QStringList, since leaving it out would
        // bring the two default files.
        PaneFixture f{QStringList{}};
        int opened = 0;
        // The parts are handed over when a window is opened, so the fixture's first window is
        // closed and a new one opened with the changed callback.
        f.window.reset();
        RenamerViewParts parts = f.parts();
        parts.presentAddFilesPanel = [&](RenamerView &) { ++opened; };
        f.open(parts);
        FilesPane &pane = f.pane();
        QVERIFY(pane.emptyState()->isVisible());
        QVERIFY(!pane.fileList()->isVisible());
        QCOMPARE(f.view().detailColumn()->subtitle(), QString());
        QCOMPARE(f.view().detailColumn()->accessory(), pane.toolbar());
        saveScreenshot(f.window.get(), QStringLiteral("empty-state"));
        pane.emptyState()->addButton()->click();
        f.toolbar().addButton()->click();
        // Each button was clicked once, and both reach the same callback, so the count must be 2.
        QCOMPARE(opened, 2);
        // The add button is left out because it has to work on an empty list. The casts give the
        // pointers one common type, without which the loop's list could not be deduced.
        for (QWidget *control : {static_cast<QWidget *>(f.toolbar().sortButton()), static_cast<QWidget *>(f.toolbar().clearButton()),
                                 static_cast<QWidget *>(f.toolbar().removeButton()),
                                 static_cast<QWidget *>(f.toolbar().renameButton())})
            QVERIFY2(!control->isEnabled(), qPrintable(control->accessibleName()));
        QCOMPARE(unnamedControls(f.window.get()), QStringList{});
    }

    // Rename through the button renames the files on disk and shows the result; then the
    // list is locked: every control is disabled and drops are refused. During an undo
    // (after Keep Files in List) the same holds without a result screen.
    void renameLocksTheListUntilItEnds()
    {
        PaneFixture f;
        f.window.reset();
        f.open(withResultStandIn(f));
        // The new window has its own table. The fixture's pointer must be renewed, because cell
        // and dropOnTable work on it.
        f.table = f.window->findChild<FileTable *>();

        QCOMPARE(f.view().detailColumn()->subtitle(), QStringLiteral("2 files \u00B7 2 changes"));
        QPushButton *rename = f.toolbar().renameButton();
        QVERIFY(rename->isEnabled());
        QCOMPARE(rename->toolTip(), QStringLiteral("Rename 2 files."));
        saveScreenshot(f.window.get(), QStringLiteral("list-with-toolbar"));

        // The click only starts the rename. Its work waits on the runner, so the locked state can
        // be examined before settle lets the files move.
        QTest::mouseClick(rename, Qt::LeftButton);
        QVERIFY(f.model().isRenaming());
        for (QWidget *control : f.toolbarControls())
            QVERIFY2(!control->isEnabled(), qPrintable(control->accessibleName()));
        f.settle();
        // The fixture's renamer puts "x_" in front of each name, which makes both files count as
        // changes.
        QCOMPARE(f.filesOnDisk(), (QStringList{QStringLiteral("x_a.txt"), QStringLiteral("x_b.txt")}));
        QVERIFY(f.model().lastResult());
        QVERIFY(f.pane().resultView()->isVisible());
        // The result takes up the whole pane, so nothing of the list beneath stays within reach.
        QCOMPARE(f.pane().resultView()->geometry(), f.pane().rect());
        for (QWidget *control : f.toolbarControls())
            QVERIFY2(!control->isEnabled(), qPrintable(control->accessibleName()));
        const QUrl extra = QUrl::fromLocalFile(f.list.path(QStringLiteral("extra.txt")));
        // The file is really there, so the refusal that follows comes from the lock and not from a
        // missing file.
        makeFiles(f.list.path(), {QStringLiteral("extra.txt")});
        QVERIFY(!f.dropOnTable({extra}));

        // Puts the result away and unlocks the list, while the rename can still be undone.
        f.model().keepFilesInList();
        f.settle();
        QVERIFY(!f.pane().resultView()->isVisible());
        QVERIFY(f.toolbar().addButton()->isEnabled());
        f.model().undoLastRename(); // held: the runner does not run it yet
        QVERIFY(f.model().isMovingFiles());
        // With no result present, the lock checked next can only come from the files being moved.
        QVERIFY(!f.model().lastResult());
        for (QWidget *control : f.toolbarControls())
            QVERIFY2(!control->isEnabled(), qPrintable(control->accessibleName()));
        // The empty state has an add button of its own, which must be locked too, even though it
        // is not on show now.
        QVERIFY(!f.pane().emptyState()->addButton()->isEnabled());
        QVERIFY(!f.dropOnTable({extra}));
        f.settle();
        // The undo brings back the old names, and the controls are released without the result
        // coming up again.
        QCOMPARE(f.filesOnDisk(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
        QVERIFY(f.toolbar().addButton()->isEnabled());
        QVERIFY(!f.pane().resultView()->isVisible());
    }

    void localFilesDroppedOnTheTableAreAdded()
    {
        // One of the three URLs is remote. It does not spoil the drop but adds nothing: 2 files in
        // the list and 2 local ones make 4 rows.
        PaneFixture f;
        makeFiles(f.list.path(QStringLiteral("more")), {QStringLiteral("c.txt"), QStringLiteral("d.txt")});
        const QList<QUrl> urls{QUrl::fromLocalFile(f.list.path(QStringLiteral("more/c.txt"))),
                               QUrl::fromLocalFile(f.list.path(QStringLiteral("more/d.txt"))),
                               QUrl(QStringLiteral("sftp://host/e.txt"))};
        bool highlighted = false;
        QVERIFY(f.dropOnTable(urls, &highlighted));
        QVERIFY(highlighted);
        // The drop must take the frame away as well; a real drag that ends in a drop sends no
        // leave event.
        QVERIFY(!f.pane().dropHighlight()->isVisible());
        QVERIFY(!f.view().isDropTargeted());
        f.settle();
        QCOMPARE(f.model().rows().size(), 4);

        // With no local file among the URLs the drag is already refused on entering, so the pane
        // never becomes a drop target and the list stays at 4.
        QVERIFY(!f.dropOnTable({QUrl(QStringLiteral("http://example.com/a.txt"))}));
        QVERIFY(!f.view().isDropTargeted());
        f.settle();
        QCOMPARE(f.model().rows().size(), 4);
    }

    // While files are dragged over the list the pane is framed in the accent colour, in
    // the window as drawn; the frame lets clicks through and goes when the drag leaves.
    void dropHighlightFramesThePane()
    {
        PaneFixture f;
        FilesPane &pane = f.pane();
        const QColor accent = Colors::accent(pane.palette());
        // The pixel on the frame's line, halfway down the pane's left edge.
        const auto framed = [&] {
            // The highlight is painted only when events run, so they are processed before the
            // screen is read.
            QApplication::processEvents();
            const QImage shown = f.window->screen()->grabWindow(f.window->winId()).toImage();
            // The frame's line is looked for 4 pixels in from the left edge. The point is scaled
            // because the grabbed picture counts in device pixels.
            const QPoint on = pane.mapTo(f.window.get(), QPoint(4, pane.height() / 2)) * shown.devicePixelRatio();
            const QColor pixel(shown.pixel(on));
            // Adds up the differences of the three colour channels, which allows for smoothing and
            // blending: 15 off in each channel gives 45 and passes, 20 in each gives 60 and does
            // not.
            return std::abs(pixel.red() - accent.red()) + std::abs(pixel.green() - accent.green()) +
                       std::abs(pixel.blue() - accent.blue()) <
                   60;
        };
        // Taken before the drag starts, this shows that the pixel does not look like the accent
        // colour by itself, without which the later check would prove nothing.
        QVERIFY(!framed());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(f.list.path(QStringLiteral("elsewhere.txt")))});
        const QPoint at = f.cell(1);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.table->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(framed());
        QVERIFY(pane.dropHighlight()->testAttribute(Qt::WA_TransparentForMouseEvents));
        saveScreenshot(f.window.get(), QStringLiteral("drop-highlight"));
        // A drag that leaves sends no drop, so the highlight has to go on this event alone.
        QDragLeaveEvent leave;
        QApplication::sendEvent(f.table->viewport(), &leave);
        QVERIFY(!framed());
    }

    void clearAllCancelsAHeldFirstScan()
    {
        PaneFixture f{QStringList{}};
        makeFiles(f.folder(), {QStringLiteral("a.txt")});
        f.list.add(f.folder()); // held
        // Nothing is in the list yet, so it is the running load alone that keeps the clear button
        // enabled.
        QVERIFY(f.model().isBusy());
        QVERIFY(f.model().rows().isEmpty());
        QToolButton *clear = f.toolbar().clearButton();
        QVERIFY(clear->isEnabled());
        QVERIFY(f.toolbar().busyIndicator()->isVisible());
        clear->click();
        // Lets the scan that was held run to its end after the cancel; what it finds must no
        // longer reach the list.
        f.settle();
        QVERIFY(!f.model().isBusy());
        QVERIFY(f.model().rows().isEmpty());
        QVERIFY(!clear->isEnabled());
        QVERIFY(!f.toolbar().busyIndicator()->isVisible());
    }

    void ctrlFFocusesTheFilter()
    {
        PaneFixture f;
        // A bare X server without a window manager may not activate the window by itself.
        QApplication::setActiveWindow(f.window.get());
        // The focus starts in the table, so the shortcut has to work from outside the filter
        // field.
        f.table->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return f.table->hasFocus(); }));
        QTest::keyClick(f.table, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(f.pane().filterBar()->field()->hasFocus());
        QVERIFY(f.view().filterFocused());
    }

    // Rename is there to press while the names of a list just shown are still being
    // computed: clicked, it waits with the calculating card over the list and renames every
    // file once the last name is known. An action added meanwhile ends the wait: the card
    // goes, nothing is renamed, and Rename is there to press again.
    void renameClickedWhileNamesAreComputed_data()
    {
        QTest::addColumn<bool>("editMeanwhile");
        // In both rows every file ends up renamed; they differ in whether one press of the button
        // is enough.
        QTest::newRow("waits for the names") << false;
        QTest::newRow("an edit of the renamer ends the wait") << true;
    }

    void renameClickedWhileNamesAreComputed()
    {
        QFETCH(bool, editMeanwhile);
        PaneFixture f{QStringList{}};
        // 600 files are more than the first range holds, so names are still missing when the
        // button is pressed.
        f.addWithNamesToCome(600);
        QVERIFY(f.model().isPreviewIncomplete());
        QPushButton *rename = f.toolbar().renameButton();
        QVERIFY(rename->isEnabled());
        LoadOverlay *overlay = f.pane().loadOverlay();
        const auto cardOnTop = [&] {
            // Pending events are processed first so that the card is shown and laid out. childAt
            // gives the topmost visible child, which may be the card or a label inside it, hence
            // the test for both.
            QApplication::processEvents();
            QWidget *top = f.pane().childAt(f.pane().rect().center());
            return top && (top == overlay->card() || overlay->card()->isAncestorOf(top));
        };

        QVERIFY(clickWhereShown(rename));
        // The press is remembered but no file moves yet, because the remaining names are unknown.
        QVERIFY(!f.model().isRenaming());
        // The card comes up only after a delay, so the clock is moved on for it.
        f.list.t.clock->advance(300ms);
        QVERIFY(cardOnTop());
        QCOMPARE(overlay->titleLabel()->text(), QStringLiteral("Calculating names\u2026"));
        // The card stays from one range to the next.
        f.list.t.runner->deliver(3); // the second range
        QVERIFY(f.model().isPreviewIncomplete());
        QVERIFY(cardOnTop());
        // 83 percent matches 500 known names of 600, which is 83.3 rounded down.
        QCOMPARE(overlay->detailLabel()->text(), QStringLiteral("83% \u00B7 600 files"));
        saveScreenshot(f.window.get(), QStringLiteral("rename-waits-for-names"));
        if (editMeanwhile) {
            // The edit makes the names computed so far out of date. Renaming by itself afterwards
            // would apply names the user has not seen, so the button has to be pressed again.
            f.model().addAction(RenameActionType::addSuffix);
            QVERIFY(!cardOnTop());
            // Lets all the outstanding work finish before checking that no rename came of the
            // first press.
            f.settle();
            QVERIFY(!f.model().lastResult());
            QCOMPARE(f.filesOnDisk(), numberedNames(600));
            QVERIFY(rename->isEnabled());
            QVERIFY(clickWhereShown(rename));
        }
        // Both rows meet here with one valid press of the button pending, so the same result is
        // expected of them.
        f.settle();
        QVERIFY(f.model().lastResult());
        QCOMPARE(f.model().lastResult()->renamed, 600);
        QCOMPARE(f.filesOnDisk().first(), QStringLiteral("x_f00000.txt"));
    }

    // The load card covers the pane from 0.3 s on, has the keys, and its Cancel, clicked
    // where it is drawn, stops the load and puts back the list from before it.
    void loadOverlayFollowsAHeldScan()
    {
        PaneFixture f;
        makeFiles(f.list.path(QStringLiteral("many")), numberedNames(2000));
        f.list.add(f.list.path(QStringLiteral("many"))); // held
        LoadOverlay *overlay = f.pane().loadOverlay();
        const auto cardOnTop = [&] {
            QApplication::processEvents();
            QWidget *top = f.pane().childAt(f.pane().rect().center());
            return top && (top == overlay->card() || overlay->card()->isAncestorOf(top));
        };
        // 290 ms and then 10 more pin the delay from both sides: nothing may show just before 300
        // ms, and the card must be there at 300.
        f.list.t.clock->advance(290ms);
        QVERIFY(!cardOnTop());
        f.list.t.clock->advance(10ms);
        QVERIFY(cardOnTop());
        // The dim layer takes the clicks meant for the list under it.
        QCOMPARE(f.pane().childAt(QPoint(20, f.pane().height() - 20)), overlay);
        QCOMPARE(overlay->titleLabel()->text(), QStringLiteral("Scanning\u2026"));
        QCOMPARE(overlay->card()->width(), 300);
        // focusWidget names the widget that holds the focus within this window, so the check does
        // not depend on the window being the active one.
        QTRY_COMPARE(f.window->focusWidget(), overlay->card());
        saveScreenshot(f.window.get(), QStringLiteral("load-overlay"));
        QVERIFY(clickWhereShown(overlay->cancelButton()));
        QVERIFY(!cardOnTop());
        f.settle();
        // The two rows from before the load are kept, and none of the 2000 files was added.
        QCOMPARE(f.model().rows().size(), 2);
    }

    // While the load card shows it alone takes the user's input, also input that reaches
    // the window while the files found are being put into the list: a click where a row
    // stands and the End key change neither the selection nor the scrolling once the list
    // is in, and a click on Cancel in that time stops the load.
    void loadCardAloneTakesInput_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("a click on a row and End") << false;
        QTest::newRow("a click on Cancel") << true;
    }
    void loadCardAloneTakesInput()
    {
        QFETCH(bool, cancel);
        PaneFixture f;
        // Puts the focus in the table, where the End key would scroll if the card did not take the
        // keys over.
        f.table->setFocus();
        makeFiles(f.list.path(QStringLiteral("many")), numberedNames(2000));
        f.list.add(f.list.path(QStringLiteral("many")));
        // The scan's number is noted while it is the latest job, so that the test can deliver
        // exactly this one later.
        const qsizetype scan = f.list.lastJob();
        f.list.t.clock->advance(300ms);
        LoadOverlay *overlay = f.pane().loadOverlay();
        QTRY_COMPARE(f.window->focusWidget(), overlay->card());

        // Input as the window system hands it over: to whatever is under the pointer, or has
        // the focus, when the window comes to it.
        QWindow *window = f.window->windowHandle();
        // Posted events wait in the queue until events are processed, whereas a QTest click would
        // be handled at once. The queue takes over the events and deletes them, so they must be
        // allocated with new.
        const auto click = [&](QPoint at) {
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QCoreApplication::postEvent(window, new QMouseEvent(type, at, f.window->mapToGlobal(at), Qt::LeftButton,
                                                                    type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                                     : Qt::NoButton,
                                                                    Qt::NoModifier));
            }
        };
        if (cancel) {
            // Positions are translated to the window, as the events are addressed to it and not to
            // the button.
            click(overlay->cancelButton()->mapTo(f.window.get(), overlay->cancelButton()->rect().center()));
        } else {
            click(f.table->viewport()->mapTo(f.window.get(), f.cell(0)));
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(window, new QKeyEvent(type, Qt::Key_End, Qt::NoModifier));
        }
        // The scan ends; then the window comes to the input.
        f.list.t.runner->deliver(scan);
        // The order matters: the input was queued before the scan was delivered but is handled
        // only now, after it. Input must still meet the card at that point and not the list.
        QApplication::processEvents();
        f.settle();

        if (cancel) {
            // The cancel came in time, so only the two files from before remain.
            QCOMPARE(f.model().rows().size(), 2);
        } else {
            // 2 files from before and 2000 found.
            QCOMPARE(f.model().rows().size(), 2002);
            QVERIFY(f.view().selectedRows().isEmpty());
            // The End key would have moved the scroll bar away from 0 in a list this long.
            QCOMPARE(f.table->verticalScrollBar()->value(), 0);
        }
    }

    // A card that comes up while the filter field has the keys leaves them there: what is
    // typed goes on into the filter. Keys that leave the field (Tab) go to the card, never
    // to the controls under the dim layer.
    void loadCardLeavesTheKeysInTheFilterField()
    {
        PaneFixture f;
        FilterField *field = f.pane().filterBar()->field();
        // A real click, so that the field gets the focus the way a user gives it, before the load
        // starts.
        QTest::mouseClick(field, Qt::LeftButton);
        QTRY_VERIFY(field->hasFocus());
        makeFiles(f.list.path(QStringLiteral("many")), numberedNames(2000));
        f.list.add(f.list.path(QStringLiteral("many"))); // held
        // Noted now because typing into the filter may queue more jobs, after which the scan might
        // not be the last one.
        const qsizetype scan = f.list.lastJob();
        LoadOverlay *overlay = f.pane().loadOverlay();
        f.list.t.clock->advance(300ms);
        QApplication::processEvents();
        QWidget *top = f.pane().childAt(f.pane().rect().center());
        QVERIFY(top && (top == overlay->card() || overlay->card()->isAncestorOf(top)));

        QWindow *window = f.window->windowHandle();
        // The key goes to the window and not to the field, so it lands wherever the focus really
        // is. Sent to the field directly, it would arrive even if the card had taken the focus.
        QTest::keyClick(window, 'b');
        QCOMPARE(field->text(), QStringLiteral("b"));
        QCOMPARE(f.model().filterText(), QStringLiteral("b"));
        // Of a.txt and b.txt only the second contains a "b".
        QCOMPARE(f.model().visibleRows().size(), 1);
        // Not to the filter bar's buttons under the dim layer either.
        QTest::keySequence(window, QKeySequence(QStringLiteral("Tab")));
        QCOMPARE(f.window->focusWidget(), overlay->card());

        f.list.t.runner->deliver(scan);
        f.settle();
        QCOMPARE(f.model().rows().size(), 2002);
        // The filter typed during the load still holds for the files that came in: none of the
        // 2000 matches, so the one row stays.
        QCOMPARE(f.model().visibleRows().size(), 1);
        QCOMPARE(field->text(), QStringLiteral("b"));
    }

    // --- the filter bar ---------------------------------------------------------------------

    void blankFilterComputesNamesButIsNotActive()
    {
        PaneFixture f{QStringList{}};
        // Names have to be outstanding here, as the test is about a blank text causing them to be
        // computed.
        f.addWithNamesToCome(600);
        QVERIFY(f.model().isPreviewIncomplete());
        FilterBar *bar = f.pane().filterBar();
        QVERIFY(!bar->clearTextButton()->isVisible());
        bar->field()->setFocus();
        QTest::keyClicks(bar->field(), QStringLiteral("  "));
        QCOMPARE(f.model().filterText(), QStringLiteral("  "));
        // The two clear buttons follow different rules: the one in the field shows for any text,
        // even spaces, while the one for all filters needs a filter that really narrows the list.
        QVERIFY(bar->clearTextButton()->isVisible());
        QVERIFY(!bar->clearAllButton()->isVisible());
        f.settle();
        QVERIFY(!f.model().isPreviewIncomplete());
        bar->clearTextButton()->click();
        QCOMPARE(f.model().filterText(), QString());
        QVERIFY(!bar->clearTextButton()->isVisible());
    }

    void escapeClearsEveryFilterAndLeavesTheField()
    {
        PaneFixture f({QStringLiteral("a.txt"), QStringLiteral("b.jpg"), QStringLiteral("c")});
        // Names given from a list set a filter of their own, on the files the list named, which
        // filterListIDs reports below. Together with the kind, the extension and the text, four
        // filters are then active.
        f.model().applyListNames({{f.id(0), QStringLiteral("z.txt")}});
        f.model().setFilterKinds({FileKind::image});
        f.model().setFilterExtensions({QStringLiteral("jpg")});
        FilterBar *bar = f.pane().filterBar();
        bar->field()->setFocus();
        QTest::keyClicks(bar->field(), QStringLiteral("b"));
        QVERIFY(f.model().filterListIDs());
        QVERIFY(bar->clearAllButton()->isVisible());
        QCOMPARE(bar->kindMenu()->text(), QStringLiteral("Kind: Images"));
        QCOMPARE(bar->extensionMenu()->text(), QStringLiteral("Extension: .jpg"));
        saveScreenshot(f.window.get(), QStringLiteral("filters-active"));

        // One key press has to undo all four and also give up the focus, so the checks below go
        // through them one by one.
        QTest::keyClick(bar->field(), Qt::Key_Escape);
        QCOMPARE(f.model().filterText(), QString());
        QVERIFY(f.model().filterKinds().isEmpty());
        QVERIFY(f.model().filterExtensions().isEmpty());
        QVERIFY(!f.model().filterListIDs());
        QVERIFY(!f.model().hasActiveFilter());
        QVERIFY(!bar->field()->hasFocus());
        QVERIFY(!f.view().filterFocused());
        QVERIFY(!bar->clearAllButton()->isVisible());
        QCOMPARE(bar->kindMenu()->text(), QStringLiteral("Kind"));
    }

    void facetMenusListTheValuesAndAllClearsOnlyItsFacet()
    {
        PaneFixture f({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.txt"), QStringLiteral("d")});
        FilterBar *bar = f.pane().filterBar();
        FacetMenu *kinds = bar->kindMenu();
        FacetMenu *extensions = bar->extensionMenu();
        QVERIFY(kinds->isEnabled());
        QCOMPARE(kinds->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(kinds->toolTip(), QStringLiteral("Filter the list by kind"));
        // The menu is not opened here, so it is filled by calling rebuildMenu directly.
        kinds->rebuildMenu();
        QList<QAction *> items = kinds->menu()->actions();
        QCOMPARE(items.first()->text(), QStringLiteral("All Kinds"));
        // "All Kinds" clears the choice, so it is disabled as long as no kind is chosen.
        QVERIFY(!items.first()->isEnabled());
        QVERIFY(items.at(1)->isSeparator());
        QAction *images = nullptr;
        for (QAction *item : items) {
            if (item->text() == QStringLiteral("Images  (2)"))
                images = item;
        }
        QVERIFY(images);
        QVERIFY(images->isCheckable() && !images->isChecked());
        // Triggering the entry goes through the same action as a click and must reach both the
        // model and the button's label.
        images->trigger();
        QCOMPARE(f.model().filterKinds(), QSet<FileKind>{FileKind::image});
        QCOMPARE(kinds->text(), QStringLiteral("Kind: Images"));

        extensions->rebuildMenu();
        QStringList entries;
        for (QAction *item : extensions->menu()->actions())
            entries.append(item->text());
        QVERIFY(entries.contains(QStringLiteral("No extension  (1)")));
        QVERIFY(entries.contains(QStringLiteral(".jpg  (2)")));
        // An empty string chooses the files without an extension. It also gives the test a second
        // facet that must survive the clearing of the first.
        f.model().toggleExtensionFilter(QString());
        QCOMPARE(extensions->text(), QStringLiteral("Extension: none"));
        f.model().setFilterText(QStringLiteral("a"));

        // Rebuilt so that the entry reflects the kind chosen meanwhile; it is enabled now.
        kinds->rebuildMenu();
        QAction *all = kinds->menu()->actions().first();
        QVERIFY(all->isEnabled());
        all->trigger();
        QVERIFY(f.model().filterKinds().isEmpty());
        // Clearing the kinds leaves the other facet and the text alone.
        QCOMPARE(f.model().filterExtensions(), QSet<QString>{QString()});
        QCOMPARE(f.model().filterText(), QStringLiteral("a"));

        f.model().setFilterKinds({FileKind::image, FileKind::document});
        // Two values no longer fit a name, so the label shows how many are chosen.
        QCOMPARE(kinds->text(), QStringLiteral("Kind: 2"));
        // A picture of the open menu, on its own.
        kinds->rebuildMenu();
        kinds->menu()->adjustSize();
        // The picture is written only when the variable names a folder; an ordinary run leaves no
        // file behind.
        if (!qEnvironmentVariableIsEmpty("QV_SCREENSHOT_DIR"))
            kinds->menu()->grab().save(qEnvironmentVariable("QV_SCREENSHOT_DIR") + QStringLiteral("/kind-menu.png"));
    }

    void facetMenusAreDisabledWithoutFiles()
    {
        PaneFixture f{QStringList{}};
        FilterBar *bar = f.pane().filterBar();
        // Without files there are no values to offer, and the labels stay at their bare titles.
        QVERIFY(!bar->kindMenu()->isEnabled());
        QVERIFY(!bar->extensionMenu()->isEnabled());
        QCOMPARE(bar->kindMenu()->text(), QStringLiteral("Kind"));
        QCOMPARE(bar->extensionMenu()->text(), QStringLiteral("Extension"));
    }

    // Typing inside the text keeps the caret where it is while the controller echoes it.
    void typingInsideTheTextKeepsTheCaret()
    {
        PaneFixture f;
        FilterField *field = f.pane().filterBar()->field();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("ac"));
        field->setCursorPosition(1);
        QTest::keyClicks(field, QStringLiteral("b"));
        QCOMPARE(f.model().filterText(), QStringLiteral("abc"));
        // After "b" is typed between "a" and "c" the caret stands at 2. Setting the text again
        // would move it to the end, at 3, so an echo of the same text must not be written back.
        QCOMPARE(field->cursorPosition(), 2);
        // A text that differs from the field's own must still be taken over, or a filter changed
        // elsewhere would not show.
        f.model().setFilterText(QStringLiteral("xyz")); // from elsewhere
        QCOMPARE(field->text(), QStringLiteral("xyz"));
    }

    // --- sorting ----------------------------------------------------------------------------

    void sortMenusShareTheControllersSort()
    {
        PaneFixture f;
        QMenu first;
        QMenu second;
        // Two menus over one model: a choice made in either has to show in both without filling
        // them again.
        FileSortMenuItems::fill(&first, f.model());
        FileSortMenuItems::fill(&second, f.model());
        auto checked = [](QMenu &menu) {
            QStringList texts;
            for (QAction *action : menu.actions()) {
                if (action->isChecked())
                    texts.append(action->text());
            }
            return texts;
        };
        auto action = [](QMenu &menu, const QString &text) {
            for (QAction *item : menu.actions()) {
                if (item->text() == text)
                    return item;
            }
            // The cast gives this return the same type as the one in the loop; a bare nullptr
            // would keep the lambda's return type from being deduced.
            return static_cast<QAction *>(nullptr);
        };
        QCOMPARE(checked(first), (QStringList{QStringLiteral("Name"), QStringLiteral("Ascending")}));
        QStringList titles;
        for (QAction *item : first.actions()) {
            if (!item->isSeparator())
                titles.append(item->text());
        }
        QCOMPARE(titles, (QStringList{"Manual", "Name", "New Name", "Date Added", "Date Modified", "Date Taken",
                                      "Ascending", "Descending"}));

        action(first, QStringLiteral("Descending"))->trigger();
        QCOMPARE(f.model().sortAscending(), false);
        action(first, QStringLiteral("Manual"))->trigger();
        // Manual order is the absence of a sort field, not a field of its own.
        QCOMPARE(f.model().sortField(), std::nullopt);
        // A direction means nothing in manual order, so both entries are disabled, yet
        // "Descending" keeps its check mark and is remembered for the next field.
        QVERIFY(!action(second, QStringLiteral("Ascending"))->isEnabled());
        QVERIFY(!action(second, QStringLiteral("Descending"))->isEnabled());
        QCOMPARE(checked(second), (QStringList{QStringLiteral("Manual"), QStringLiteral("Descending")}));

        action(second, QStringLiteral("Date Taken"))->trigger();
        QCOMPARE(f.model().sortField(), FileSortField::dateTaken);
        // Choosing a field does not reset the direction to ascending.
        QCOMPARE(f.model().sortAscending(), false); // the order last chosen
        QCOMPARE(checked(first), (QStringList{QStringLiteral("Date Taken"), QStringLiteral("Descending")}));
        QVERIFY(action(first, QStringLiteral("Ascending"))->isEnabled());
        QVERIFY(f.toolbar().sortButton()->menu());

        // Emptied and filled again, as the menu bar does on each opening: the old items are
        // gone without a trace, and the new ones follow the sort.
        second.clear();
        FileSortMenuItems::fill(&second, f.model());
        f.model().setSort(FileSortField::name, true);
        QCOMPARE(checked(second), (QStringList{QStringLiteral("Name"), QStringLiteral("Ascending")}));
        // One group for the field and one for the direction. Four would mean that the groups of
        // the first filling had stayed behind.
        QCOMPARE(second.findChildren<QActionGroup *>().size(), 2);
    }

    // With the preview pane under the list the status bar still ends the column, below the
    // pane, rather than sitting between the list and the pane.
    void statusBarEndsTheColumnUnderThePreviewPane()
    {
        PaneFixture f;
        f.view().setShowPreviewPane(true);
        auto *pane = f.pane().findChild<PreviewPane *>();
        auto *status = f.pane().findChild<StatusBar *>();
        QVERIFY(pane && status);
        // Showing the pane and laying it out may take a few turns of the event loop, so this
        // waits. The rest holds only for a pane placed under the list, not beside it.
        QTRY_VERIFY(pane->isVisible() && !pane->isBeside());
        // Brings every widget into the coordinates of the files pane, as positions relative to
        // different parents cannot be compared.
        const auto within = [&f](QWidget *w) { return QRect(w->mapTo(&f.pane(), QPoint(0, 0)), w->size()); };
        QVERIFY(within(status).top() > within(pane).bottom());
        QVERIFY(within(status).top() > within(f.table).bottom());
        // QRect::bottom is the last row inside the rectangle, one less than top plus height: in a
        // pane 600 high a bar at the very end has its bottom at 599.
        QCOMPARE(within(status).bottom(), f.pane().height() - 1);
        QCOMPARE(within(status).width(), f.pane().width());
    }

    void everyControlHasAName()
    {
        PaneFixture f;
        // A filter text brings up the clear buttons, which stay hidden otherwise, so that they are
        // checked for names as well.
        f.model().setFilterText(QStringLiteral("a"));
        QCOMPARE(unnamedControls(f.window.get()), QStringList{});
    }
};

// Widgets, focus and screen grabs need a full application object, which this macro creates before
// it runs the tests.
QTEST_MAIN(TestFilesPane)
#include "tst_filespane.moc"
