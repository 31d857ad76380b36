/*
 * Tests the preview pane as a user meets it: a file is selected, the fixture's clock is moved past
 * the load delay, and the widgets are read back. PaneHost puts a pane and a file list in a split
 * of their own, while showInWindowPane() uses the pane of the main window. The data tables cover
 * which selected file is shown, what is said about its new name, why a PDF can't be drawn and how
 * text in many encodings appears. Helper path and limits hold for the whole process, so tests that
 * change them reset them through a scope guard.
 */
#include "window/CraftedRow.h"
#include "window/FileTableFixture.h"
#include "support/LegacyTexts.h"
#include "support/LongCharacters.h"
#include "support/PreviewFiles.h"
#include "support/ReaderProcesses.h"
#include "window/preview/FilePreviewWidget.h"
#include "window/preview/PdfDrawing.h"
#include "window/preview/PdfPagesView.h"
#include "window/preview/TextPreviewLines.h"
#include "window/files/FileList.h"
#include "window/common/NewNameCell.h"
#include "window/preview/ResizableSplit.h"
#include "window/preview/PreviewPane.h"
#include "window/preview/PreviewPaneExplanation.h"
#include "window/preview/PreviewPaneKey.h"
#include "window/preview/PreviewPaneSelection.h"
#include "window/preview/PreviewPaneSplit.h"
#include "platform/PreferenceNotifier.h"

#include <QLabel>
#include <QScopeGuard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

using Style = ExplanationLine::Style;
Q_DECLARE_METATYPE(RenameRow)

