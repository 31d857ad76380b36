/*
 * Drives a file table in a window with synthetic mouse, key, help, menu and drag events, then
 * checks what is selected, edited, opened, drawn, announced and read out. Test functions build
 * their own TableFixture, so rows and selection do not carry over; what they share is the URL
 * sink, registered before each run and emptied after it. Input goes to the table's viewport or to
 * the open editor and changes the view or the model. Names are computed in the background, so
 * f.settle() has to come before a check on them. Tests of widths and painting put crafted rows
 * straight into the model to have exact texts to compare.
 */
#include "window/CraftedRow.h"
#include "window/FileTableFixture.h"
#include "app/UrlSink.h"
#include "support/AccessibilityAudit.h"
#include "window/files/FileListActions.h"
#include "window/files/FileRowDelegate.h"
#include "window/files/NameColumnGauge.h"
#include "window/common/InlineNameField.h"
#include "window/common/NewNameCell.h"
#include "window/style/Colors.h"
#include "window/style/SymbolIcons.h"
#include "window/style/TextStyles.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>

using NamePairs = QList<QPair<QString, QString>>; // current and new names
// Makes the pair list known to the meta-type system, which QTest's data tables use to store a
// column and fetch it again. The alias is needed because the macro would split the written-out
// type at its comma.
Q_DECLARE_METATYPE(NamePairs)

namespace {

// In name order the rows are 0 to 4. The two .txt files come first, so the jpg filter hides rows 0
// and 1 and moves c.jpg from row 2 to row 0.
const QStringList fiveFiles = {"a.txt", "b.txt", "c.jpg", "d.jpg", "e.jpg"};

// Separators become "-", so one list comparison checks the titles, their order and their grouping.
QStringList menuTitles(QMenu *menu)
{
    QStringList result;
    for (QAction *action : menu->actions())
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

// Finds the first entry whose text is exactly the title, the ellipsis character included, and
// gives null when there is none. Callers have to check the result before they use it.
QAction *action(QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// Keeps the order of the rows, so a comparison checks the sorting as well as which files are
// there.
QStringList oldNames(const QList<RenameRow> &rows)
{
    QStringList names;
    for (const RenameRow &row : rows)
        names.append(row.oldName);
    return names;
}

// The open editor of a new name once it has set itself up, or null.
InlineNameField *editorOf(TableFixture &f)
{
    // The cast gives null both when no editor is open and when the widget is of another class. The
    // wait runs the event loop, which lets the field finish the setup it does after it was
    // created; keys sent earlier could meet a half-prepared field.
    auto *field = qobject_cast<InlineNameField *>(f.table->newNameEditor());
    if (!field || !QTest::qWaitFor([field] { return field->isSetUp(); }))
        return nullptr;
    return field;
}

using KeyList = QList<QPair<int, int>>; // key and modifiers

// Runs a rename of the whole list, so that its result is shown.
void showResult(TableFixture &f)
{
    // The result is read right after settle(), so the rename has to have ended by then. Tests use
    // this state as the one in which the list refuses edits and removals.
    f.model().rename();
    f.settle();
    // A failing QVERIFY returns from this helper, not from the test that called it; the failure is
    // recorded and the test runs on.
    QVERIFY(f.model().lastResult());
}

// Photos of a camera, a few seconds or minutes apart, and the names a date renamer gives
// them; the pages of a scanner, and the names of a numbering renamer.
NamePairs cameraNames()
{
    // The current names share their first 13 characters, "IMG_20261217_", and differ in the time
    // after it. The new names end with the same time and extension, so namesTellFilesApart() can
    // check one ending, such as "142233.jpg", in both columns.
    NamePairs names;
    for (const char *time : {"142233", "142243", "142303", "142353", "142413", "143003"})
        names.append({QStringLiteral("IMG_20261217_%1.jpg").arg(QLatin1String(time)),
                      QStringLiteral("2026-12-17 Christmas at the lake_%1.jpg").arg(QLatin1String(time))});
    return names;
}

NamePairs scannerNames()
{
    NamePairs names;
    // The page stands plain in the current name and with two digits in the new one: page 1 gives
    // "Scanned Document 2026-12-17 (1).pdf" and "Receipts for the tax return 2026 page 01.pdf".
    for (int page = 1; page <= 6; ++page)
        names.append({QStringLiteral("Scanned Document 2026-12-17 (%1).pdf").arg(page),
                      QStringLiteral("Receipts for the tax return 2026 page %1.pdf").arg(page, 2, 10, QChar(u'0'))});
    return names;
}

// Fills %1 in both patterns with 1 up to count, so row 0 holds number 1. With "%1.jpg" and the
// default count the current names run from "1.jpg" to "6.jpg".
NamePairs namesOf(const QString &oldPattern, const QString &newPattern, int count = 6)
{
    NamePairs names;
    for (int i = 1; i <= count; ++i)
        names.append({oldPattern.arg(i), newPattern.arg(i)});
    return names;
}

// The window at `size` showing rows of these names, measured.
QList<RenameRow> showNames(TableFixture &f, const NamePairs &names, QSize size)
{
    // The window gets its size before the rows arrive, so the columns are divided for the final
    // width. settle() waits for the names to be measured, and the events processed after it bring
    // the layout up to date before a caller grabs or measures. The crafted rows are returned as
    // the expected texts.
    f.window->resize(size);
    QList<RenameRow> rows;
    for (const auto &[oldName, newName] : names)
        rows.append(craftedRow(oldName, newName));
    ControllerTestAccess::setRows(f.model(), rows);
    f.settle();
    QApplication::processEvents();
    return rows;
}

// The help text that a pointer resting on a cell shows, or empty.
QString toolTipAt(TableFixture &f, int row, int column)
{
    // Qt hides a help text with a short delay. Without this wait, of at most two seconds, the text
    // of the cell asked about before could be taken for this cell's.
    QToolTip::hideText();
    QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
    const QPoint at = f.table->visualRect(f.tableModel().index(row, column)).center();
    // The event is sent directly, so its handling is over when sendEvent() returns and the help
    // text can be read at once.
    QHelpEvent event(QEvent::ToolTip, at, f.table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(f.table->viewport(), &event);
    // A Qt event starts out accepted, so acceptance alone does not prove that a text came up; the
    // tip has to be visible as well.
    return event.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The offscreen platform ends every drag at once, without its event loop: the drag tests
// run on a virtual X server instead (window/tst_filetable_drags).
#define skipWithoutDrags()                                                                                    \
    do {                                                                                                     \
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))                                   \
            QSKIP("drags need a platform that runs them: see window/tst_filetable_drags");                    \
    } while (false)

// Drags with the left button through the table's viewport from `from` to `to`: press,
// a move past the drag distance (which starts the drag and its event loop), then, from
// within that loop, moves to `to`, `whileOver`, and the release there. Returns whether a
// drag started.
bool dragInTable(TableFixture &f, QPoint from, QPoint to, const std::function<void()> &whileOver = {})
{
    QWidget *viewport = f.table->viewport();
    // `button` is the one that caused the event and `buttons` are those held during it. A move has
    // no cause, so it passes NoButton with the left button held, which is what makes it a dragging
    // move.
    const auto send = [viewport](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    bool started = false;
    // A drag blocks inside its own event loop until the release, so the rest of the gesture cannot
    // simply follow the first move in this function. The zero timer fires within that loop and
    // plays the remaining moves and the release there.
    QTimer inDrag;
    inDrag.setSingleShot(true);
    QObject::connect(&inDrag, &QTimer::timeout, viewport, [&] {
        started = true;
        // Continues from where the move that started the drag left the pointer. The four steps go
        // by quarters of the way and end exactly on `to`: from y 20 to y 100 they stop at 40, 60,
        // 80 and 100.
        const QPoint start = from + QPoint(0, QApplication::startDragDistance() + 2);
        for (int step = 1; step <= 4; ++step)
            send(QEvent::MouseMove, start + (to - start) * step / 4, Qt::NoButton, Qt::LeftButton);
        if (whileOver)
            whileOver();
        // Ends the drag's loop, which lets the move below return. It comes after `whileOver`,
        // because the mark of the drop place shows only while the rows still hover.
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    });
    // Has to be running before the press and the move are sent: once a drag has begun, control
    // does not come back here until it is over.
    inDrag.start(0);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Two pixels beyond the start distance, straight down. If a drag begins, this call returns
    // after the release, with `started` already set.
    send(QEvent::MouseMove, from + QPoint(0, QApplication::startDragDistance() + 2), Qt::NoButton, Qt::LeftButton);
    // The timer has had no loop to fire in. It has to be stopped before events are processed
    // below, or it would fire then and set `started` although no drag ran.
    if (!started) {
        // No drag began: end the gesture where it is.
        inDrag.stop();
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    return started;
}

} // namespace

// QTest calls the private slots: a slot whose name ends in _data fills the table for the test of
// that name, which then runs once for each of its rows. init() and cleanup() run around each of
// those runs, not just once per test function.
class TestFileTable : public QObject
{
    Q_OBJECT

private slots:
    // QDesktopServices hands file URLs to this object's slot called "open" instead of to the
    // desktop, so opening a file starts no application and the tests can count the requests.
    void init() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "open"); }
    void cleanup()
    {
        // The handler is registered for the whole process and would outlast the test. The recorded
        // URLs have to go too, or the next run would find them in its own count.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        m_opened.urls.clear();
    }

    // Steps: "click:N" (and "ctrl:", "shift:", "ctrlshift:"), "jpg" (show only the .jpg
    // files: a.txt and b.txt are hidden).
    void clicks_data()
    {
        // The steps run in order on `fiveFiles`. The expected selection is in list order, and the
        // anchor is given by file name because row numbers change when the filter comes on.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("plain") << QStringList{"click:1"} << QStringList{"b.txt"} << "b.txt";
        QTest::newRow("plain replaces") << QStringList{"click:1", "click:3"} << QStringList{"d.jpg"} << "d.jpg";
        QTest::newRow("ctrl adds") << QStringList{"click:1", "ctrl:3"} << QStringList{"b.txt", "d.jpg"} << "d.jpg";
        // A Ctrl click that takes a row out of the selection still makes it the anchor, so the
        // anchor may be a row that is not selected.
        QTest::newRow("ctrl removes, and anchors") << QStringList{"click:1", "ctrl:3", "ctrl:1"} << QStringList{"d.jpg"}
                                                   << "b.txt";
        // With no anchor to extend from, a Shift click acts like a plain one and sets the anchor.
        QTest::newRow("shift without anchor") << QStringList{"shift:2"} << QStringList{"c.jpg"} << "c.jpg";
        QTest::newRow("shift range, ends included")
            << QStringList{"shift:2", "shift:4"} << QStringList{"c.jpg", "d.jpg", "e.jpg"} << "c.jpg";
        // The plain click on row 3 drops rows 0 and 4 and anchors there. Shift on row 1 then
        // selects rows 1 to 3 and leaves the anchor at d.jpg.
        QTest::newRow("shift range upwards replaces")
            << QStringList{"click:0", "ctrl:4", "click:3", "shift:1"} << QStringList{"b.txt", "c.jpg", "d.jpg"}
            << "d.jpg";
        // Ctrl on row 4 makes e.jpg the anchor. Ctrl and Shift on row 2 then add rows 2 to 4,
        // while a.txt, selected before and outside the range, stays.
        QTest::newRow("ctrl shift adds the range")
            << QStringList{"click:0", "ctrl:4", "ctrlshift:2"} << QStringList{"a.txt", "c.jpg", "d.jpg", "e.jpg"}
            << "e.jpg";
        // After "jpg" the rows are c, d, e.
        QTest::newRow("hidden anchor: plain click") << QStringList{"click:0", "jpg", "shift:2"}
                                                    << QStringList{"e.jpg"} << "e.jpg";
        // Row 1 of the filtered list is d.jpg. The expected names hold d.jpg alone, although a.txt
        // is still selected while hidden; clicks() checks that by its id.
        QTest::newRow("hidden rows stay selected")
            << QStringList{"click:0", "jpg", "ctrl:1"} << QStringList{"d.jpg"} << "d.jpg";
    }
    void clicks()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, selected);
        QFETCH(QString, anchor);
        TableFixture f(fiveFiles);
        // Taken while row 0 is still a.txt; once the filter is on, row 0 is another file.
        const QUuid first = f.id(0);
        for (const QString &step : steps) {
            if (step == QLatin1String("jpg")) {
                f.model().toggleExtensionFilter(QStringLiteral("jpg"));
                f.settle();
                // From here on the row numbers in the steps count the three rows that are left,
                // c.jpg, d.jpg and e.jpg.
                QCOMPARE(f.tableModel().rowCount(), 3);
                continue;
            }
            // "ctrlshift:2" gives the kind "ctrlshift" and row 2. The kind is searched for both
            // words, so the combined form sets both modifiers.
            const QString kind = step.section(u':', 0, 0);
            const int row = step.section(u':', 1).toInt();
            Qt::KeyboardModifiers modifiers;
            if (kind.contains(QLatin1String("ctrl")))
                modifiers |= Qt::ControlModifier;
            if (kind.contains(QLatin1String("shift")))
                modifiers |= Qt::ShiftModifier;
            // Alt and Meta play no part.
            f.click(row, modifiers | Qt::AltModifier);
        }
        QCOMPARE(f.selectedNames(), selected);
        QVERIFY(f.view().fileSelectionAnchor());
        QCOMPARE(f.model().rowAndItem(f.view().fileSelectionAnchor())->first.oldName, anchor);
        // Applies to the two runs with a filter. After "ctrl:1" the hidden a.txt has to be
        // selected still. After "shift:2", whose anchor is hidden, the click counts as a plain
        // one, and a.txt has to be gone.
        if (steps.contains(QStringLiteral("jpg")) && !selected.contains(QStringLiteral("a.txt"))) {
            // A row the filter hides stays selected unless a click replaced the selection.
            QCOMPARE(f.view().selectedRows().contains(first), steps.last().startsWith(QLatin1String("ctrl")));
        }
        // The selection is kept by id in the view's selectedRows(). A second one in Qt's selection
        // model could disagree with it after a filter or a sort.
        QVERIFY2(f.table->selectionModel()->selectedIndexes().isEmpty(), "the table's own selection stays empty");
    }

