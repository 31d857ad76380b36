#include "CraftedRow.h"
#include "FilesHostFixture.h"
#include "TextFitAudit.h"
#include "model/AINaming.h"
#include "support/FakeAIServices.h"
#include "window/files/FileTable.h"
#include "window/files/FileTableModel.h"
#include "window/result/RenameResultFailureList.h"

#include <QListView>
#include <QPushButton>
#include <QProgressBar>

namespace {

QList<RenameRow> manyRows(int count)
{
    QList<RenameRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("IMG_%1 lake trip.jpg").arg(i, 6, 10, QLatin1Char('0'));
        rows.append(craftedRow(name, QStringLiteral("2026-12-24 Christmas Eve at the lake ") + name));
    }
    // One of every notice.
    rows[0].nameProblem = RenameEngine::UnusableName::tooLong;
    rows[0].newName = rows[0].oldName;
    rows[1].missingInfo = {QStringLiteral("Year"), QStringLiteral("Camera Model"), QStringLiteral("Lens Model"),
                           QStringLiteral("Month"), QStringLiteral("Day")};
    rows[2].isDuplicate = true;
    rows[3].isDuplicate = true;
    return rows;
}

RenameResultSummary failedBatch()
{
    RenameResultSummary summary;
    summary.renamed = 99996;
    summary.failed = 4;
    for (int i = 0; i < 4; ++i)
        summary.failures.append({QStringLiteral("IMG_00000%1.jpg").arg(i), QStringLiteral("/home/me/Pictures/Lake"),
                                 QStringLiteral("The folder is read-only, so the file keeps its name.")});
    return summary;
}

