// What the file table costs per visible page with a long list: the controller gets its
// rows by setRows (as the preview pipeline gives them), and the table in a window of the
// default size shows them (about 20 rows in sight). Each case is timed with a synchronous
// repaint of the table, so it counts the model's and the view's whole work for a frame.
//
//   scrollPage        one page further down, painted
//   refresh           the same files in the same order with new names (names arriving)
//   resort            the same files in the opposite order (a sort)
//   ...Selected       the same with 50,000 scattered rows selected and an editor open
//   controllerOnly    setRows without a table, to set apart the controller's share
//
// The refresh and re-sort cases also print the table's own share: the time from the
// controller's rowsChanged to the end of the last view slot, plus the repaint.
//
// Run (a Release build, offscreen):
//   QT_QPA_PLATFORM=offscreen build/release/bench/qbench_filetable
// The goal is one 60 Hz frame (16 ms) of model and view work per case at 100,000 rows.

#include "support/ControllerTestAccess.h"
#include "support/SessionTestEnvironment.h"
#include "window/files/FileList.h"
#include "window/files/FileListActions.h"
#include "window/files/FileTable.h"
#include "window/files/FileTableModel.h"
#include "window/RenamerView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>

namespace {

QList<RenameRow> makeRows(int count, const QString &newPrefix)
{
    const QDateTime date = QDateTime::currentDateTime();
    QList<RenameRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        RenameRow row;
        row.id = QUuid::createUuid();
        row.oldName = QStringLiteral("IMG_%1.jpg").arg(i, 6, 10, QChar(u'0'));
        row.url = QUrl::fromLocalFile(QStringLiteral("/home/user/Pictures/") + row.oldName);
        row.newName = newPrefix + row.oldName;
        row.proposedName = row.newName;
        row.dateAdded = row.dateModified = row.dateTaken = date;
        rows.append(row);
    }
    return rows;
}

QList<RenameRow> renamed(QList<RenameRow> rows, const QString &newPrefix)
{
    for (RenameRow &row : rows) {
        row.newName = newPrefix + row.oldName;
        row.proposedName = row.newName;
    }
    return rows;
}

QList<RenameRow> renamedB(const QList<RenameRow> &rows)
{
    return renamed(rows, QStringLiteral("B "));
}

QList<RenameRow> reversed(const QList<RenameRow> &rows)
{
    return QList<RenameRow>(rows.crbegin(), rows.crend());
}

// A controller and a view with the file list, shown offscreen at the window's size.
struct Bench
{
    SessionTestEnvironment t;
    std::unique_ptr<RenamePreviewViewModel> model;
    std::unique_ptr<RenamerView> view;
    FileTable *table = nullptr;

    // The table's share: from the first listener of rowsChanged (connected before the
    // view's) to the last (connected after them), and the repaints.
    QElapsedTimer clock;
    qint64 slotsStarted = 0;
    qint64 viewNanoseconds = 0;
    int changes = 0;

    explicit Bench(const QList<RenameRow> &rows, bool withTable = true)
    {
        model = std::make_unique<RenamePreviewViewModel>(QList<RenameSequence>{{"r", "r", {}}}, t.env());
        ControllerTestAccess::setRows(*model, rows);
        if (!withTable)
            return;
        clock.start();
        QObject::connect(model.get(), &RenamePreviewViewModel::rowsChanged, [this] { slotsStarted = clock.nsecsElapsed(); });
        view = std::make_unique<RenamerView>(*model);
        QObject::connect(model.get(), &RenamePreviewViewModel::rowsChanged, [this] {
            viewNanoseconds += clock.nsecsElapsed() - slotsStarted;
            ++changes;
        });
        view->resize(1020, 520);
        view->show();
        table = view->findChild<FileTable *>();
        QApplication::processEvents();
    }

    void paint()
    {
        const qint64 start = clock.nsecsElapsed();
        table->viewport()->repaint();
        viewNanoseconds += clock.nsecsElapsed() - start;
    }

    void reportViewShare(const char *what)
    {
        if (changes > 0)
            qInfo("%s: the table's share %.2f ms per change (%d changes)", what, viewNanoseconds / 1e6 / changes, changes);
    }

    // Half the rows, every other one, selected, and the first row's new name in an editor.
    void selectHalfAndEdit()
    {
        QSet<QUuid> selected;
        const QList<RenameRow> &rows = model->visibleRows();
        for (qsizetype i = 0; i < rows.size(); i += 2)
            selected.insert(rows.at(i).id);
        view->setSelectedRows(selected);
        view->setEditingNewNameID(rows.first().id);
        QApplication::processEvents();
        if (!table->newNameEditor())
            qFatal("no editor");
    }
};

} // namespace

class BenchFileTable : public QObject
{
    Q_OBJECT

private slots:
    void sizes()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("10k") << 10000;
        QTest::newRow("100k") << 100000;
    }

    void scrollPage_data() { sizes(); }
    void scrollPage()
    {
        QFETCH(int, count);
        Bench b(makeRows(count, QStringLiteral("A ")));
        QScrollBar *bar = b.table->verticalScrollBar();
        QBENCHMARK {
            const int next = bar->value() + bar->pageStep();
            bar->setValue(next > bar->maximum() ? 0 : next);
            b.paint();
        }
    }

    void refresh_data() { sizes(); }
    void refresh()
    {
        QFETCH(int, count);
        alternate(count, false, renamedB);
    }
    void refreshSelected_data() { sizes(); }
    void refreshSelected()
    {
        QFETCH(int, count);
        alternate(count, true, renamedB);
    }

    void resort_data() { sizes(); }
    void resort()
    {
        QFETCH(int, count);
        alternate(count, false, reversed);
    }
    void resortSelected_data() { sizes(); }
    void resortSelected()
    {
        QFETCH(int, count);
        alternate(count, true, reversed);
    }

    // The controller's own share of a refresh and of a re-sort: setRows without a table.
    void controllerOnly_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("reorder");
        QTest::newRow("refresh 10k") << 10000 << false;
        QTest::newRow("refresh 100k") << 100000 << false;
        QTest::newRow("resort 10k") << 10000 << true;
        QTest::newRow("resort 100k") << 100000 << true;
    }
    void controllerOnly()
    {
        QFETCH(int, count);
        QFETCH(bool, reorder);
        const QList<RenameRow> a = makeRows(count, QStringLiteral("A "));
        const QList<RenameRow> b = reorder ? reversed(a) : renamedB(a);
        Bench bench(a, false);
        bool flip = false;
        QBENCHMARK {
            flip = !flip;
            ControllerTestAccess::setRows(*bench.model, flip ? b : a);
        }
    }

private:
    // Alternates the controller between the rows and `other` (new names, or another
    // order), painting after each change.
    void alternate(int count, bool selectedAndEditing, QList<RenameRow> (*other)(const QList<RenameRow> &))
    {
        const QList<RenameRow> a = makeRows(count, QStringLiteral("A "));
        const QList<RenameRow> b = other(a);
        Bench bench(a);
        if (selectedAndEditing)
            bench.selectHalfAndEdit();
        bool flip = false;
        QBENCHMARK {
            flip = !flip;
            ControllerTestAccess::setRows(*bench.model, flip ? b : a);
            bench.paint();
        }
        if (selectedAndEditing && !bench.table->newNameEditor())
            qFatal("the editor closed");
        bench.reportViewShare(QTest::currentDataTag());
    }
};

QTEST_MAIN(BenchFileTable)
#include "qbench_filetable.moc"