    // The second click of a double-click runs the rule again, then the double-click's
    // action: the name opens the file, the new name starts editing it.
    void doubleClicks_data()
    {
        // `opens` also decides what must not happen: a double-click either opens the file or
        // starts editing, and the test checks both sides.
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("opens");
        QTest::newRow("name opens") << int(FileTableModel::NameColumn) << Qt::KeyboardModifiers() << QStringList{"c.jpg"}
                                    << true;
        QTest::newRow("badge opens") << int(FileTableModel::BadgeColumn) << Qt::KeyboardModifiers()
                                     << QStringList{"c.jpg"} << true;
        // a.txt and b.txt are selected beforehand. The first click adds c.jpg and the second takes
        // it out again, yet the double-click still opens c.jpg.
        QTest::newRow("ctrl toggles twice") << int(FileTableModel::NameColumn)
                                            << Qt::KeyboardModifiers(Qt::ControlModifier)
                                            << QStringList{"a.txt", "b.txt"} << true;
        QTest::newRow("new name edits") << int(FileTableModel::NewNameColumn) << Qt::KeyboardModifiers()
                                        << QStringList{"c.jpg"} << false;
    }
    void doubleClicks()
    {
        QFETCH(int, column);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QStringList, selected);
        QFETCH(bool, opens);
        TableFixture f(fiveFiles);
        // Two other rows are selected first, so a plain double-click on row 2 shows that it
        // replaces the selection, and one with Ctrl shows that it keeps it.
        f.click(0);
        f.click(1, Qt::ControlModifier);
        f.doubleClick(2, column, modifiers);
        QCOMPARE(f.selectedNames(), selected);
        // Comparing the whole list also catches a file that was opened twice, once for each click.
        QCOMPARE(m_opened.urls, opens ? QList<QUrl>{QUrl::fromLocalFile(f.folder() + "/c.jpg")} : QList<QUrl>{});
        QCOMPARE(f.view().editingNewNameID().has_value(), !opens);
        if (!opens) {
            InlineNameField *field = editorOf(f);
            QVERIFY(field);
            // The editor starts with the computed new name, prefix included, not with the file's
            // current name.
            QCOMPARE(field->text(), QStringLiteral("x_c.jpg"));
            QVERIFY(field->hasFocus());
        }
    }

    void headerSorts_data()
    {
        // An empty field stands for the manual order, where no column is sorted. `field` and
        // `ascending` are the state before the click, and the last two columns the state after it.
        QTest::addColumn<std::optional<FileSortField>>("field");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<bool>("clickNewName");
        QTest::addColumn<FileSortField>("sorted");
        QTest::addColumn<bool>("sortedAscending");
        QTest::newRow("sorted column flips") << std::optional(FileSortField::name) << true << false
                                             << FileSortField::name << false;
        QTest::newRow("and flips back") << std::optional(FileSortField::name) << false << false << FileSortField::name
                                        << true;
        // The list is descending before the click, so the ascending result shows that a newly
        // chosen column does not take over the old direction.
        QTest::newRow("other column ascends") << std::optional(FileSortField::name) << false << true
                                              << FileSortField::newName << true;
        // Neither header button stands for the date, so a click on either one counts as a change
        // of column.
        QTest::newRow("by date, ascends") << std::optional(FileSortField::dateTaken) << false << true
                                          << FileSortField::newName << true;
        QTest::newRow("manual order, ascends") << std::optional<FileSortField>() << false << false
                                               << FileSortField::name << true;
    }
    void headerSorts()
    {
        QFETCH(std::optional<FileSortField>, field);
        QFETCH(bool, ascending);
        QFETCH(bool, clickNewName);
        TableFixture f;
        f.model().setSort(field, ascending);
        FileListHeader *header = f.fileList().header();
        SortHeaderButton *clicked = clickNewName ? header->newNameButton() : header->nameButton();
        SortHeaderButton *other = clickNewName ? header->nameButton() : header->newNameButton();
        QCOMPARE(clicked->accessibleName(), QStringLiteral("Sort by ") + clicked->text());
        QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(5, clicked->height() / 2));
        // The manual-order run starts without a sort field; the click has to have set one before
        // it can be read here.
        QTEST(*f.model().sortField(), "sorted");
        QTEST(f.model().sortAscending(), "sortedAscending");
        // The chevron marks the sorted column alone, so the button not clicked has to lose its own
        // if it had one.
        QVERIFY(clicked->isChevronShown());
        QCOMPARE(clicked->isAscending(), f.model().sortAscending());
        QVERIFY(!other->isChevronShown());
    }

    // The titles stand over the texts of their columns, whatever the table's width.
    void headerLinesUpWithColumns()
    {
        TableFixture f;
        for (int width : {1020, 1400}) {
            f.window->resize(width, 560);
            QApplication::processEvents();
            FileListHeader *header = f.fileList().header();
            // The header and the viewport are different widgets with their own coordinates, so
            // both positions are mapped to the window before they are compared.
            const int newNameColumn =
                f.table->viewport()->mapTo(f.window.get(), QPoint(f.table->columnViewportPosition(2), 0)).x();
            QCOMPARE(header->newNameButton()->mapTo(f.window.get(), QPoint(0, 0)).x(), newNameColumn);
            QCOMPARE(f.table->columnWidth(FileTableModel::BadgeColumn), RenamerView::badgeColumnWidth);
            // The badge column has a fixed width and the two name columns share the rest to the
            // pixel. Rounding may not leave a gap or push the table beyond its viewport.
            const int names = f.table->viewport()->width() - RenamerView::badgeColumnWidth;
            QCOMPARE(f.table->columnWidth(0) + f.table->columnWidth(2), names);
        }
    }

    // At the window's default and smallest sizes, the names of photos and scans that
    // differ only near their end still differ as drawn, in both columns; a cut name is whole
    // in its tooltip and for a screen reader.
    void namesTellFilesApart_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<NamePairs>("names");
        QTest::newRow("camera, default size") << QSize(1020, 560) << cameraNames();
        QTest::newRow("camera, smallest size") << QSize(1000, 480) << cameraNames();
        QTest::newRow("scanner, default size") << QSize(1020, 560) << scannerNames();
        QTest::newRow("scanner, smallest size") << QSize(1000, 480) << scannerNames();
    }

    void namesTellFilesApart()
    {
        QFETCH(QSize, size);
        QFETCH(NamePairs, names);
        TableFixture f(QStringList{});
        const QList<RenameRow> rows = showNames(f, names, size);
        saveScreenshot(f.window.get(), QStringLiteral("name-columns ") + QLatin1String(QTest::currentDataTag()));
        const QImage picture = f.table->viewport()->grab().toImage();
        // The grabbed picture is in device pixels and the cell rectangles are in logical ones. At
        // a ratio of 2, a cell whose top is at y 30 is copied from y 60.
        const qreal scale = picture.devicePixelRatio();
        const auto drawn = [&](int row, int column) {
            const QRect cell = f.table->visualRect(f.tableModel().index(row, column));
            return picture.copy(QRect((QPointF(cell.topLeft()) * scale).toPoint(), cell.size() * scale));
        };
        // Screen readers get their text through this interface, which has to give the whole name
        // even where the drawn one is cut.
        QAccessibleTableInterface *cells = QAccessible::queryAccessibleInterface(f.table)->tableInterface();
        for (int column : {int(FileTableModel::NameColumn), int(FileTableModel::NewNameColumn)}) {
            bool anyCut = false;
            for (int row = 0; row < rows.size(); ++row) {
                // The uncut text this cell stands for; what the table shows either equals it or is
                // a shortened form.
                const QString whole = column == FileTableModel::NameColumn ? rows[row].oldName : rows[row].newName;
                const QString shown = f.table->shownText(row, column);
                QCOMPARE(cells->cellAt(row, column)->text(QAccessible::Name), whole);
                // A difference means the name was cut. Then the ellipsis character has to mark the
                // cut, and the help text has to give back what is lacking.
                if (shown != whole) {
                    anyCut = true;
                    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
                    QCOMPARE(toolTipAt(f, row, column), whole);
                }
                // Rows are compared with the one above, and the first has none. Neighbours are the
                // hardest pairs, because their times or page numbers lie closest together.
                if (row == 0)
                    continue;
                // Different texts do not yet prove a visible difference, since painting could clip
                // the part that differs. So the text is compared here and the pixels after it.
                QVERIFY2(shown != f.table->shownText(row - 1, column),
                         qPrintable(QStringLiteral("rows %1 and %2 both show %3").arg(row - 1).arg(row).arg(shown)));
                QVERIFY2(drawn(row, column) != drawn(row - 1, column),
                         qPrintable(QStringLiteral("rows %1 and %2 are drawn alike").arg(row - 1).arg(row)));
            }
            // The smallest window cuts the camera's names: what tells them apart stays.
            if (anyCut && names == cameraNames()) {
                // mid(13) drops "IMG_20261217_" and leaves, for example, "142233.jpg". The new
                // name ends the same way, so the current name supplies the expected ending for
                // both columns.
                for (int row = 0; row < rows.size(); ++row)
                    QVERIFY2(f.table->shownText(row, column).endsWith(rows[row].oldName.mid(13)),
                             qPrintable(f.table->shownText(row, column)));
            }
        }
    }

    // The names' room is shared by the names' widths: short current names beside long
    // new names show whole and leave the rest to the new names, and the reverse.
    void splitFollowsTheNames_data()
    {
        // The two `Whole` flags hold for all six rows of a case: false means that each name in
        // that column is cut, not just some of them.
        QTest::addColumn<NamePairs>("names");
        QTest::addColumn<bool>("nameWhole");
        QTest::addColumn<bool>("newNameWhole");
        QTest::addColumn<bool>("newNamesWider");
        QTest::newRow("short current, long new")
            << namesOf(QStringLiteral("%1.jpg"), QStringLiteral("2026-12-17 Christmas at the lake with everyone_%1.jpg"))
            << true << false << true;
        QTest::newRow("long current, short new")
            << namesOf(QStringLiteral("Christmas at the lake with everyone 2026-12-17_%1.jpg"), QStringLiteral("Lake %1.jpg"))
            << false << true << false;
        // Both columns have room here and in the next case. The names then decide which column is
        // wider, not which one is whole.
        QTest::newRow("current a little longer, both fit")
            << namesOf(QStringLiteral("Scanned Document (%1).pdf"), QStringLiteral("Receipt %1.pdf")) << true << true
            << false;
        QTest::newRow("new a little longer, both fit")
            << namesOf(QStringLiteral("DSC%1.JPG"), QStringLiteral("Garden in spring %1.jpg")) << true << true << true;
    }

    void splitFollowsTheNames()
    {
        QFETCH(NamePairs, names);
        QFETCH(bool, nameWhole);
        QFETCH(bool, newNameWhole);
        QFETCH(bool, newNamesWider);
        TableFixture f(QStringList{});
        const QList<RenameRow> rows = showNames(f, names, QSize(1020, 560));
        for (int row = 0; row < rows.size(); ++row) {
            // Compares two truth values, so a name shown whole fails the test where a cut one is
            // expected.
            QCOMPARE(f.table->shownText(row, FileTableModel::NameColumn) == rows[row].oldName, nameWhole);
            QCOMPARE(f.table->shownText(row, FileTableModel::NewNameColumn) == rows[row].newName, newNameWhole);
        }
        QCOMPARE(f.table->columnWidth(FileTableModel::NewNameColumn) > f.table->columnWidth(FileTableModel::NameColumn),
                 newNamesWider);
        // The titles stand over their columns, whole.
        FileListHeader *header = f.fileList().header();
        // Long names in one column may not squeeze the other column's title below the width it
        // asks for.
        for (SortHeaderButton *title : {header->nameButton(), header->newNameButton()})
            QVERIFY2(title->width() >= title->sizeHint().width(), qPrintable(title->text()));
        // While the other names are cut, the column of whole names keeps no room to spare
        // beyond its title's.
        if (nameWhole != newNameWhole) {
            // The expected width is worked out with the widths the row delegate computes for the
            // table's font, so the exact comparison below holds whatever font is in use.
            const FileRowDelegate::CellWidths cells(f.table->font());
            SortHeaderButton *title = nameWhole ? header->nameButton() : header->newNameButton();
            // The title and its inset are the lower bound: where the names are narrower, the title
            // decides. The loop then widens this to the longest whole name, and the column has to
            // match the result to the pixel.
            int widest = title->sizeHint().width() + FileRowDelegate::rowInset;
            for (const RenameRow &row : rows)
                widest = std::max(widest, nameWhole ? cells.name(row).whole : cells.newName(row)->whole);
            QCOMPARE(f.table->columnWidth(nameWhole ? FileTableModel::NameColumn : FileTableModel::NewNameColumn), widest);
        }
    }

    // A long list is measured off the window's thread, as it arrives; the columns follow
    // when the measure ends. A few very long names do not take the room of all the others.
    void aLongListIsMeasuredAway()
    {
        TableFixture f(QStringList{});
        f.window->resize(1020, 560);
        QList<RenameRow> rows;
        // The list has to be long enough to be measured in the background, which the test checks
        // before it settles. Row 1 pairs "1.jpg" with "Christmas at the lake_1.jpg".
        for (int i = 0; i < 3000; ++i) {
            const QString name = QStringLiteral("%1.jpg").arg(i);
            rows.append(craftedRow(name, QStringLiteral("Christmas at the lake_") + name));
        }
        // Gives rows 0, 100 and so on up to 2900 a very long current name: 30 of 3000, or one in a
        // hundred. Row 1 keeps its short name for the checks at the end.
        for (int i = 0; i < 30; ++i)
            rows[i * 100].oldName = QStringLiteral("A photo with a very long name that goes on and on %1.jpg").arg(i);
        ControllerTestAccess::setRows(f.model(), rows);
        // Not settle(), which would wait for the measure to end; the next lines need to see it
        // still running.
        QApplication::processEvents();
        NameColumnGauge *gauge = f.table->nameColumnGauge();
        QVERIFY(gauge->isMeasuring());
        // The width from before the measure. The current names are mostly short, so the column has
        // to become narrower once they are known, in spite of the 30 long ones.
        const int before = f.table->columnWidth(FileTableModel::NameColumn);
        f.settle();
        QVERIFY(!gauge->isMeasuring());
        QVERIFY(gauge->needs());
        QVERIFY(f.table->columnWidth(FileTableModel::NameColumn) < before);
        // The new name is the longer of the two, so it shows whole only if the narrower first
        // column has passed its room on.
        QCOMPARE(f.table->shownText(1, FileTableModel::NameColumn), rows[1].oldName);
        QCOMPARE(f.table->shownText(1, FileTableModel::NewNameColumn), rows[1].newName);
    }

    void slotsKeepTheirPlaces()
    {
        TableFixture f;
        FileList &list = f.fileList();
        auto *bar = new QWidget;
        bar->setFixedHeight(20);
        auto *notices = new QWidget;
        notices->setFixedHeight(20);
        auto *status = new QWidget;
        status->setFixedHeight(20);
        // The slots are filled in another order than they stand in, from the bottom one to the top
        // one and then between, so the places cannot come from the order of the calls.
        list.setStatusBar(status);
        list.setFilterBar(bar);
        list.setNotices(notices);
        QApplication::processEvents();
        // mapTo() needs the list to be an ancestor of the widget, which holds once the setters
        // have taken the widgets in.
        const auto top = [&list](QWidget *w) { return w->mapTo(&list, QPoint(0, 0)).y(); };
        QCOMPARE(top(bar), 0);
        QVERIFY(top(list.header()) > top(bar));
        QVERIFY(top(f.table) > top(list.header()));
        QVERIFY(top(notices) > top(f.table));
        QVERIFY(top(status) > top(notices));
        // The status bar ends flush with the list's lower edge, with no room left under it.
        QCOMPARE(top(status) + status->height(), list.height());
        // Emptied again, a slot takes no room.
        list.setNotices(nullptr);
        list.setStatusBar(nullptr);
        QApplication::processEvents();
        // With both lower slots empty, the table itself has to reach the list's lower edge.
        QCOMPARE(f.table->mapTo(&list, QPoint(0, f.table->height())).y(), list.height());
    }

    // Names arriving for the same files announce one dataChanged; other files a layout
    // change in which persistent indexes follow their files; never a reset.
    void modelFollowsTheControllerInPlace()
    {
        // The fixture is filled before the spies are connected, so the signals of the first
        // filling are not counted.
        TableFixture f({"b.txt", "d.txt", "f.txt"});
        FileTableModel &model = f.tableModel();
        QSignalSpy data(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy rows(&model, &QAbstractItemModel::rowsInserted);

        // An edit of the renamer: the names, computed in the background, change the same rows.
        f.model().addAction(RenameActionType::addSuffix);
        // addAction() puts the new action last. A copy is changed and handed back under its id,
        // since the controller takes edits through setAction().
        RenameAction suffix = f.model().selectedRenamer()->actions.last();
        suffix.suffix = QStringLiteral("-1");
        f.model().setAction(QStringLiteral("r"), suffix.id, suffix);
        // Time is moved on by hand, so the test does not have to sleep for work that waits on this
        // clock.
        f.list.t.clock->advance(std::chrono::seconds(1));
        f.settle();
        QCOMPARE(model.rowAt(0).newName, QStringLiteral("x_b-1.txt"));
        // The names may arrive in more than one step, so the number of signals is open. What
        // counts is that each one spans rows 0 to 2, the same three files.
        QVERIFY(data.size() >= 1);
        for (const QList<QVariant> &change : data) {
            QCOMPARE(change.at(0).value<QModelIndex>().row(), 0);
            QCOMPARE(change.at(1).value<QModelIndex>().row(), 2);
        }
        // The files and their order are the same, so new names alone may not cause a layout
        // change.
        QCOMPARE(layouts.size(), 0);

        // Files added around them: one layout change, the indexes on the same files.
        const QPersistentModelIndex d(model.index(1, 2));
        const QPersistentModelIndex f6(model.index(2, 0));
        // Adding the same folder again brings in the three new files; those already listed do not
        // appear twice. The old rows are pushed apart, which is what the persistent indexes have
        // to follow.
        makeFiles(f.folder(), {"a.txt", "c.txt", "e.txt"});
        f.list.add(f.folder());
        f.settle();
        QCOMPARE(oldNames(model.rows()), QStringList({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"}));
        QVERIFY(layouts.size() >= 1);
        // d.txt moves from row 1 to row 3 as a.txt and c.txt come in above it, and f.txt moves
        // from row 2 to row 5. The column stays the same.
        QCOMPARE(d.row(), 3);
        QCOMPARE(d.column(), 2);
        QCOMPARE(f6.row(), 5);

        // A file removed: its index goes.
        f.model().removeFiles({model.rowAt(3).id});
        f.settle();
        QVERIFY(!d.isValid());
        QCOMPARE(f6.row(), 4);
        QCOMPARE(resets.size(), 0);
        // Three files were added, yet no insertion is announced: the change in the row count
        // travels within the layout change. Whoever listens to rowsInserted alone would miss it.
        QCOMPARE(rows.size(), 0);
        QCOMPARE(model.rowCount(), int(f.model().visibleRows().size()));
    }

    // An editor keeps its typed text, on its file's row, through real recomputes: an
    // action edit, a scan adding files (the row count changes within the layout change).
    void editorSurvivesRecomputes()
    {
        TableFixture f({"b.txt", "d.txt"});
        FileListActions::startEditingNewName(f.view(), f.id(1));
        InlineNameField *field = editorOf(f);
        QVERIFY(field);
        // Typing into a freshly opened editor replaces the name, as commits() shows. End puts the
        // cursor behind it, so the keys add to it.
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, QStringLiteral("-typed"));

        f.model().addAction(RenameActionType::addSuffix);
        f.settle();
        makeFiles(f.folder(), {"a.txt", "c.txt", "e.txt"});
        f.list.add(f.folder());
        f.settle();
        QCOMPARE(f.tableModel().rowCount(), 5);

        // It has to be the same widget, not a new one with the same text; a new one would lose the
        // cursor and what can be undone.
        QCOMPARE(f.table->newNameEditor(), field);
        QCOMPARE(field->text(), QStringLiteral("x_d.txt-typed"));
        // a.txt and c.txt have come in above d.txt, so the open editor has to lie over row 3,
        // where it began on row 1.
        QCOMPARE(f.table->indexAt(field->geometry().center()).row(), 3);
        QTest::keyClick(field, Qt::Key_Return);
        // The view ends the editing as soon as Return is handled. The stored name shows in the row
        // after the settle, and the widget goes later still, so it is waited for.
        QVERIFY(!f.view().editingNewNameID());
        f.settle();
        const RenameRow &row = f.tableModel().rowAt(3);
        QCOMPARE(row.oldName, QStringLiteral("d.txt"));
        QVERIFY(row.isManualName);
        QCOMPARE(row.newName, QStringLiteral("x_d.txt-typed"));
        QTRY_VERIFY(!f.table->newNameEditor());
        QVERIFY(f.table->hasFocus());
    }

    void editorClosesWhenItsRowGoes()
    {
        TableFixture f({"b.txt", "d.txt"});
        FileListActions::startEditingNewName(f.view(), f.id(1));
        InlineNameField *field = editorOf(f);
        QVERIFY(field);
        // The pointer becomes null when the widget is destroyed. That happens at some later turn
        // of the event loop, after which `field` itself may not be used.
        QPointer<InlineNameField> watched(field);
        f.model().removeFiles({f.id(1)});
        f.settle();
        QTRY_VERIFY(!watched);
        QVERIFY(!f.view().editingNewNameID());
        QCOMPARE(f.tableModel().rowCount(), 1);
    }

    // What a commit stores.
    void commits_data()
    {
        QTest::addColumn<QString>("typed"); // "-" for no typing
        QTest::addColumn<bool>("pendingWhenOpened");
        QTest::addColumn<bool>("namesArriveBeforeCommit");
        QTest::addColumn<bool>("stored");
        QTest::newRow("typed name") << "Bee.txt" << false << false << true;
        QTest::newRow("unchanged name") << "-" << false << false << false;
        // A pending row has no computed name yet, so the editor opens with the current one.
        // Pressing Return on it untouched may not turn "b.txt" into a name typed by hand.
        QTest::newRow("pending row, unchanged old name") << "-" << true << false << false;
        // The computed name arrives while the editor still shows "b.txt". The text now differs
        // from the row's new name, but the user typed nothing, so nothing is stored.
        QTest::newRow("pending row, names arrive, untouched") << "-" << true << true << false;
        QTest::newRow("pending row, typed") << "Bee.txt" << true << true << true;
    }
    void commits()
    {
        QFETCH(QString, typed);
        QFETCH(bool, pendingWhenOpened);
        QFETCH(bool, namesArriveBeforeCommit);
        QFETCH(bool, stored);
        TableFixture f({"a.txt", "b.txt"});
        if (pendingWhenOpened) {
            // Row 1 alone is made to wait for its name; it is the row edited below.
            f.showNamesPending({1});
            QVERIFY(f.tableModel().rowAt(1).isNamePending);
        }
        f.doubleClick(1, FileTableModel::NewNameColumn);
        InlineNameField *field = editorOf(f);
        QVERIFY(field);
        QCOMPARE(field->text(), pendingWhenOpened ? QStringLiteral("b.txt") : QStringLiteral("x_b.txt"));
        if (typed != QLatin1String("-"))
            QTest::keyClicks(field, typed);
        // settle() lets the waiting name arrive under the open editor. In the other runs it
        // arrives, if at all, after the commit.
        if (namesArriveBeforeCommit)
            f.settle();
        QTest::keyClick(field, Qt::Key_Return);
        f.settle();
        // The manual flag tells a stored name from a computed one, even where both texts would be
        // equal.
        QCOMPARE(f.tableModel().rowAt(1).isManualName, stored);
        if (stored)
            QCOMPARE(f.tableModel().rowAt(1).newName, typed);
    }

    void typedNamesAreRestoredOrCleared()
    {
        TableFixture f({"a.txt", "b.txt"});
        f.model().renameRowInline(QStringLiteral("Typed.txt"), f.id(1));
        f.settle();
        // The first pass commits the typed name unchanged, and it has to stay typed. The second
        // commits an empty text, which clears it and brings back the renamer's "x_b.txt".
        for (const QString &text : {QStringLiteral("Typed.txt"), QString()}) {
            FileListActions::startEditingNewName(f.view(), f.id(1));
            InlineNameField *field = editorOf(f);
            QVERIFY(field);
            field->setText(text);
            QTest::keyClick(field, Qt::Key_Return);
            f.settle();
            QCOMPARE(f.tableModel().rowAt(1).isManualName, !text.isEmpty());
        }
        QCOMPARE(f.tableModel().rowAt(1).newName, QStringLiteral("x_b.txt"));
    }

    void escapeCancels()
    {
        TableFixture f({"a.txt", "b.txt"});
        f.doubleClick(0, FileTableModel::NewNameColumn);
        InlineNameField *field = editorOf(f);
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("zzz"));
        QTest::keyClick(field, Qt::Key_Escape);
        // Editing ends at once. The settle after it gives a wrongly stored "zzz" the time to show
        // up in the row.
        QVERIFY(!f.view().editingNewNameID());
        f.settle();
        QVERIFY(!f.tableModel().rowAt(0).isManualName);
    }

    // Another row's editing ends the first editor without its commit.
    void editingAnotherRowDropsTheFirst()
    {
        TableFixture f({"a.txt", "b.txt"});
        FileListActions::startEditingNewName(f.view(), f.id(0));
        InlineNameField *first = editorOf(f);
        QVERIFY(first);
        QTest::keyClicks(first, QStringLiteral("zzz"));
        // The second editing starts from the menu, not from a click in the table, so the first
        // editor has to end because of the request itself.
        QMenu *menu = FileListActions::rowContextMenu(f.view(), {f.id(1)});
        action(menu, QStringLiteral("Edit New Name\u2026"))->trigger();
        // The caller owns the menu that rowContextMenu() returns; elsewhere a unique_ptr holds it.
        delete menu;
        InlineNameField *second = editorOf(f);
        QVERIFY(second && second != first);
        QCOMPARE(second->text(), QStringLiteral("x_b.txt"));
        // Starting to edit a row selects it, although nothing was clicked here.
        QCOMPARE(f.selectedNames(), QStringList{"b.txt"});
        f.settle();
        QVERIFY(!f.tableModel().rowAt(0).isManualName);
    }

    void noEditingWhileTheListIsLocked()
    {
        TableFixture f({"a.txt", "b.txt"});
        showResult(f);
        // Emptied so that the checks below can show that a refused edit does not select the row
        // either.
        f.view().setSelectedRows({});
        FileListActions::startEditingNewName(f.view(), f.id(0));
        QVERIFY(!f.view().editingNewNameID());
        QVERIFY(f.view().selectedRows().isEmpty());
        f.doubleClick(0, FileTableModel::NewNameColumn);
        QVERIFY(!f.view().editingNewNameID());
        QVERIFY(!f.table->newNameEditor());
    }

    // Delete is the table's key, also where the window has a command on it.
    void deleteRemovesTheSelection()
    {
        TableFixture f;
        QAction command(QStringLiteral("Command on Delete"));
        // In Qt a window's shortcut goes ahead of the focused widget unless that widget claims the
        // key first. The action not being triggered shows that the table does claim it.
        command.setShortcut(Qt::Key_Delete);
        QSignalSpy triggered(&command, &QAction::triggered);
        f.window->addAction(&command);
        f.click(1);
        f.click(3, Qt::ControlModifier);
        f.table->setFocus();
        f.key(Qt::Key_Delete);
        QCOMPARE(triggered.size(), 0);
        // The selection is empty at once, while the files are looked for only after the settle.
        QVERIFY(f.view().selectedRows().isEmpty());
        f.settle();
        QCOMPARE(oldNames(f.model().rows()), QStringList({"a.txt", "c.txt", "e.txt"}));
    }

    void deleteEmptiesTheSelectionWhenRefused()
    {
        TableFixture f({"a.txt", "b.txt"});
        // With a result shown the list takes no removals. Delete still empties the selection, and
        // both files stay.
        showResult(f);
        f.view().setSelectedRows({f.model().rows().at(0).id});
        f.table->setFocus();
        f.key(Qt::Key_Delete);
        QVERIFY(f.view().selectedRows().isEmpty());
        f.settle();
        QCOMPARE(f.model().rows().size(), 2);
    }

    void deleteInTheEditorRemovesNoFile()
    {
        TableFixture f({"a.txt", "b.txt"});
        FileListActions::startEditingNewName(f.view(), f.id(0));
        InlineNameField *field = editorOf(f);
        QVERIFY(field);
        // At the start of "x_a.txt" Delete takes the "x" and leaves "_a.txt"; Backspace then has
        // nothing before the cursor. Had either key reached the table, a.txt would be gone from
        // the list.
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClick(field, Qt::Key_Backspace);
        f.settle();
        QCOMPARE(f.model().rows().size(), 2);
        QCOMPARE(field->text(), QStringLiteral("_a.txt"));
        // Opening the editor selected a.txt. It is still selected, so the table's Delete, which
        // empties the selection, did not run.
        QCOMPARE(f.selectedNames(), QStringList{"a.txt"});
    }

    // Keys from a start of row 1 clicked (the anchor); "ctrl" moves the current row only.
    void keys_data()
    {
        // Selected rows and the current row are checked apart, because Ctrl with an arrow and
        // Ctrl+A change one without the other. Modifiers are stored as numbers, with 0 for none.
        QTest::addColumn<KeyList>("keys");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<int>("current");
        using K = KeyList;
        QTest::newRow("down") << K{{Qt::Key_Down, 0}} << QStringList{"c.jpg"} << 2;
        QTest::newRow("up") << K{{Qt::Key_Up, 0}} << QStringList{"a.txt"} << 0;
        // Both steps extend from the anchor at row 1, first to row 2 and then to row 3, so the
        // range grows instead of starting anew at each step.
        QTest::newRow("shift down extends from the anchor")
            << K{{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Down, Qt::ShiftModifier}}
            << QStringList{"b.txt", "c.jpg", "d.jpg"} << 3;
        QTest::newRow("shift end") << K{{Qt::Key_End, Qt::ShiftModifier}}
                                   << QStringList{"b.txt", "c.jpg", "d.jpg", "e.jpg"} << 4;
        QTest::newRow("home") << K{{Qt::Key_Home, 0}} << QStringList{"a.txt"} << 0;
        // The five rows fit on one page, so a page down ends on the last one, row 4.
        QTest::newRow("page down") << K{{Qt::Key_PageDown, 0}} << QStringList{"e.jpg"} << 4;
        // The current row moves on to row 2 while b.txt, clicked before, stays the whole
        // selection.
        QTest::newRow("ctrl down moves only") << K{{Qt::Key_Down, Qt::ControlModifier}} << QStringList{"b.txt"} << 2;
        // The current row stays at 1, so a following arrow key goes on from where the user was.
        QTest::newRow("select all") << K{{Qt::Key_A, Qt::ControlModifier}} << fiveFiles << 1;
        QTest::newRow("typing finds a name") << K{{Qt::Key_D, 0}} << QStringList{"d.jpg"} << 3;
    }
    void keys()
    {
        QFETCH(KeyList, keys);
        TableFixture f(fiveFiles);
        f.click(1);
        f.table->setFocus();
        for (const auto &[key, modifiers] : keys)
            f.key(key, Qt::KeyboardModifiers(modifiers));
        QTEST(f.selectedNames(), "selected");
        QTEST(f.table->currentIndex().row(), "current");
    }

    void f2Edits()
    {
        TableFixture f;
        f.click(2);
        f.table->setFocus();
        f.key(Qt::Key_F2);
        // Compared by id, so F2 has to edit the selected row and not just any row.
        QCOMPARE(f.view().editingNewNameID(), std::optional(f.id(2)));
        QVERIFY(editorOf(f));
    }

    void menuItems_data()
    {
        QTest::addColumn<QList<int>>("rows"); // -1: an id the list does not hold
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("one row") << QList<int>{1}
                                 << QStringList{"Edit New Name\u2026", "-", "Open File", "Preview",
                                                "Reveal in File Manager", "-", "Remove File"};
        // With no row behind the id there is no name to edit or give back. The first group is
        // empty, and the menu starts with a separator.
        QTest::newRow("unknown id") << QList<int>{-1}
                                    << QStringList{"-", "Open File", "Preview", "Reveal in File Manager", "-",
                                                   "Remove File"};
        // Editing is for one row, so it is left out. One typed name among the three rows is enough
        // for the menu to offer the renamer's names.
        QTest::newRow("one typed among three")
            << QList<int>{0, 1, 2}
            << QStringList{"Use Renamer's Name", "-", "Open 3 Files", "Preview", "Reveal in File Manager", "-",
                           "Remove 3 Files"};
        // These are the titles before the name is typed; menuItems() adds the further entry to
        // them itself.
        QTest::newRow("typed alone") << QList<int>{1}
                                     << QStringList{"Edit New Name\u2026", "-", "Open File", "Preview",
                                                    "Reveal in File Manager", "-", "Remove File"};
    }
    void menuItems()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, titles);
        TableFixture f;
        // The three-row case is the one that needs a typed name in row 1 before its menu is built.
        if (rows.size() == 3) {
            f.model().renameRowInline(QStringLiteral("Typed.txt"), f.id(1));
            f.settle();
        }
        QSet<QUuid> ids;
        // Row -1 becomes a freshly made id that belongs to no file.
        for (int row : rows)
            ids.insert(row < 0 ? QUuid::createUuid() : f.id(row));
        std::unique_ptr<QMenu> menu(FileListActions::rowContextMenu(f.view(), ids));
        QVERIFY(menu);
        QStringList shown = titles;
        if (QString(QTest::currentDataTag()) == QLatin1String("typed alone")) {
            // A row typed by hand offers its renamer's name back.
            f.model().renameRowInline(QStringLiteral("Typed.txt"), f.id(1));
            f.settle();
            // The menu is built from the rows as they stand at the call, so the one made before
            // the typing has to be replaced.
            menu.reset(FileListActions::rowContextMenu(f.view(), ids));
            // The entry stands second, after editing and before the first separator.
            shown.insert(1, QStringLiteral("Use Renamer's Name"));
        }
        QCOMPARE(menuTitles(menu.get()), shown);
        // The window's standard parts show files in the preview window.
        QVERIFY(action(menu.get(), QStringLiteral("Preview"))->isEnabled());
        // No rows means no menu at all: the function returns null, not an empty menu.
        QVERIFY(!FileListActions::rowContextMenu(f.view(), {}));
    }

    void menuActions()
    {
        TableFixture f;
        f.model().renameRowInline(QStringLiteral("Typed.txt"), f.id(1));
        f.settle();
        QList<QList<QUrl>> previewed;
        // The preview is replaced by a recorder, which takes a new window opened with these parts.
        RenamerViewParts parts = f.parts();
        parts.previewFiles = [&previewed](RenamerView &, const QList<QUrl> &urls) { previewed.append(urls); };
        f.open(std::move(parts));
        // The fixture's pointer still means the table of the window before, so it has to be looked
        // up again before it is used.
        f.table = f.window->findChild<FileTable *>();
        const QSet<QUuid> three = f.ids({0, 1, 2});
        // Builds a new menu for each action, because titles and entries depend on the rows at that
        // moment. The check comes before the trigger, since a title that is not found gives null.
        const auto trigger = [&f](const QSet<QUuid> &ids, const QString &title) {
            std::unique_ptr<QMenu> menu(FileListActions::rowContextMenu(f.view(), ids));
            QAction *item = action(menu.get(), title);
            QVERIFY2(item && item->isEnabled(), qPrintable(title));
            item->trigger();
        };
        // In list order. The ids are passed as a set, which has no order, so the actions have to
        // put the files in order themselves.
        const QList<QUrl> urls = {QUrl::fromLocalFile(f.folder() + "/a.txt"),
                                  QUrl::fromLocalFile(f.folder() + "/b.txt"),
                                  QUrl::fromLocalFile(f.folder() + "/c.txt")};

        trigger(three, QStringLiteral("Open 3 Files"));
        QCOMPARE(m_opened.urls, urls);
        trigger(three, QStringLiteral("Preview"));
        QCOMPARE(previewed, QList<QList<QUrl>>{urls});
        trigger(three, QStringLiteral("Reveal in File Manager"));
        const QStringList paths = {f.folder() + "/a.txt", f.folder() + "/b.txt", f.folder() + "/c.txt"};
        // One call with three paths, not three calls with one path each.
        QCOMPARE(f.list.t.revealer->calls, QList<QStringList>{paths});
        trigger(three, QStringLiteral("Use Renamer's Name"));
        f.settle();
        QVERIFY(!f.tableModel().rowAt(1).isManualName);

        // Remove on a row outside the selection leaves the selection as it is.
        f.view().setSelectedRows(f.ids({0, 1}));
        trigger({f.id(3)}, QStringLiteral("Remove File"));
        f.settle();
        QCOMPARE(oldNames(f.model().rows()), QStringList({"a.txt", "b.txt", "c.txt", "e.txt"}));
        QCOMPARE(f.selectedNames(), QStringList({"a.txt", "b.txt"}));
        // Remove on the selection takes it out of the selection.
        trigger(f.ids({0, 1}), QStringLiteral("Remove 2 Files"));
        f.settle();
        QCOMPARE(oldNames(f.model().rows()), QStringList({"c.txt", "e.txt"}));
        QVERIFY(f.view().selectedRows().isEmpty());
    }

    // Opening many files asks first; each file is one request.
    void openingManyFilesAsks()
    {
        // 21 files are the smallest number that is asked about; the end of the test shows that 20
        // open at once.
        TableFixture f(numberedNames(21));
        QSet<QUuid> all;
        for (const RenameRow &row : f.model().rows())
            all.insert(row.id);
        // Cancel comes first, so the check that nothing has opened yet also holds when the second
        // question appears.
        for (const bool agree : {false, true}) {
            FileListActions::openFiles(f.view(), all);
            QMessageBox *box = nullptr;
            // openFiles() returns without waiting for an answer, so the box is looked for until it
            // is there. The inner brackets hold an assignment, and `box` keeps the find.
            QTRY_VERIFY((box = f.view().findChild<QMessageBox *>()));
            QVERIFY(box->text().contains(QStringLiteral("Open 21 files?")));
            QVERIFY(m_opened.urls.isEmpty());
            QAbstractButton *choice = nullptr;
            // The buttons are found by their text. Cancel's is read from the box, because Qt
            // supplies it and it may vary with platform and language.
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == (agree ? QStringLiteral("Open") : box->button(QMessageBox::Cancel)->text()))
                    choice = button;
            }
            QVERIFY(choice);
            choice->click();
            // The old box has to be gone before the next round, or findChild() would find it again
            // instead of the new one.
            QTRY_VERIFY(!f.view().findChild<QMessageBox *>());
            QCOMPARE(m_opened.urls.size(), agree ? 21 : 0);
        }
        // Twenty open without asking.
        m_opened.urls.clear();
        all.remove(f.id(0));
        FileListActions::openFiles(f.view(), all);
        QCOMPARE(m_opened.urls.size(), 20);
        QVERIFY(!f.view().findChild<QMessageBox *>());
    }

    // A right-click concerns the whole selection when it hits a selected row, else the
    // row alone, and leaves the selection as it is.
    void rightClickMenus()
    {
        TableFixture f;
        f.click(0);
        f.click(1, Qt::ControlModifier);
        // Row 1 is part of the selection, so the menu speaks of both files. Row 3 is not, so it
        // speaks of that file alone.
        for (const auto &[row, title] : {std::pair{1, QStringLiteral("Remove 2 Files")}, {3, QStringLiteral("Remove File")}}) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, f.cell(row), f.table->viewport()->mapToGlobal(f.cell(row)));
            QApplication::sendEvent(f.table->viewport(), &event);
            QMenu *menu = nullptr;
            // The popup is found through the application, since the event hands no menu back. It
            // is closed below so that the next round finds its own.
            QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
            QVERIFY(action(menu, title));
            menu->close();
            QCOMPARE(f.selectedNames(), QStringList({"a.txt", "b.txt"}));
        }
    }

    // Rows dragged with the mouse through the table, as the user drags them: a press on
    // a selected row, moves past the drag distance, and the release between two rows (or
    // under the last one). The drag runs its own event loop; the moves and the release
    // reach it from within that loop.
    void draggingRowsReordersThem_data()
    {
        // `selected` is clicked together first. The press then falls on one of these rows, and the
        // others have to come along with it.
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QString>("dropAt"); // "top:N" (upper half of row N), "bottom:N", "below"
        QTest::addColumn<QStringList>("order");
        // "top:1" drops above row 1, so d.txt lands between a.txt and b.txt.
        QTest::newRow("one row up") << QList<int>{3} << 3 << "top:1"
                                    << QStringList({"a.txt", "d.txt", "b.txt", "c.txt", "e.txt"});
        // "bottom:2" drops under row 2, so a.txt lands after c.txt, and the two files it passed
        // move up by one.
        QTest::newRow("one row down") << QList<int>{0} << 0 << "bottom:2"
                                      << QStringList({"b.txt", "c.txt", "a.txt", "d.txt", "e.txt"});
        // a.txt and c.txt are not neighbours. They arrive together at the end and keep their
        // order, whichever of them was pressed.
        QTest::newRow("two rows under the last") << QList<int>{0, 2} << 2 << "below"
                                                 << QStringList({"b.txt", "d.txt", "e.txt", "a.txt", "c.txt"});
    }
    void draggingRowsReordersThem()
    {
        skipWithoutDrags();
        QFETCH(QList<int>, selected);
        QFETCH(int, pressed);
        QFETCH(QString, dropAt);
        QFETCH(QStringList, order);
        TableFixture f;
        f.click(selected.first());
        for (int row : selected.mid(1))
            f.click(row, Qt::ControlModifier);

        const QString where = dropAt.section(u':', 0, 0);
        QPoint target;
        int line = 0; // where the line between rows shows
        if (where == QLatin1String("below")) {
            // There is no row at the drop point, which lies 20 pixels under the last one.
            // QRect::bottom() is the last pixel inside a rectangle, so the line is expected one
            // pixel further down.
            const QRect last = f.table->visualRect(f.tableModel().index(4, 0));
            target = QPoint(last.center().x(), last.bottom() + 20);
            line = last.bottom() + 1;
        } else {
            const QRect row = f.table->visualRect(f.tableModel().index(dropAt.section(u':', 1).toInt(), 0));
            const bool top = where == QLatin1String("top");
            // A quarter of the row's height from its edge, clearly on one side of the middle. For
            // a row from y 48 to 71, 24 high, the upper drop is at 54 with the line at 48, and the
            // lower one at 65 with the line at 72.
            target = QPoint(row.center().x(), top ? row.top() + row.height() / 4 : row.bottom() - row.height() / 4);
            line = top ? row.top() : row.bottom() + 1;
        }
        // While the rows hover, a line in the accent colour shows where they go, across
        // the names, the badges and the new names.
        QStringList lineMissing;
        const auto lookAtTheLine = [&] {
            const QImage picture = f.table->viewport()->grab().toImage();
            const QColor accent = Colors::accent(f.table->palette());
            for (int column = 0; column < FileTableModel::ColumnCount; ++column) {
                const QRect cell = f.table->visualRect(f.tableModel().index(0, column));
                // Looks at the middle of each column at the height of the line. The clamp keeps
                // the point inside the picture when the line runs along its upper or lower edge.
                const QColor pixel(picture.pixel(cell.center().x(), std::clamp(line, 1, picture.height() - 1)));
                // The differences of the three colour channels are added up, and a sum of 60 or
                // more counts as another colour. That leaves room for a softened edge.
                if (std::abs(pixel.red() - accent.red()) + std::abs(pixel.green() - accent.green()) +
                        std::abs(pixel.blue() - accent.blue()) >=
                    60)
                    lineMissing.append(QString::number(column));
            }
        };
        QVERIFY(dragInTable(f, f.cell(pressed), target, lookAtTheLine));
        QCOMPARE(lineMissing, QStringList());
        f.settle();

        QStringList shown;
        // The order is read twice, from what the table tells a screen reader and from the model,
        // so a view that lags behind its model fails.
        QAccessibleTableInterface *cells = QAccessible::queryAccessibleInterface(f.table)->tableInterface();
        for (int row = 0; row < cells->rowCount(); ++row)
            shown.append(cells->cellAt(row, 0)->text(QAccessible::Name));
        QCOMPARE(shown, order);
        QCOMPARE(oldNames(f.model().rows()), order);
        // A drop gives the list a manual order. A sort field or a chevron left over would claim an
        // order the rows no longer have.
        QVERIFY(!f.model().sortField());
        FileListHeader *header = f.fileList().header();
        QVERIFY(!header->nameButton()->isChevronShown());
        QVERIFY(!header->newNameButton()->isChevronShown());
    }

    // With a filter no row drags: the same gesture leaves the order as it is.
    void noDragWithAFilter()
    {
        skipWithoutDrags();
        TableFixture f;
        // All five names contain "txt", so the filter hides nothing. What keeps the rows from
        // dragging is that a filter is set, not that rows are missing.
        f.model().setFilterText(QStringLiteral("txt"));
        f.settle();
        FileTableModel &model = f.tableModel();
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsDragEnabled));
        f.click(3);
        // False means that no drag loop ran at all, which is more than a drag that ended without a
        // change.
        QVERIFY(!dragInTable(f, f.cell(3), f.cell(0)));
        f.settle();
        QCOMPARE(oldNames(f.model().rows()), QStringList({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
        QCOMPARE(f.model().sortField(), FileSortField::name);
    }

    // Files dragged in from elsewhere are not the table's: the pane around it gets them.
    void fileDragsPassThrough()
    {
        TableFixture f;
        // Stands in for the pane's own handling of drops. It accepts and swallows the drag where
        // it is installed, and counts how often that happens.
        struct Catcher : QObject
        {
            int entered = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::DragEnter) {
                    ++entered;
                    static_cast<QDragEnterEvent *>(event)->acceptProposedAction();
                    return true;
                }
                return false;
            }
        } catcher;
        FileList &list = f.fileList();
        // Qt passes a drag that a child does not take on to a parent that accepts drops; without
        // this the list would be left out.
        list.setAcceptDrops(true);
        list.installEventFilter(&catcher);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(f.folder() + "/a.txt")});
        // Sent to the viewport, the innermost widget under the pointer. It arrives at the list
        // only if the table leaves a drag of foreign files alone.
        QDragEnterEvent enter(f.cell(0), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(f.table->viewport(), &enter);
        QCOMPARE(catcher.entered, 1);
    }

    // With every row filtered out the message and Clear Filters lie over the table, where
    // the user sees and clicks them, and a screen reader reaches both.
    void noMatchOverlay()
    {
        TableFixture f;
        QWidget *overlay = f.table->noMatchOverlay();
        QWidget *window = f.window.get();
        // childAt() gives the topmost visible widget at the middle of the viewport. The overlay
        // counts if that is the overlay itself or something inside it, so being visible but
        // covered is not enough.
        const auto onTop = [&] {
            QApplication::processEvents();
            const QPoint centre = f.table->viewport()->mapTo(window, f.table->viewport()->rect().center());
            QWidget *top = window->childAt(centre);
            return top && (top == overlay || overlay->isAncestorOf(top));
        };
        QVERIFY(!onTop());
        f.model().setFilterText(QStringLiteral("zzz"));
        f.settle();
        QVERIFY(onTop());
        // The same label is read again after the second filter, so the overlay has to change its
        // text and not put a new label in its place.
        auto *text = overlay->findChild<QLabel *>();
        QCOMPARE(text->text(), QStringLiteral("No files match \u201Czzz\u201D"));
        QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(window);
        QVERIFY(findAccessible(tree, QAccessible::StaticText, QStringLiteral("No files match \u201Czzz\u201D")));
        QVERIFY(findAccessible(tree, QAccessible::Button, QStringLiteral("Clear Filters")));
        saveScreenshot(window, QStringLiteral("file-table-no-match"));
        QVERIFY(clickWhereShown(f.table->clearFiltersButton()));
        f.settle();
        QVERIFY(!onTop());
        QVERIFY(f.model().filterText().isEmpty());
        QCOMPARE(f.tableModel().rowCount(), 5);

        // No row counts as adjusted here, so this filter hides all five. There is no search text
        // to quote, and the message is the general one.
        f.model().setFilterAdjustedOnly(true);
        f.settle();
        QVERIFY(onTop());
        QCOMPARE(text->text(), QStringLiteral("No files match the current filter"));

        // No filter and no rows: nothing over the table (the pane shows its empty state).
        f.model().clearFilters();
        f.model().clearFiles();
        f.settle();
        QVERIFY(!overlay->isVisible());
    }

    // One timer turns the spinners of pending rows in sight, and stops when none is left.
    void pendingRowsSpin()
    {
        TableFixture f;
        QVERIFY(!f.table->isAnimatingPendingRows());
        // Makes the five rows wait for their names. The settle further down lets the names arrive,
        // and that has to end the animation.
        f.showNamesPending({0, 1, 2, 3, 4});
        QVERIFY(f.tableModel().rowAt(0).isNamePending);
        QVERIFY(f.table->isAnimatingPendingRows());
        // While it waits, the new name's cell gives this text in place of a name.
        QCOMPARE(f.tableModel().data(f.tableModel().index(0, 2)).toString(), QStringLiteral("Calculating\u2026"));
        f.settle();
        QTRY_VERIFY(!f.table->isAnimatingPendingRows());
    }

    // The help texts over the new names: the marker's own, or the name's.
    void helpTexts()
    {
        TableFixture f(QStringList{});
        // Typed by hand and numbered at once, so its cell has two texts to give. Which one comes
        // depends on whether the pointer is over the symbol or over the name.
        RenameRow typedNumbered = craftedRow(QStringLiteral("a.jpg"), QStringLiteral("Beach 2.jpg"));
        typedNumbered.isManualName = true;
        typedNumbered.isDuplicate = true;
        RenameRow hidden = craftedRow(QStringLiteral("b.jpg"), QStringLiteral("b.jpg"));
        hidden.nameProblem = RenameEngine::UnusableName::hidden;
        ControllerTestAccess::setRows(f.model(), {typedNumbered, hidden, craftedRow("c.jpg", "d.jpg")});
        QApplication::processEvents();
        // `x` counts from the left edge of the new name's cell: 4 lies on the symbol and 60 on the
        // name.
        const auto helpAt = [&f](int row, int x) {
            const QRect cell = f.table->visualRect(f.tableModel().index(row, FileTableModel::NewNameColumn));
            const QPoint at(cell.x() + x, cell.center().y());
            QHelpEvent event(QEvent::ToolTip, at, f.table->viewport()->mapToGlobal(at));
            QApplication::sendEvent(f.table->viewport(), &event);
            return event.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(helpAt(0, 4), QStringLiteral("You typed this name. Right-click and choose Use Renamer's Name to switch back."));
        QCOMPARE(helpAt(0, 60), QStringLiteral("This name was already taken, so a number was added"));
        QCOMPARE(helpAt(1, 60), unusableNameReason(RenameEngine::UnusableName::hidden));
        // The name of row 2 is short and has neither a symbol nor a problem, so there is nothing
        // to explain.
        QCOMPARE(helpAt(2, 30), QString());
    }

    // A screen reader finds every cell's text: the names, the badge and the new names.
    void cellsAreAccessible()
    {
        TableFixture f({"a.txt", "b.txt"});
        f.model().renameRowInline(QStringLiteral("Typed.txt"), f.id(1));
        f.settle();
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(f.table);
        QVERIFY(table && table->tableInterface());
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Files"));
        QAccessibleTableInterface *cells = table->tableInterface();
        QCOMPARE(cells->rowCount(), 2);
        QCOMPARE(cells->columnCount(), 3);
        QCOMPARE(cells->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("a.txt"));
        // The badge is painted, so its meaning has to be given to a screen reader as text.
        QCOMPARE(cells->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("Rename"));
        QCOMPARE(cells->cellAt(0, 2)->text(QAccessible::Name), QStringLiteral("x_a.txt"));
        QCOMPARE(cells->cellAt(1, 2)->text(QAccessible::Name), QStringLiteral("Typed.txt"));
        // That the name was typed is told in the description. The cell's name stays the plain file
        // name.
        QCOMPARE(cells->cellAt(1, 2)->text(QAccessible::Description), QStringLiteral("Typed by hand"));
        QCOMPARE(unnamedControls(&f.fileList()), QStringList());
    }

    // Every kind of row, drawn: its badge and the symbol before its new name.
    void showsEveryKindOfRow()
    {
        TableFixture f(QStringList{});
        f.window->resize(1300, 560);
        QList<RenameRow> rows;
        rows.append(craftedRow(QStringLiteral("IMG_0001.jpg"), QStringLiteral("Beach 2024-07-01.jpg")));
        // No new name and no proposed one: the state of a row whose name is still being computed.
        RenameRow pending = craftedRow(QStringLiteral("IMG_0002.jpg"), QString());
        pending.isNamePending = true;
        pending.proposedName.reset();
        rows.append(pending);
        // The row keeps its current name as the new one, and the name that was turned down is kept
        // beside it. So it has no "Rename" badge, unlike the row with missing information further
        // down, which is still renamed.
        RenameRow skipped = craftedRow(QStringLiteral("notes.txt"), QStringLiteral("notes.txt"));
        skipped.isSkippedForMissingInfo = true;
        skipped.rejectedName = QStringLiteral("Unknown Camera.txt");
        skipped.missingInfo = {QStringLiteral("Camera Model")};
        rows.append(skipped);
        RenameRow blank = craftedRow(QStringLiteral("empty.md"), QStringLiteral("empty.md"));
        blank.nameProblem = RenameEngine::UnusableName::blank;
        rows.append(blank);
        RenameRow typed = craftedRow(QStringLiteral("draft.pdf"), QStringLiteral("Final Report.pdf"));
        typed.isManualName = true;
        rows.append(typed);
        RenameRow numbered = craftedRow(QStringLiteral("IMG_0003.jpg"), QStringLiteral("Beach 2024-07-01 2.jpg"));
        numbered.isDuplicate = true;
        rows.append(numbered);
        RenameRow missing = craftedRow(QStringLiteral("song.mp3"), QStringLiteral("Unknown Artist - Track.mp3"));
        missing.missingInfo = {QStringLiteral("Artist"), QStringLiteral("Album")};
        rows.append(missing);
        // Current and new name are equal without any problem, so neither a badge nor a symbol is
        // expected.
        rows.append(craftedRow(QStringLiteral("same.txt"), QStringLiteral("same.txt")));
        RenameRow folder = craftedRow(QStringLiteral("Holidays"), QStringLiteral("2024 Holidays"));
        folder.isDirectory = true;
        rows.append(folder);
        rows.append(craftedRow(QStringLiteral("a very long file name that goes on and on and on and on.txt"),
                               QStringLiteral("an even longer new name that surely will not fit in the column.txt")));
        ControllerTestAccess::setRows(f.model(), rows);
        QApplication::processEvents();
        QVERIFY(f.table->isAnimatingPendingRows());

        // What each row shows, as drawn: the badge (the accent's "Rename", the spinner, or
        // nothing) and the symbol before the new name, drawn as the symbol itself in its
        // tone over the row's background.
        enum Badge { none, rename, spinner };
        const QPalette palette = f.table->viewport()->palette();
        const QColor text = palette.color(QPalette::Text);
        const QColor orange = Colors::named(Colors::Named::orange);
        const QColor accent = Colors::accent(palette);
        const QColor secondary = Colors::withOpacity(text, 0.55);
        // Runs parallel to `rows`: entry i describes row i, so a row added or moved above needs
        // the same change here. An empty marker means no symbol, and its tone is not used.
        const struct
        {
            Badge badge;
            QString marker;
            QColor tone;
        } drawn[] = {
            {rename, {}, {}},
            {spinner, {}, {}},
            {none, QStringLiteral("minus.circle"), secondary},
            {none, QStringLiteral("exclamationmark.triangle.fill"), orange},
            {rename, QStringLiteral("pencil"), accent},
            {rename, {}, {}},
            {rename, QStringLiteral("questionmark.circle"), orange},
            {none, {}, {}},
            {rename, {}, {}},
            {rename, {}, {}},
        };
        const QImage picture = f.table->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Taken close to the lower right corner, beneath the ten rows. The window has to stay tall
        // enough to leave that spot empty, as the checks for ink compare with this colour.
        const QColor background = QColor(picture.pixel(picture.width() - 2, picture.height() - 2));
        // The channel differences are summed, and less than 60 counts as the same colour, so
        // smoothed edges do not fail the comparison.
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
        };
        // Has to follow the size at which the row delegate draws the symbol: the height of the
        // caption font, held between 10 and 16 pixels. Another size there would shift the square
        // compared below.
        const int markerSize = std::clamp(QFontMetrics(TextStyles::font(TextStyle::caption, f.table->font())).height(), 10, 16);
        for (int row = 0; row < int(std::size(drawn)); ++row) {
            const QString what = rows.at(row).oldName;
            const QRect badge = f.table->visualRect(f.tableModel().index(row, FileTableModel::BadgeColumn));
            // Two facts tell the three badges apart: "Rename" has ink in the accent colour, the
            // spinner has ink but no accent, and an empty cell has neither.
            bool anyAccent = false;
            bool anyInk = false;
            for (int y = badge.top(); y <= badge.bottom(); ++y) {
                for (int x = badge.left(); x <= badge.right(); ++x) {
                    const QColor pixel(picture.pixel(x, y));
                    anyAccent |= near(pixel, accent);
                    anyInk |= pixel != background;
                }
            }
            QVERIFY2(anyAccent == (drawn[row].badge == rename), qPrintable(what));
            QVERIFY2(anyInk == (drawn[row].badge != none), qPrintable(what));

            const QRect cell = f.table->visualRect(f.tableModel().index(row, FileTableModel::NewNameColumn));
            // A square at the cell's left edge, centred in its height: in a cell 30 high, a symbol
            // of 14 starts 8 pixels down.
            const QRect marker(cell.x(), cell.y() + (cell.height() - markerSize) / 2, markerSize, markerSize);
            // The expected picture is painted with the same icon, tone and background, so the test
            // needs no stored image. Without a symbol it stays plain background.
            QImage expected(marker.size(), QImage::Format_RGB32);
            expected.fill(background);
            if (!drawn[row].marker.isEmpty()) {
                QPainter painter(&expected);
                SymbolIcons::icon(drawn[row].marker, drawn[row].tone).paint(&painter, expected.rect());
            }
            int differing = 0;
            for (int y = 0; y < marker.height(); ++y) {
                for (int x = 0; x < marker.width(); ++x)
                    differing += !near(QColor(picture.pixel(marker.x() + x, marker.y() + y)), QColor(expected.pixel(x, y)));
            }
            // Without a symbol the name's first letters stand there instead.
            if (drawn[row].marker.isEmpty())
                QVERIFY2(differing > 0, qPrintable(what));
            else
                QVERIFY2(differing == 0, qPrintable(what + QStringLiteral(": %1 pixels differ").arg(differing)));
        }

        // Rows 4 and 5 are selected and row 7 is the current one, so the picture shows selection
        // and focus on different rows.
        f.view().setSelectedRows({rows.at(4).id, rows.at(5).id});
        f.table->setFocus();
        f.table->setCurrentIndex(f.tableModel().index(7, 0));
        saveScreenshot(f.window.get(), QStringLiteral("file-table"));
        FileListActions::startEditingNewName(f.view(), rows.at(0).id);
        InlineNameField *field = editorOf(f);
        QVERIFY(field);
        // Moves behind the name so that the typing adds to it; the picture then shows an editor
        // with changed text.
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, QStringLiteral(" (edited)"));
        saveScreenshot(f.window.get(), QStringLiteral("file-table-editing"));
    }

private:
    // Filled while a file is being opened, so a test can read it right after the action. It lives
    // as long as the test object, which is why cleanup() has to empty it.
    UrlSink m_opened;
};

// Supplies main() with an application object, which has to exist before any widget. The include
// after it brings in the meta-object code, needed here because the class with Q_OBJECT is declared
// in a .cpp file.
QTEST_MAIN(TestFileTable)
#include "tst_filetable.moc"