namespace {

// Counts the metadata loads, from whatever thread they run on.
struct CountingSource
{
    // Behind a shared pointer, so the callbacks keep it alive and copies of the source add to the
    // same number; atomic because loads may come from several threads.
    std::shared_ptr<std::atomic<int>> loads = std::make_shared<std::atomic<int>>(0);
    MetadataSource source() const
    {
        MetadataSource made;
        // The callback captures this copy rather than the struct itself, so a load that ends late
        // does not reach into a destroyed CountingSource.
        auto counter = loads;
        made.imageProperties = [counter](const QUrl &) {
            ++*counter;
            ImageProperties properties;
            properties.cameraModel = QStringLiteral("X100V");
            return properties;
        };
        // Tag reads are answered with empty tags and not counted, so a test that counts needs
        // files whose image properties are read, such as .jpg.
        made.audioTags = [](const QUrl &) { return AudioTags{}; };
        return made;
    }
};

QStringList labelTexts(QWidget *widget)
{
    QStringList texts;
    for (QLabel *label : widget->findChildren<QLabel *>()) {
        // isVisibleTo asks whether the label would show if the widget did, so texts can be read
        // even when the widget itself is not on screen; labels hidden inside it are left out.
        if (label->isVisibleTo(widget) && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

// Writes a stand-in for the reading helper at `path`: one that "crashes" (ended by
// SIGSEGV), "crashes on the next page" (lays out and draws the first page with the real
// helper, then crashes when asked for more pages), "sleeps" past any limit, or "exits N".
bool writeStandInHelper(const QString &path, const QString &behaviour)
{
    QByteArray script = "#!/bin/sh\n";
    // $$ is the shell's own process, so the helper ends by a signal and not with an exit status.
    if (behaviour == u"crashes")
        script += "kill -SEGV $$\n";
    else if (behaviour == u"crashes on the next page")
        script += "[ \"$1\" = pdf-pages ] && kill -SEGV $$\nexec '" + QFile::encodeName(PdfDrawing::helperPath())
                  + "' \"$@\"\n";
    else if (behaviour == u"sleeps")
        script += "exec sleep 60\n";
    else if (behaviour.startsWith(u"exits "))
        script += "exit " + behaviour.mid(6).toLatin1() + "\n";
    else
        return false;
    QFile file(path);
    // A short write fails too, as half a script could behave differently from what the test asked
    // for.
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
        return false;
    // Has to come before the script is run: it flushes the buffer, and Linux refuses to execute a
    // file still open for writing.
    file.close();
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Shows the row in the window's own pane; its preview once the file is read (or after 20
// seconds), none when there is no pane.
FilePreviewWidget *showInWindowPane(TableFixture &f, int row)
{
    // The order counts: the pane must be on before a row is selected, and the clock moves after
    // the selection, which makes a delayed load due whether or not this is the pane's first file.
    f.view().setShowPreviewPane(true);
    auto *pane = f.window->findChild<PreviewPane *>();
    if (!pane)
        return nullptr;
    f.view().setSelectedRows(f.ids({row}));
    f.list.t.clock->advance(PreviewPane::loadDelay);
    FilePreviewWidget *preview = pane->filePreview();
    // A file that is never read is the caller's to see: it still shows loading.
    static_cast<void>(
        QTest::qWaitFor([preview] { return preview->shown() != FilePreviewWidget::Shown::loading; }, 20000));
    return preview;
}

// The text of the row of the screen that the text view shows `y` pixels down its viewport,
// without the line separator that ends it.
QString rowAt(QPlainTextEdit *view, int y)
{
    const QTextCursor cursor = view->cursorForPosition(QPoint(20, y));
    const QTextBlock block = cursor.block();
    // A block may be wrapped or hold several of the file's lines, so the cursor's place inside the
    // block picks out the one row drawn at this height.
    const QTextLine row = block.layout()->lineForTextPosition(cursor.positionInBlock());
    QString text = block.text().mid(row.textStart(), row.textLength());
    if (text.endsWith(QChar::LineSeparator))
        text.chop(1);
    return text;
}

// The file list and the pane in the split, in a window of their own.
struct PaneHost
{
    // Declared before the pane because members are set up in this order and the pane's initializer
    // uses it. The fixture has to outlive the host.
    TableFixture &f;
    PreviewPane *pane = new PreviewPane(f.view());
    std::unique_ptr<PreviewPaneSplit> split;

    PaneHost(TableFixture &fixture, QSize size) : f(fixture)
    {
        f.view().setShowPreviewPane(true);
        split = std::make_unique<PreviewPaneSplit>(PreferenceNotifier::of(f.view().preferences().store()),
                                                   new FileList(f.view()), pane);
        split->resize(size);
        split->show();
    }
};

} // namespace

class TestPreviewPane : public QObject
{
    Q_OBJECT

private slots:
    // Rows 0 to 5 are visible; 6 to 8 exist but are not in the visible list. The columns give the
    // row shown so far, the selection it came from, the new selection and the row to show next.
    void shownSelection_data()
    {
        QTest::addColumn<int>("current"); // -1: none
        QTest::addColumn<QList<int>>("previous");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<int>("shown");
        QTest::newRow("one row") << -1 << QList<int>{} << QList<int>{2} << 2;
        QTest::newRow("nothing") << 2 << QList<int>{2} << QList<int>{} << -1;
        QTest::newRow("one added with Ctrl") << 2 << QList<int>{2} << QList<int>{2, 4} << 4;
        // Rows 1 and 4 join at once, so there is no single newcomer to switch to, and row 2, still
        // selected, stays.
        QTest::newRow("range keeps the shown row") << 2 << QList<int>{2, 3} << QList<int>{1, 2, 3, 4} << 2;
        // Row 3 has left the selection, so the topmost selected row is taken: 1, although 4 is
        // listed first.
        QTest::newRow("shown row deselected") << 3 << QList<int>{1, 3, 4} << QList<int>{4, 1} << 1;
        QTest::newRow("added one but the old set is gone") << 3 << QList<int>{3} << QList<int>{1, 4} << 1;
        // Rows 7 and 8 are selected but lie outside the visible ones, so nothing is shown instead
        // of a file the list does not display.
        QTest::newRow("no selected row is visible") << 3 << QList<int>{3} << QList<int>{7, 8} << -1;
    }

    void shownSelection()
    {
        QFETCH(int, current);
        QFETCH(QList<int>, previous);
        QFETCH(QList<int>, selection);
        QList<QUuid> ids;
        for (int i = 0; i < 9; ++i)
            ids.append(QUuid::createUuid());
        const auto set = [&ids](const QList<int> &rows) {
            QSet<QUuid> result;
            for (int row : rows)
                result.insert(ids.at(row));
            return result;
        };
        const QList<QUuid> visible = ids.mid(0, 6);
        QFETCH(int, shown);
        // The leading :: reaches the function under test, which this test method of the same name
        // would otherwise hide. The visible ids go in as a callback, in list order.
        QCOMPARE(::shownSelection(expectedOrNone(ids, current), set(previous), set(selection),
                                  [&visible] { return visible; }),
                 expectedOrNone(ids, shown));
    }

    void explanations_data()
    {
        QTest::addColumn<RenameRow>("row");
        QTest::addColumn<QList<ExplanationLine>>("lines");
        RenameRow pending = craftedRow("a.txt", "");
        pending.isNamePending = true;
        QTest::newRow("pending") << pending << QList<ExplanationLine>{{"Calculating\u2026", Style::secondary}};

        RenameRow skipped = craftedRow("a.txt", "a.txt");
        skipped.isSkippedForMissingInfo = true;
        // New and old name are equal in this row, yet the answer isn't "No change": the name it
        // would have had is struck out and the reason follows.
        skipped.rejectedName = QStringLiteral("unknown-a.txt");
        skipped.missingInfo = QStringList{"Year", "Camera Model"};
        QTest::newRow("skipped for missing information")
            << skipped
            << QList<ExplanationLine>{{"unknown-a.txt", Style::struckOut},
                                      {missingInfoText(skipped.missingInfo) + " It will be skipped.", Style::orangeCaption}};

        RenameRow blank = craftedRow("a.txt", "a.txt");
        blank.nameProblem = RenameEngine::UnusableName::blank;
        // With no text to strike out, the explanation puts "(blank name)" in its place.
        blank.rejectedName = QString();
        QTest::newRow("blank name")
            << blank
            << QList<ExplanationLine>{{"(blank name)", Style::struckOut},
                                      {unusableNameReason(RenameEngine::UnusableName::blank), Style::orangeCaption}};

        // Two notes apply to one row, and their order is fixed: the name, the orange note on the
        // number, then the quieter one on typing.
        RenameRow typedAndNumbered = craftedRow("a.txt", "Trip 2.txt");
        typedAndNumbered.isDuplicate = true;
        typedAndNumbered.isManualName = true;
        QTest::newRow("typed and numbered: orange first")
            << typedAndNumbered
            << QList<ExplanationLine>{{"Trip 2.txt", Style::semibold},
                                      {"This name was already taken, so a number was added.", Style::orangeCaption},
                                      {"You typed this name.", Style::secondaryCaption}};

        QTest::newRow("no change") << craftedRow("a.txt", "a.txt")
                                   << QList<ExplanationLine>{{"No change", Style::secondary}};
    }

    void explanations()
    {
        QFETCH(RenameRow, row);
        QTEST(newNameExplanation(row), "lines");
    }

    // Follows one list through its states: nothing selected, one file, three files, and a finished
    // rename.
    void showsTheSelectedFile()
    {
        // The first name holds an HTML tag: a QLabel left to guess the format can take such text
        // for markup and drop the tag.
        TableFixture f({QStringLiteral("<b>Trip.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
        PaneHost host(f, {900, 500});
        QVERIFY(host.pane->showsPlaceholder());
        QVERIFY(labelTexts(host.pane).contains(QStringLiteral("Select a file to preview it")));

        f.view().setSelectedRows(f.ids({0}));
        QVERIFY(!host.pane->showsPlaceholder());
        QCOMPARE(f.view().previewedID(), f.id(0));
        QStringList texts = labelTexts(host.pane->detailsColumn());
        // Names are plain text, never markup.
        QVERIFY(texts.contains(QStringLiteral("<b>Trip.txt")));
        QVERIFY(texts.contains(QStringLiteral("x_<b>Trip.txt")));
        // Checks the format of the labels and not just their text, since text() returns the same
        // string whether or not it is drawn as markup.
        for (QLabel *label : host.pane->detailsColumn()->findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
        // A single selected file gets no count; with three selected, below, it appears.
        QVERIFY(!texts.contains(QStringLiteral("Showing 1 of 1 selected files")));

        // Selecting two more at once keeps row 0 as the one shown, like the range case of
        // shownSelection_data().
        f.view().setSelectedRows(f.ids({0, 1, 2}));
        QCOMPARE(f.view().previewedID(), f.id(0));
        QVERIFY(labelTexts(host.pane->detailsColumn()).contains(QStringLiteral("Showing 1 of 3 selected files")));

        // While a result is shown the list cannot be previewed.
        f.model().rename();
        f.settle();
        QVERIFY(f.model().lastResult());
        QVERIFY(host.pane->showsPlaceholder());
    }

    // A file whose name, or whose folder's name, is not UTF-8 keeps its name: the pane and
    // the tooltip over its new name say why, with the name it would have had struck out.
    void aNameThatIsNotTextSaysWhyItStays()
    {
        // Starts with no files, because the names needed here are raw bytes that a list of
        // QStrings can't carry; they are made below with system calls and loaded afterwards.
        TableFixture f(QStringList{});
        const QByteArray root = QFile::encodeName(f.folder());
        QVERIFY(QDir().mkpath(f.folder()));
        // 0xE9 is é in Latin-1, but in UTF-8 it opens a three-byte sequence, and the dot after it
        // can't continue one.
        for (const QByteArray &path : {root + "/caf\xe9.txt", root + "/plain.txt"}) {
            const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0600);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        // The byte 0xFF occurs in no UTF-8 text. The file inside has a plain name, so the folder
        // alone keeps it from being renamed.
        QVERIFY(::mkdir((root + "/old\xff").constData(), 0700) == 0);
        const int inner = ::open((root + "/old\xff/inner.txt").constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(inner >= 0);
        ::close(inner);
        f.list.load(f.folder());
        f.settle();
        PaneHost host(f, {900, 500});

        // Finds a row by the start of its old name, since the rest may hold bytes that did not
        // decode; -1 when no row matches.
        const auto rowNamed = [&f](const QString &start) {
            for (int row = 0; row < f.model().visibleRows().size(); ++row) {
                if (f.model().visibleRows().at(row).oldName.startsWith(start))
                    return row;
            }
            return -1;
        };
        const struct
        {
            QString start;
            QString reason;
        } cases[] = {
            {QStringLiteral("caf"), QStringLiteral("This name is not UTF-8 text, so the file can\u2019t be renamed safely "
                                                   "and will be skipped.")},
            {QStringLiteral("inner"), QStringLiteral("A folder above this file has a name that is not UTF-8 text, so the "
                                                     "file can\u2019t be renamed safely and will be skipped.")},
        };
        for (const auto &[start, reason] : cases) {
            const int row = rowNamed(start);
            QVERIFY2(row >= 0, qPrintable(start));
            const RenameRow &shown = f.model().visibleRows().at(row);
            QVERIFY(!shown.willRename());
            // The same reason must appear in three places: from undecodablePathReason, in the pane
            // and in the tooltip of the new-name cell.
            QCOMPARE(undecodablePathReason(shown), reason);

            f.view().setSelectedRows({shown.id});
            QApplication::processEvents();
            const QStringList texts = labelTexts(host.pane->detailsColumn());
            QVERIFY2(texts.contains(reason), qPrintable(texts.join(u'|')));
            // The name does stay as it is, but "No change" would hide the cause, so it must not be
            // among the labels.
            QVERIFY(!texts.contains(QStringLiteral("No change")));

            const QModelIndex cell = f.tableModel().index(row, FileTableModel::NewNameColumn);
            QCOMPARE(f.tableModel().data(cell, Qt::ToolTipRole).toString(), reason);
        }
        // A file with a name that is text is renamed as usual.
        QVERIFY(f.model().visibleRows().at(rowNamed(QStringLiteral("plain"))).willRename());
        QCOMPARE(undecodablePathReason(f.model().visibleRows().at(rowNamed(QStringLiteral("plain")))), std::nullopt);
        ::unlink((root + "/caf\xe9.txt").constData());
        ::unlink((root + "/old\xff/inner.txt").constData());
        ::rmdir((root + "/old\xff").constData());
    }

    // The first selection loads at once; later ones wait for the delay, and a further move before
    // it ends replaces the pending file.
    void quickMovesLoadOnce()
    {
        QStringList names;
        // Padding to two digits gives p00.jpg to p10.jpg, so the order by name is also the order
        // by number; p2 would come after p10.
        for (int i = 0; i < 11; ++i)
            names.append(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        TableFixture f(names);
        CountingSource counting;
        PaneHost host(f, {900, 500});
        // Set before the first selection, or that load would go past the counter.
        host.pane->setMetadataSource(counting.source());

        // The first file loads at once.
        f.view().setSelectedRows(f.ids({0}));
        QCOMPARE(host.pane->previewURL(), f.model().visibleRows().at(0).url);
        QTRY_VERIFY(!host.pane->information().isEmpty());
        QCOMPARE(counting.loads->load(), 1);

        // Ten moves with the clock standing still: the preview keeps file 0, while its information
        // goes away so that it can't be taken for the new file's.
        for (int row = 1; row <= 10; ++row) {
            f.view().setSelectedRows(f.ids({row}));
            // The last file's information goes at once.
            QVERIFY(host.pane->information().isEmpty());
        }
        QCOMPARE(host.pane->previewURL(), f.model().visibleRows().at(0).url);
        // A single step over the delay brings file 10; files 1 to 9 are passed over.
        f.list.t.clock->advance(PreviewPane::loadDelay);
        QCOMPARE(host.pane->previewURL(), f.model().visibleRows().at(10).url);
        QTRY_VERIFY(!host.pane->information().isEmpty());
        // Gives a late extra load time to show up in the count before it is compared.
        QTest::qWait(50);
        // Two loads, for file 0 and file 10, although eleven files were selected.
        QCOMPARE(counting.loads->load(), 2);
        QCOMPARE(host.pane->loaded()->url(), f.model().visibleRows().at(10).url);
        QCOMPARE(host.pane->information().first().fields.first().value, QStringLiteral("X100V"));
    }

    // A PDF being drawn in the pane stops being drawn (its helper is killed) when the
    // selection moves on and when the pane closes.
    void drawingStopsWithThePane()
    {
        TableFixture f({QStringLiteral("a.pdf"), QStringLiteral("b.txt")});
        writeHeavyPdf(f.folder() + QStringLiteral("/a.pdf"), 1'000'000);
        ReaderLimits limits = PdfDrawing::limits();
        // With 300 seconds allowed, the helper can't reach its own limit within the 30-second
        // waits, so its end can't be put down to that limit.
        limits.time = std::chrono::seconds(300);
        PdfDrawing::setLimits(limits);
        auto restore = qScopeGuard([] { PdfDrawing::setLimits(std::nullopt); });
        // The window's own pane shows the file too.
        PaneHost host(f, {900, 500});
        for (const QString &how : {QStringLiteral("selection"), QStringLiteral("pane closed")}) {
            f.view().setSelectedRows(f.ids({0}));
            f.list.t.clock->advance(PreviewPane::loadDelay);
            // At least one, not exactly one: two panes preview the same file and may each run a
            // helper.
            QTRY_VERIFY_WITH_TIMEOUT(runningReaders() >= 1, 30000);
            if (how == u"selection") {
                f.view().setSelectedRows(f.ids({1}));
                // The move to b.txt waits for the delay; without this step a.pdf would stay the
                // previewed file.
                f.list.t.clock->advance(PreviewPane::loadDelay);
            } else {
                // The preference is shared, so this closes both panes.
                f.view().setShowPreviewPane(false);
            }
            // Far sooner than the helper's own limit.
            QTRY_COMPARE_WITH_TIMEOUT(runningReaders(), 0, 30000);
        }
    }

    // A one-page PDF in the window's own pane, at the window's first size: the page is
    // laid out once, then the window rests; the whole page can be seen.
    void aOnePagePdfRestsAtTheDefaultSize()
    {
        TableFixture f({QStringLiteral("a.txt"), QStringLiteral("one.pdf")});
        writeTestPdf(f.folder() + QStringLiteral("/one.pdf"), {QStringLiteral("A single page")}, 40);
        // The page's height follows from the width, so the checks below mean little at another
        // size; this one fails first if the window does not start at its default.
        QCOMPARE(f.window->size(), MainWindow::defaultSize);
        f.view().setShowPreviewPane(true);
        auto *pane = f.window->findChild<PreviewPane *>();
        QVERIFY(pane);
        f.view().setSelectedRows(f.ids({1}));
        f.list.t.clock->advance(PreviewPane::loadDelay);
        FilePreviewWidget *preview = pane->filePreview();
        QTRY_COMPARE_WITH_TIMEOUT(preview->shown(), FilePreviewWidget::Shown::pdf, 20000);
        PdfPagesView *view = preview->pdfView();
        // Waits for the picture as well as the layout, so a drawing still under way can't be what
        // changes the count taken below.
        QTRY_VERIFY_WITH_TIMEOUT(!view->drawnPage(0).isNull() && !view->isDrawing(), 20000);
        QTest::qWait(200);
        // A scroll bar that comes and goes with the page's height would lay the page out again and
        // again; the count must stand still for a full second.
        const int settled = view->layoutPasses();
        QTest::qWait(1000);
        QCOMPARE(view->layoutPasses(), settled);
        QVERIFY(!view->isDrawing());
        saveScreenshot(f.window.get(), QStringLiteral("main-window-one-page-pdf"));

        // End shows the page's foot, on top and clear of the scroll bar.
        QVERIFY(clickWhereShown(view->viewport()));
        // The key goes to whichever widget took the focus from the click, as a real key press
        // would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        const QRectF page = view->pageRect(0);
        QVERIFY(page.bottom() <= view->viewport()->height() && page.right() <= view->viewport()->width());
        // Two pixels in from the page's corner, since the corner itself is already past the last
        // pixel; childAt then tells which widget lies on top there.
        const QPoint foot = view->viewport()->mapTo(f.window.get(), (page.bottomRight() - QPointF(2, 2)).toPoint());
        QCOMPARE(f.window->childAt(foot), view->viewport());
        // Scrolling moves the page without laying it out again.
        QCOMPARE(view->layoutPasses(), settled);
    }

    // A PDF the pane cannot draw says why, in the words the user reads under its icon:
    // the reading helper missing or not runnable (with its path), the PDF locked with a
    // password, or damaged.
    void aPdfThatCannotBeDrawnSaysWhy_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("helper"); // "", "missing" or "not executable"
        QTest::addColumn<QString>("reason"); // %1: the helper's path
        QTest::newRow("helper missing")
            << "good" << "missing" << "PDFs can't be drawn because their reading helper is missing: %1";
        QTest::newRow("helper not executable")
            << "good" << "not executable" << "PDFs can't be drawn because their reading helper can't be run: %1";
        QTest::newRow("locked with a password") << "locked" << "" << "This PDF is locked with a password.";
        QTest::newRow("cut short") << "cut" << "" << "This PDF is damaged and can't be read.";
        QTest::newRow("no PDF inside") << "junk" << "" << "This PDF is damaged and can't be read.";
        // What the helper itself does, played by a stand-in: each end in its own words, a
        // fault of the helper never blamed on the file.
        QTest::newRow("helper crashes") << "good" << "crashes" << "This PDF can't be drawn because its reading helper crashed.";
        // Needs a PDF of two pages: the first is drawn along with the layout, and the crash comes
        // with the request for the next.
        QTest::newRow("helper crashes on the next page")
            << "good" << "crashes on the next page" << "This PDF can't be drawn because its reading helper crashed.";
        QTest::newRow("helper killed at its time limit")
            << "good" << "sleeps" << "This PDF takes too long or too much memory to draw.";
        // Status 4 counts as running out of memory and shares its text with the time limit; 1
        // blames the file, and 3 is reported as the helper's own failure.
        QTest::newRow("helper out of memory")
            << "good" << "exits 4" << "This PDF takes too long or too much memory to draw.";
        QTest::newRow("helper rejects the file") << "good" << "exits 1" << "This PDF is damaged and can't be read.";
        QTest::newRow("helper fails on its own")
            << "good" << "exits 3" << "This PDF can't be drawn because its reading helper failed (status 3).";
    }

    void aPdfThatCannotBeDrawnSaysWhy()
    {
        QFETCH(QString, file);
        QFETCH(QString, helper);
        QFETCH(QString, reason);
        TableFixture f({QStringLiteral("report.pdf")});
        const QString pdf = f.folder() + QStringLiteral("/report.pdf");
        // Clears whatever the fixture put under this name, so the file holds nothing but the
        // content chosen below.
        QFile::remove(pdf);
        if (file == u"locked") {
            writeLockedPdf(pdf, "secret");
        } else if (file == u"junk") {
            QFile junk(pdf);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("%PDF-1.7\nthis is not a document\n");
        } else {
            writeTestPdf(pdf, {QStringLiteral("First"), QStringLiteral("Second")}, 40);
            // Keeps the first third, so the header survives, but the cross-reference table and
            // trailer that a PDF has at its end are lost.
            if (file == u"cut")
                QVERIFY(::truncate(QFile::encodeName(pdf).constData(), QFileInfo(pdf).size() / 3) == 0);
        }
        QTemporaryDir helpers(QDir::tempPath() + QStringLiteral("/helpers-XXXXXX"));
        // The path is formed for the "missing" row too, where nothing is written to it.
        QString helperPath = helpers.filePath(QStringLiteral("quorvantile-reader"));
        if (helper == u"not executable") {
            // The real helper, whole but without execute permission, so the permission alone is
            // what stops it from running.
            QVERIFY(QFile::copy(PdfDrawing::helperPath(), helperPath));
            QVERIFY(QFile::setPermissions(helperPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                          | QFile::ReadOther));
        } else if (helper != u"missing" && !helper.isEmpty()) {
            QVERIFY(writeStandInHelper(helperPath, helper));
        }
        // An empty name leaves the real helper in use, for the rows where the file is at fault.
        if (!helper.isEmpty())
            PdfDrawing::setHelperPath(helperPath);
        if (helper == u"sleeps") {
            ReaderLimits limits = PdfDrawing::limits();
            // One second against the script's sleep of sixty, so the limit is what ends it.
            limits.time = std::chrono::seconds(1);
            PdfDrawing::setLimits(limits);
        }
        // Resets both settings even when a check below fails and returns early; a left-over path
        // would break the tests that follow.
        auto restore = qScopeGuard([] {
            PdfDrawing::setHelperPath(std::nullopt);
            PdfDrawing::setLimits(std::nullopt);
        });

        FilePreviewWidget *preview = showInWindowPane(f, 0);
        QVERIFY(preview);
        // A helper that crashes on the next page lets the first show for a moment.
        QTRY_COMPARE_WITH_TIMEOUT(preview->shown(), FilePreviewWidget::Shown::icon, 20000);
        const QStringList shown = labelTexts(preview);
        // Fills in the path where the reason has %1; a reason without it comes back unchanged,
        // though Qt logs a warning about the missing place.
        if (!helper.isEmpty())
            reason = reason.arg(helperPath);
        QVERIFY2(shown.contains(reason), qPrintable(shown.join(u'|')));
        QVERIFY2(shown.contains(QStringLiteral("report.pdf")), qPrintable(shown.join(u'|')));
        saveScreenshot(f.window.get(), QStringLiteral("main-window-pdf-") + QString(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    // What the pane shows of a file follows what it holds: a text that mentions a PDF's
    // header is shown as text, wherever the mention and whatever the file's name and
    // encoding, unless the helper reads it as a PDF; a PDF shows its pages under any name
    // and after some leading junk; bytes that are no text show the icon; a text of
    // characters longer than any line, or of a quarter of a million short lines, shows at
    // once, its first line at the top and its last at the bottom, in lines of at most the
    // limit; a text in an older encoding, Latin or not, shows its own characters when the
    // encoding can be told, and the icon when it can't.
    void whatAFileHoldsIsShown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // "pdf": a two-page PDF; "junk+pdf": after a line of junk
        QTest::addColumn<QString>("helper");   // a stand-in, as in aPdfThatCannotBeDrawnSaysWhy
        QTest::addColumn<FilePreviewWidget::Shown>("shown");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("read"); // the text shown, when the bytes are no UTF-8
        const auto text = FilePreviewWidget::Shown::text;
        QTest::newRow("an ordinary note") << "notes.txt" << QByteArray("Shopping list\n- milk\n- bread\n") << ""
                                          << text << "" << QString();
        QTest::newRow("a note that mentions the header")
            << "notes.txt" << QByteArray("A PDF begins with %PDF-1.7 and ends with %%EOF.\n") << "" << text << "" << QString();
        QTest::newRow("a script that writes PDFs")
            << "make_pdf.py" << QByteArray("import zlib\n\nHEADER = b\"%PDF-1.4\\n\"\n\ndef write(out):\n    out.write(HEADER)\n")
            << "" << text << "" << QString();
        QTest::newRow("a note that starts with the header")
            << "notes.txt" << QByteArray("%PDF-1.7 is the header of every PDF.\n") << "" << text << "" << QString();
        QTest::newRow("a text without extension that mentions the header")
            << "notes" << QByteArray("Versions seen: %PDF-1.4, %PDF-1.7\n") << "" << text << "" << QString();
        // The crash is not reported here, unlike for a real PDF: the bytes are good text, so they
        // are shown as that and the reason stays empty.
        QTest::newRow("a note mentioning the header, the helper crashes")
            << "notes" << QByteArray("See %PDF-1.4 above.\n") << "crashes" << text << "" << QString();
        const auto pdf = FilePreviewWidget::Shown::pdf;
        // The word "pdf" is a key, not the content: whatAFileHoldsIsShown() swaps it for a
        // generated PDF, as it does for "junk+pdf".
        QTest::newRow("a PDF named as text") << "scan.txt" << QByteArray("pdf") << "" << pdf << "" << QString();
        QTest::newRow("a PDF after a line of junk") << "scan" << QByteArray("junk+pdf") << "" << pdf << "" << QString();
        const auto icon = FilePreviewWidget::Shown::icon;
        // The length is given because the data holds a NUL, where a plain C string would end: 9 +
        // 4 + 4 bytes make 17.
        QTest::newRow("a damaged PDF without extension")
            << "scan" << QByteArray("%PDF-1.7\n\x01\x02\x00\x03 obj", 17) << "" << icon
            << "This PDF is damaged and can't be read." << QString();
        // No reason is expected here: the header lies inside binary data and not at its start, so
        // the file isn't called a damaged PDF.
        QTest::newRow("binary data that holds the header further in")
            << "blob.bin" << QByteArray("\x01\x02\x00\x03 %PDF-1.4 \x00\xff", 16) << "" << icon << "" << QString();

        // One letter under a long run of marks: a single character longer than any line.
        QTest::newRow("a Hebrew letter under 32,000 points")
            << "points.txt" << letterUnderMarks(0x05D0, 0x05B0, 13, 32'000).toUtf8() << "" << text << "" << QString();
        QTest::newRow("a Latin letter under 20,000 accents")
            << "accents.txt" << letterUnderMarks(0x0061, 0x0300, 0x70, 20'000).toUtf8() << "" << text << "" << QString();
        QTest::newRow("an Arabic letter under 20,000 harakat")
            << "harakat.txt" << letterUnderMarks(0x0628, 0x064B, 8, 20'000).toUtf8() << "" << text << "" << QString();
        // U+200D joins the emoji into one character. A repeat adds three UTF-16 units, the joiner
        // and a surrogate pair, so the chain is 2 + 6000 * 3 = 18,002 units long.
        QTest::newRow("a chain of 6,000 joined emoji")
            << "family.txt"
            << QStringLiteral("\U0001F468").toUtf8() + QStringLiteral("\u200D\U0001F469").toUtf8().repeated(6000) << ""
            << text << "" << QString();

        // Windows-1252 and Latin-1, as older editors and Windows tools save text.
        QTest::newRow("a Latin-1 note, with markup shown as it is")
            << "menu.txt" << QByteArray("<b>Caf\xE9</b> cr\xE8me, cr\xEApe br\xFBl\xE9" "e\n") << "" << text << ""
            << QStringLiteral("<b>Caf\u00e9</b> cr\u00e8me, cr\u00eape br\u00fbl\u00e9e\n");
        // 0x93, 0x94, 0x96, 0x92 and 0x80 are control codes in Latin-1, so the quotes, the dash
        // and the euro sign come out right under Windows-1252 and not there. The CR LF at the end
        // is kept in the text.
        QTest::newRow("Windows-1252 quotes and dashes")
            << "quote" << QByteArray("\x93Ol\xE9!\x94 \x96 it\x92s \x80 5\r\n") << "" << text << ""
            << QStringLiteral("\u201cOl\u00e9!\u201d \u2013 it\u2019s \u20ac 5\r\n");
        QTest::newRow("a Latin-1 note that starts with the header")
            << "notes" << QByteArray("%PDF-1.4 est l'en-t\xEAte d'un PDF.\n") << "" << text << ""
            << QStringLiteral("%PDF-1.4 est l'en-t\u00eate d'un PDF.\n");
        QTest::newRow("a Latin-1 note named as text that mentions the header")
            << "notes.txt" << QByteArray("Voil\xE0: %PDF-1.7\n") << "" << text << "" << QStringLiteral("Voil\u00e0: %PDF-1.7\n");
        // Without a NUL, the file has to be told from text by its many other control characters;
        // the 0xE9 bytes alone would pass as Latin-1.
        QTest::newRow("binary data without NUL")
            << "blob.bin" << QByteArray("\x01\x02\x03\x04\xE9\x05\x06\x07 caf\xE9 \x7F\x1C\x1D\x81 data")
            << "" << icon << "" << QString();
        QTest::newRow("a damaged PDF without NUL")
            << "scan" << QByteArray("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n\x01\x02\x03\x04 obj\x05\x06") << "" << icon
            << "This PDF is damaged and can't be read." << QString();

        // Older encodings of other scripts show their own letters when the encoding can be
        // told, and the icon when it can't: never Latin-1 letters the file does not hold.
        using LegacyTexts::encoded;
        // encoded() yields the bytes and the same constant is the expected text, so a guess at a
        // neighbouring encoding fails the comparison.
        QTest::newRow("a Russian paragraph in Windows-1251")
            << "privet.txt" << encoded("windows-1251", LegacyTexts::russian) << "" << text << ""
            << LegacyTexts::russian;
        // One line is enough to tell here, whereas the single Chinese line further down is not.
        QTest::newRow("a Russian line in KOI8-R")
            << "privet" << encoded("KOI8-R", LegacyTexts::russianLine) << "" << text << "" << LegacyTexts::russianLine;
        QTest::newRow("a Ukrainian paragraph in KOI8-U")
            << "dobryi.txt" << encoded("KOI8-U", LegacyTexts::ukrainian) << "" << text << "" << LegacyTexts::ukrainian;
        QTest::newRow("a Russian paragraph in ISO-8859-5")
            << "privet.txt" << encoded("ISO-8859-5", LegacyTexts::russian) << "" << text << "" << LegacyTexts::russian;
        QTest::newRow("a Greek paragraph in Windows-1253")
            << "kalimera.txt" << encoded("windows-1253", LegacyTexts::greek) << "" << text << "" << LegacyTexts::greek;
        QTest::newRow("a Chinese paragraph in Big5")
            << "nihao.txt" << encoded("Big5", LegacyTexts::traditionalChinese) << "" << text << ""
            << LegacyTexts::traditionalChinese;
        QTest::newRow("a Chinese paragraph in GBK")
            << "nihao" << encoded("GBK", LegacyTexts::simplifiedChinese) << "" << text << ""
            << LegacyTexts::simplifiedChinese;
        QTest::newRow("a Korean paragraph in EUC-KR")
            << "annyeong.txt" << encoded("EUC-KR", LegacyTexts::korean) << "" << text << "" << LegacyTexts::korean;
        QTest::newRow("a Japanese paragraph in Shift_JIS")
            << "konnichiwa.txt" << encoded("Shift_JIS", LegacyTexts::japanese) << "" << text << ""
            << LegacyTexts::japanese;
        // Looks for a prefix of 0 to 2 bytes that makes maxTextBytes fall in the middle of a
        // two-byte character. With a limit of 5, two such characters fill 4 bytes and the third is
        // cut; with a limit of 6 the third ends exactly on it, and the next prefix is tried.
        for (const QByteArray &lead : {QByteArray(), QByteArray(">"), QByteArray(">>")}) {
            // Past the limit, with the limit inside a character: that character is dropped.
            const QString chinese = LegacyTexts::simplifiedChinese.repeated(2000);
            // Bytes per character in GBK: one for ASCII, two for the others.
            const auto length = [](QChar c) { return c.unicode() < 0x80 ? 1 : 2; };
            qsizetype end = lead.size();
            qsizetype characters = 0;
            // Counts the whole characters that fit, ending on the limit or one byte before it. The
            // text must be longer than the limit, or at() would run past its end.
            while (end + length(chinese.at(characters)) <= FilePreviewWidget::maxTextBytes)
                end += length(chinese.at(characters++));
            // The limit fell between two characters, so nothing is cut; a longer prefix may shift
            // it.
            if (end == FilePreviewWidget::maxTextBytes)
                continue;
            QTest::newRow("a long Chinese text in GBK cut inside a character")
                << "long.txt" << lead + encoded("GBK", chinese) << "" << text << ""
                << QString::fromLatin1(lead) + chinese.left(characters);
            break;
        }
        QTest::newRow("a Chinese line too short to tell")
            << "zhonghua.txt" << encoded("GBK", LegacyTexts::chineseLine) << "" << icon << "" << QString();
        QTest::newRow("Chinese in UTF-16 without its byte-order mark")
            << "nihao.txt" << encoded("UTF-16LE", LegacyTexts::withoutNulInUtf16(LegacyTexts::simplifiedChinese)) << ""
            << icon << "" << QString();
        // Katakana lies between U+30A0 and U+30FF, so in big-endian order the high byte is 0x30,
        // an ASCII zero, and half of such bytes look like plain text.
        QTest::newRow("katakana in UTF-16 without its byte-order mark")
            << "copy.txt" << encoded("UTF-16BE", LegacyTexts::katakana) << "" << icon << "" << QString();
        QTest::newRow("Arabic in Windows-1256, an encoding not told")
            << "marhaba.txt" << encoded("windows-1256", LegacyTexts::arabic) << "" << icon << "" << QString();
        // A gzip header followed by compressed data; mid(4) cuts off the four-byte length that
        // qCompress puts in front.
        const QByteArray gzip = "\x1f\x8b\x08" + qCompress(QByteArray("Shopping list\n").repeated(40)).mid(4);
        // Taking out the zero bytes ruins the stream but leaves data that must not pass for text.
        QTest::newRow("a gzip stream without NUL")
            << "notes.gz" << QByteArray(gzip).replace('\0', QByteArray()) << "" << icon << "" << QString();
        QTest::newRow("data without NUL")
            << "blob.bin" << LegacyTexts::dataWithoutNul(65536, 11) << "" << icon << "" << QString();

        // A quarter of a million short lines, the most of a text that is shown.
        QTest::newRow("262,144 empty lines") << "empty.txt" << QByteArray(262'144, '\n') << "" << text << "" << QString();
        // 5 + 262,135 + 4 bytes make 262,144 again, the size of the row above.
        QTest::newRow("empty lines between a first and a last")
            << "gaps.txt" << "first" + QByteArray(262'135, '\n') + "last" << "" << text << "" << QString();
        // The newline goes before a line and is left out for the first, so the text ends on a
        // letter: 131,072 letters and 131,071 newlines, 262,143 bytes.
        QByteArray letters;
        for (int line = 0; line < 131'072; ++line)
            letters += QByteArray(line == 0 ? "" : "\n") + char('a' + line % 26);
        QTest::newRow("131,072 one-letter lines") << "letters.txt" << letters << "" << text << "" << QString();
    }

    void whatAFileHoldsIsShown()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, helper);
        QFETCH(FilePreviewWidget::Shown, shown);
        QFETCH(QString, reason);
        TableFixture f({name});
        const QString path = f.folder() + u'/' + name;
        // Turns the two key words into real content: the PDF is generated under another name and
        // its bytes are read back, so the file under test can have its own name and a line of junk
        // in front.
        if (bytes == "pdf" || bytes == "junk+pdf") {
            const QString made = f.list.path(QStringLiteral("made.pdf"));
            writeTestPdf(made, {QStringLiteral("First"), QStringLiteral("Second")}, 40);
            QFile madeFile(made);
            QVERIFY(madeFile.open(QIODevice::ReadOnly));
            bytes = (bytes == "junk+pdf" ? QByteArray("Received: from scanner by mail\r\n") : QByteArray())
                    + madeFile.readAll();
        }
        // Truncates, so nothing of an earlier, longer content remains behind the new bytes.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        QTemporaryDir helpers(QDir::tempPath() + QStringLiteral("/helpers-XXXXXX"));
        if (!helper.isEmpty()) {
            const QString helperPath = helpers.filePath(QStringLiteral("quorvantile-reader"));
            QVERIFY(writeStandInHelper(helperPath, helper));
            PdfDrawing::setHelperPath(helperPath);
        }
        auto restore = qScopeGuard([] { PdfDrawing::setHelperPath(std::nullopt); });

        FilePreviewWidget *preview = showInWindowPane(f, 0);
        QVERIFY(preview);
        QCOMPARE(preview->shown(), shown);
        QCOMPARE(preview->reason(), reason);
        // What follows reads the text view, so rows that show pages or the icon go straight to the
        // last screenshot.
        if (shown == FilePreviewWidget::Shown::text) {
            QFETCH(QString, read);
            // isNull and not isEmpty: a row passes QString() to say that its bytes are UTF-8,
            // while a given text is compared as it stands.
            const QString content = read.isNull() ? QString::fromUtf8(bytes) : read;
            QCOMPARE(preview->text(), content);
            // Held by the view: every paragraph, and so every line, within the limit, and
            // the file's lines in order, nothing lost; a line is broken only when it is
            // longer than the limit.
            QPlainTextEdit *view = preview->textView();
            QStringList shownLines;
            for (QTextBlock block = view->document()->firstBlock(); block.isValid(); block = block.next()) {
                // length() counts the separator that ends the block, hence the - 1.
                QVERIFY2(block.length() - 1 <= TextPreviewLines::defaultMaxLine, qPrintable(QString::number(block.length())));
                // One block may hold several of the file's lines, joined by U+2028, so they are
                // split again here.
                shownLines += block.text().split(QChar::LineSeparator);
            }
            // CR LF counts as a single line end, so the CR must not be left at the end of an
            // expected line.
            const QStringList lines = QString(content).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
            // Joined without separators, the texts match wherever a long line was broken, while a
            // lost, doubled or reordered character still shows.
            QCOMPARE(shownLines.join(QString()), lines.join(QString()));
            // Breaking a long line adds entries to shownLines, so the line counts can be compared
            // just when no line is over the limit.
            if (std::all_of(lines.cbegin(), lines.cend(),
                            [](const QString &line) { return line.size() <= TextPreviewLines::defaultMaxLine; }))
                QCOMPARE(shownLines.size(), lines.size());
            // On screen: the file's first line at the top, and at its end its last line at
            // the bottom.
            const QPoint corner = view->viewport()->mapTo(f.window.get(), QPoint(20, 20));
            QCOMPARE(f.window->childAt(corner), view->viewport());
            const QString top = rowAt(view, 12);
            // The first line may wrap, so the top row need only be its beginning. An empty row is
            // the beginning of any text, which is why both must be empty or neither.
            QVERIFY2(lines.first().startsWith(top) && (top.isEmpty() == lines.first().isEmpty()), qPrintable(top));
            QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
            const QString bottom = rowAt(view, view->viewport()->height() - 12);
            // The same check from the other end: a wrapped last line shows its tail here, and an
            // empty row passes just for an empty last line.
            QVERIFY2(lines.last().endsWith(bottom) && (bottom.isEmpty() == lines.last().isEmpty()), qPrintable(bottom));
            saveScreenshot(f.window.get(), QStringLiteral("main-window-shows-the-end-of-")
                                               + QString(QTest::currentDataTag()).replace(u' ', u'-'));
            // Back to the start, so the last picture shows the top of the text.
            QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        }
        saveScreenshot(f.window.get(), QStringLiteral("main-window-shows-") + QString(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    // At 900 by 500 the pane is beside the list and its inner split is vertical; at 600 by 600 it
    // is no longer beside, and the inner split turns horizontal.
    void paneFollowsThePlacement()
    {
        TableFixture f({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        PaneHost host(f, {900, 500});
        QVERIFY(host.pane->isBeside());
        QVERIFY(!host.pane->detailsSplit()->isHorizontal());
        host.split->resize(600, 600);
        QVERIFY(!host.pane->isBeside());
        QVERIFY(host.pane->detailsSplit()->isHorizontal());
        f.view().setSelectedRows(f.ids({0}));
        QCOMPARE(host.pane->previewURL(), f.model().visibleRows().at(0).url);

        // A hidden pane reads nothing; shown again, it shows the file at once.
        f.view().setShowPreviewPane(false);
        QVERIFY(!host.pane->isVisible());
        QVERIFY(!host.pane->previewURL());
        // Selecting while the pane is hidden must leave previewURL empty; the new row is picked up
        // when the pane returns.
        f.view().setSelectedRows(f.ids({1}));
        QVERIFY(!host.pane->previewURL());
        f.view().setShowPreviewPane(true);
        // No clock step is needed: the returning pane has nothing loaded, so it doesn't wait for
        // the delay.
        QCOMPARE(host.pane->previewURL(), f.model().visibleRows().at(1).url);
    }

    void screenshots()
    {
        // The pictures are made on request: without the variable the test is skipped.
        const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("QV_SCREENSHOT_DIR not set");
        // The row numbers in shots follow this order: 0 beach.png, 1 costly.pdf, 2 dump.txt and 4
        // report.pdf. Row 3, notes.txt, is listed but not selected for a picture.
        TableFixture f({QStringLiteral("beach.png"), QStringLiteral("costly.pdf"), QStringLiteral("dump.txt"),
                        QStringLiteral("notes.txt"), QStringLiteral("report.pdf")});
        // Real content behind the listed names.
        const PreviewFiles::Folder files = PreviewFiles::make(f.list.path(QStringLiteral("made")), 2);
        for (const auto &[from, to] : {std::pair{files.picture, QStringLiteral("beach.png")},
                                       std::pair{files.text, QStringLiteral("notes.txt")},
                                       std::pair{files.pdf, QStringLiteral("report.pdf")}}) {
            // QFile::copy doesn't overwrite, so a file already there has to go first.
            QFile::remove(f.folder() + u'/' + to);
            QVERIFY(QFile::copy(from, f.folder() + u'/' + to));
        }
        writeHeavyPdf(f.folder() + QStringLiteral("/costly.pdf"), 1'000'000);
        QFile dump(f.folder() + QStringLiteral("/dump.txt"));
        QVERIFY(dump.open(QIODevice::WriteOnly));
        // Writes eight hex digits per round and no line break, so 256 KiB take 32,768 rounds and
        // form one line. The product wraps at 32 bits, which spreads the digits: 0 gives 00000000
        // and 1 gives 9e3779b1.
        for (quint32 i = 0; dump.size() < 256 * 1024; ++i)
            dump.write(QByteArray::number(i * 2654435761u, 16).rightJustified(8, '0'));
        dump.close();
        ReaderLimits shortLimits = PdfDrawing::limits();
        shortLimits.time = std::chrono::seconds(1);
        auto restore = qScopeGuard([] { PdfDrawing::setLimits(std::nullopt); });
        // The row, what it shows and the name of its picture.
        const QList<std::tuple<int, FilePreviewWidget::Shown, QString>> shots{
            {0, FilePreviewWidget::Shown::image, QString()},
            {4, FilePreviewWidget::Shown::pdf, QStringLiteral("-pdf")},
            {2, FilePreviewWidget::Shown::text, QStringLiteral("-one-line-text")},
            {1, FilePreviewWidget::Shown::icon, QStringLiteral("-costly-pdf")}};
        for (const auto &[size, name] : {std::pair{QSize(960, 520), QStringLiteral("pane-beside")},
                                         std::pair{QSize(600, 640), QStringLiteral("pane-below")}}) {
            PaneHost host(f, size);
            for (const auto &[row, shown, suffix] : shots) {
                // The costly PDF past a short limit; the others within the usual ones.
                PdfDrawing::setLimits(shown == FilePreviewWidget::Shown::icon ? std::optional(shortLimits) : std::nullopt);
                f.view().setSelectedRows(f.ids({row}));
                f.list.t.clock->advance(PreviewPane::loadDelay);
                // Waits for the wanted kind and not just for loading to end, as the previous
                // file's preview may still be up at first.
                QTRY_VERIFY2_WITH_TIMEOUT(host.pane->filePreview()->shown() == shown,
                                          qPrintable(QStringLiteral("%1 shows %2").arg(name + suffix).arg(int(host.pane->filePreview()->shown()))), 20000);
                QTRY_VERIFY(!host.pane->information().isEmpty());
                QTest::qWait(300);
                saveScreenshot(host.split.get(), name + suffix);
            }
            // Empties the shared selection, so the host for the second size starts without a file.
            f.view().setSelectedRows({});
        }
    }

private:
    // A negative row stands for no file, as in the table; other rows must lie within the list of
    // ids.
    static std::optional<QUuid> expectedOrNone(const QList<QUuid> &ids, int row)
    {
        return row < 0 ? std::nullopt : std::optional(ids.at(row));
    }
};

QTEST_MAIN(TestPreviewPane)
#include "tst_previewpane.moc"