// Puts the window at `size` (the smallest it takes when smaller) and lets it lay out.
void resizeWindow(QWidget *window, QSize size)
{
    window->resize(size);
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace

// Every text of the window fits where it stands, wraps, or is cut with an ellipsis while
// the whole of it is in its tooltip and its accessible name: at the window's smallest
// and default sizes, with the preview pane shown and hidden, with counts in the hundred
// thousands and every notice shown.
class TestTextFit : public QObject
{
    Q_OBJECT

private slots:
    void everyTextFitsOrShowsWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("previewPane");
        QTest::newRow("smallest") << QSize(1000, 480) << false;
        QTest::newRow("default") << QSize(1020, 560) << false;
        QTest::newRow("smallest, preview pane") << QSize(1000, 480) << true;
        QTest::newRow("default, preview pane") << QSize(1020, 560) << true;
    }

    void everyTextFitsOrShowsWhole()
    {
        QFETCH(QSize, size);
        QFETCH(bool, previewPane);
        WindowFixture f;
        const QString folder = f.list.path(QStringLiteral("files"));
        makeFiles(folder, {"IMG_0001.jpeg", "IMG_0002.jpeg", "notes.txt"});
        f.list.load(folder);
        f.open();
        // Two batches to undo.
        for (int batch = 0; batch < 2; ++batch) {
            f.model().rename();
            f.list.t.runner->runAll();
            f.model().keepFilesInList();
            f.list.t.runner->runAll();
            f.model().selectRenamer(QStringLiteral("r"));
            f.list.t.runner->runAll();
        }
        QCOMPARE(f.model().undoStack().size(), 2);
        f.view().setShowPreviewPane(previewPane);
        resizeWindow(f.window.get(), size);
        const QString row = QLatin1String(QTest::currentDataTag());

        // Every filter at once.
        f.model().setFilterText(QStringLiteral("IMG"));
        f.model().setFilterKinds({FileKind::image});
        f.model().setFilterExtensions({QStringLiteral("jpeg")});
        f.list.t.clock->advance(1s);
        f.list.t.runner->runAll();
        QApplication::processEvents();
        saveScreenshot(f.window.get(), QStringLiteral("text-fit-filters ") + row);
        QStringList cut = TextFitAudit::cutWithoutTheWholeText(f.window.get());
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("filters: ") + cut.join(QStringLiteral("; "))));
        f.model().clearFilters();
        f.list.t.clock->advance(1s);
        f.list.t.runner->runAll();

        // A hundred thousand files, some selected, with every notice of the list.
        const QList<RenameRow> rows = manyRows(100000);
        ControllerTestAccess::setRows(f.model(), rows);
        f.view().setSelectedRows({rows[0].id, rows[5].id, rows[9].id});
        f.view().setPreviewedID(rows[5].id);
        QApplication::processEvents();
        QApplication::processEvents();
        saveScreenshot(f.window.get(), QStringLiteral("text-fit-list ") + row);
        cut = TextFitAudit::cutWithoutTheWholeText(f.window.get());
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("list: ") + cut.join(QStringLiteral("; "))));
        // The names that the table shortens show whole in their tooltips.
        auto *table = f.window->findChild<FileTable *>();
        for (int column : {int(FileTableModel::NameColumn), int(FileTableModel::NewNameColumn)}) {
            const QRect cell = table->visualRect(table->model()->index(6, column));
            QToolTip::hideText();
            QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
            QHelpEvent help(QEvent::ToolTip, cell.center(), table->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(table->viewport(), &help);
            const QString whole = column == FileTableModel::NameColumn ? rows[6].oldName : rows[6].newName;
            QVERIFY2(QToolTip::isVisible() && QToolTip::text() == whole, qPrintable(QToolTip::text()));
        }

        // The result of a batch that left files behind.
        ControllerTestAccess::setLastResult(f.model(), failedBatch());
        QApplication::processEvents();
        QApplication::processEvents();
        saveScreenshot(f.window.get(), QStringLiteral("text-fit-result ") + row);
        // The failures take the pane's width, up to their own, so reasons wrap only when
        // they must.
        auto *failures = f.window->findChild<RenameResultFailureList *>();
        QVERIFY(failures && failures->isVisible());
        const int room = failures->parentWidget()->contentsRect().width() - 48;
        QVERIFY2(failures->width() >= std::min(RenameResultFailureList::preferredWidth, room),
                 qPrintable(QStringLiteral("%1 of %2").arg(failures->width()).arg(room)));
        cut = TextFitAudit::cutWithoutTheWholeText(f.window.get());
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("result: ") + cut.join(QStringLiteral("; "))));
        ControllerTestAccess::setLastResult(f.model(), std::nullopt);
    }

    // The result screen's buttons keep their symbols apart from their labels: between the
    // last column of the symbol and the first of the label lie at least 5 clear columns.
    void resultButtonsKeepSymbolAndLabelApart()
    {
        FilesHost host({"a.txt"});
        host.rename();
        for (QPushButton *button : {host.result->revealButton(), host.result->undoButton()}) {
            const QImage picture = button->grab().toImage();
            // The columns with ink (dark pixels) inside the button's frame.
            QList<bool> ink;
            for (int x = 0; x < picture.width(); ++x) {
                bool dark = false;
                for (int y = 4; y < picture.height() - 4 && !dark; ++y)
                    dark = qGray(picture.pixel(x, y)) < 110;
                ink.append(dark);
            }
            // Skip the frame: the symbol is the first run of ink past the first 4 columns.
            int x = 4;
            while (x < ink.size() && !ink[x])
                ++x;
            while (x < ink.size() && ink[x])
                ++x;
            int gap = 0;
            while (x < ink.size() && !ink[x]) {
                ++gap;
                ++x;
            }
            QVERIFY2(gap >= 5, qPrintable(button->text() + QStringLiteral(": %1 clear columns").arg(gap)));
        }
    }

    // The naming notice keeps "Generating names…" whole; its bar gives up the room.
    void theNamingNoticeFits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("smallest") << QSize(1000, 480);
        QTest::newRow("default") << QSize(1020, 560);
    }

    void theNamingNoticeFits()
    {
        QFETCH(QSize, size);
        auto ai = std::make_shared<FakeAIServices>();
        ai->names = {{"a.txt", "beach"}, {"b.txt", "forest"}};
        FilesHost host({"a.txt", "b.txt"}, {customFormat({FormatToken::metadata(AINaming::tokenName())})}, ai);
        host.list.t.clock->advance(300ms);
        resizeWindow(host.window.get(), size);
        QCOMPARE(host.notices->message(NoticeText::Kind::aiNaming), QStringLiteral("Generating names\u2026"));
        QVERIFY(!host.notices->row(NoticeText::Kind::aiNaming)->message->isCut());
        QVERIFY(host.notices->namingProgress()->width() > 0);
        const QStringList cut = TextFitAudit::cutWithoutTheWholeText(host.window.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // With a narrow list a notice wraps onto two lines; what does not fit on them ends in
    // an ellipsis, whole in the tooltip. No line is lost at the top or the bottom.
    void aLongNoticeWrapsThenEllipsizes()
    {
        FittedLabel label;
        label.setMaximumLines(2);
        label.setText(QStringLiteral("12 files are missing information for their new names (Year, Camera Model, "
                                     "Lens Model and 2 more)."));
        const int full = label.sizeHint().width();
        label.resize(full * 2 / 3, label.heightForWidth(full * 2 / 3));
        QCOMPARE(label.shownLines().size(), 2);
        QVERIFY(!label.isCut());
        QVERIFY(label.shownLines().first().startsWith(QStringLiteral("12 files")));
        QVERIFY(label.shownLines().last().endsWith(QStringLiteral("more).")));

        label.resize(full / 4, label.heightForWidth(full / 4));
        QCOMPARE(label.shownLines().size(), 2);
        QVERIFY(label.isCut());
        QVERIFY(label.shownLines().first().startsWith(QStringLiteral("12 files")));
        QVERIFY(label.shownLines().last().endsWith(QChar(0x2026)));
        QCOMPARE(TextFitAudit::toolTipShown(&label), label.text());
    }
};

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
