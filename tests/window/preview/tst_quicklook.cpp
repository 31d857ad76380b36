#include "window/FileTableFixture.h"
#include "window/TextFitAudit.h"
#include "platform/NativePath.h"
#include "support/PreviewFiles.h"
#include "support/ReaderProcesses.h"
#include "window/files/FileListActions.h"
#include "window/preview/FilePreviewWidget.h"
#include "window/preview/PreviewLoaded.h"
#include "window/common/InlineNameField.h"
#include "window/preview/PdfDrawing.h"
#include "window/preview/PdfPagesView.h"
#include "window/preview/PreviewWindow.h"
#include "window/preview/QuickLookController.h"
#include "window/preview/TextPreviewLines.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTextBlock>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

QuickLookController &controller()
{
    return QuickLookController::shared();
}

QStringList fileNames(const QList<QUrl> &urls)
{
    QStringList names;
    for (const QUrl &url : urls)
        names.append(url.fileName());
    return names;
}

// The reading helper's limits for PDFs, with the time limit replaced.
ReaderLimits pdfLimitsWithTime(std::chrono::milliseconds time)
{
    ReaderLimits limits = PdfDrawing::limits();
    limits.time = time;
    return limits;
}

} // namespace

class TestQuickLook : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        if (PreviewWindow *window = controller().window())
            window->close();
        QTRY_VERIFY(!controller().isCheckingFiles());
    }

    void previews_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<FilePreviewWidget::Shown>("shown");
        QTest::addColumn<QString>("reason"); // why the icon stands in
        QTest::newRow("picture") << "picture" << FilePreviewWidget::Shown::image << "";
        QTest::newRow("pdf") << "pdf" << FilePreviewWidget::Shown::pdf << "";
        QTest::newRow("text") << "text" << FilePreviewWidget::Shown::text << "";
        QTest::newRow("binary") << "binary" << FilePreviewWidget::Shown::icon << "";
        QTest::newRow("junk pdf") << "junkPdf" << FilePreviewWidget::Shown::icon << "This PDF is damaged and can't be read.";
        QTest::newRow("fifo is never read") << "fifo" << FilePreviewWidget::Shown::icon << "";
        QTest::newRow("too many pixels to decode")
            << "huge" << FilePreviewWidget::Shown::icon << "This picture has too many pixels to show.";
        QTest::newRow("folder") << "folder" << FilePreviewWidget::Shown::icon << "";
    }

    void previews()
    {
        QFETCH(QString, file);
        const QHash<QString, QString> paths{{"picture", m_files.picture}, {"pdf", m_files.pdf},
                                            {"text", m_files.text},       {"binary", m_files.binary},
                                            {"junkPdf", m_files.junkPdf}, {"fifo", m_files.fifo},
                                            {"huge", m_files.huge},       {"folder", m_dir.path()}};
        FilePreviewWidget widget;
        widget.resize(300, 200);
        QTEST(previewOf(widget, paths.value(file)), "shown");
        QTEST(widget.reason(), "reason");
        if (file == u"picture") {
            // Read at the size it is shown at, not at its own.
            QVERIFY(widget.image().width() <= 300 && widget.image().height() <= 200);
            QVERIFY(qAbs(widget.image().width() * 400 - widget.image().height() * 640) <= 640);
        } else if (file == u"pdf") {
            QCOMPARE(widget.pageCount(), 3);
            // The first page comes drawn, with its text.
            QVERIFY(inkOf(widget.pdfView()->drawnPage(0)) > 100);
        } else if (file == u"text") {
            QCOMPARE(widget.text(), QStringLiteral("Packing list\n- tent\n- caf\u00e9 filter\n"));
        }
    }

    // A PDF whose reading ends after the text asked for next never replaces it: the PDF's
    // read is held until the text shows, then let go, and its end is waited for.
    void newerFileWins()
    {
        const QUrl pdf = QUrl::fromLocalFile(m_files.pdf);
        QSemaphore reading, letGo;
        FilePreviewWidget::setLoadHook([&](const QUrl &file) {
            if (file == pdf) {
                reading.release();
                letGo.acquire();
            }
        });
        auto unhook = qScopeGuard([] { FilePreviewWidget::setLoadHook({}); });
        FilePreviewWidget widget;
        QSignalSpy loaded(&widget, &FilePreviewWidget::loaded);
        widget.setUrl(pdf);
        QVERIFY(reading.tryAcquire(1, 20000));
        widget.setUrl(QUrl::fromLocalFile(m_files.text));
        QVERIFY(loaded.wait(20000));
        QCOMPARE(widget.shown(), FilePreviewWidget::Shown::text);

        letGo.release();
        // Every read has come back once no watcher is left.
        QTRY_VERIFY_WITH_TIMEOUT(widget.findChildren<QFutureWatcherBase *>().isEmpty(), 20000);
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(widget.shown(), FilePreviewWidget::Shown::text);
        QCOMPARE(widget.pageCount(), 0);
    }

    // A picture first shown small is read again when its window grows, up to its own size,
    // and a window that shrinks keeps what it has.
    void anEnlargedPictureIsReadAgain()
    {
        FilePreviewWidget widget;
        widget.resize(336, 226); // room for 320 x 200 inside the margins
        widget.show();
        QCOMPARE(previewOf(widget, m_files.picture), FilePreviewWidget::Shown::image);
        const QSize small = widget.image().size();
        QVERIFY(small.width() <= 336 && small.height() <= 226);

        QSignalSpy sharpened(&widget, &FilePreviewWidget::sharpened);
        widget.resize(1200, 900);
        QVERIFY(sharpened.wait(20000));
        QCOMPARE(widget.image().size(), QSize(640, 400));

        widget.resize(300, 200);
        QTest::qWait(400);
        QCOMPARE(sharpened.size(), 1);
        QCOMPARE(widget.image().size(), QSize(640, 400));
    }

    void textEndsBeforeACutCharacter()
    {
        // "é" is two bytes; its first is the last byte within the limit.
        const QString path = m_dir.filePath(QStringLiteral("long.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(FilePreviewWidget::maxTextBytes - 1, 'a') + "\xc3\xa9tail");
        file.close();
        FilePreviewWidget widget;
        QCOMPARE(previewOf(widget, path), FilePreviewWidget::Shown::text);
        QCOMPARE(widget.text().size(), FilePreviewWidget::maxTextBytes - 1);
    }

    // A text of one unbroken line shows at once: no line that the view lays out is longer
    // than the preview's limit, the file's start comes first, nothing read is lost, and
    // the user can scroll to the end of what was read.
    void oneLineText_data()
    {
        QTest::addColumn<QByteArray>("line");
        QByteArray hex;
        for (quint32 i = 0; hex.size() < 300 * 1024; ++i)
            hex += QByteArray::number(i * 2654435761u, 16).rightJustified(8, '0');
        QTest::newRow("hex dump") << hex;
        QByteArray bytes;
        for (quint32 i = 0; bytes.size() < 768 * 1024; ++i)
            bytes += char(i * 2654435761u >> 24);
        QTest::newRow("base64 of 1 MB") << bytes.toBase64();
        QByteArray json = "[";
        for (int i = 0; json.size() < 300 * 1024; ++i)
            json += R"({"id":)" + QByteArray::number(i) + R"(,"tags":["a","b"],"ok":true},)";
        QTest::newRow("minified JSON") << json + "{}]";
        QByteArray log;
        for (int i = 0; log.size() < 300 * 1024; ++i)
            log += "2024-05-01T10:00:" + QByteArray::number(i % 60).rightJustified(2, '0') + "Z INFO request served; ";
        QTest::newRow("log without line breaks") << log;
    }

    void oneLineText()
    {
        QFETCH(QByteArray, line);
        const QString path = m_dir.filePath(QStringLiteral("one-line.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(line);
        file.close();

        FilePreviewWidget widget;
        widget.resize(400, 300);
        widget.show();
        QCOMPARE(previewOf(widget, path), FilePreviewWidget::Shown::text);
        const QString read = QString::fromLatin1(line.left(FilePreviewWidget::maxTextBytes));
        QCOMPARE(widget.text(), read);
        QPlainTextEdit *view = widget.textView();
        const QTextDocument *document = view->document();
        int longest = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            longest = std::max(longest, block.length() - 1);
        QVERIFY2(longest <= TextPreviewLines::defaultMaxLine, qPrintable(QString::number(longest)));
        QCOMPARE(document->toPlainText().remove(u'\n'), read);
        QVERIFY(document->firstBlock().text().startsWith(read.left(100)));

        QScrollBar *bar = view->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        const QTextBlock bottom = view->cursorForPosition(QPoint(20, view->viewport()->height() - 10)).block();
        QCOMPARE(bottom.blockNumber(), document->blockCount() - 1);
    }

    // A PDF that takes its helper past its time shows its icon, with its name and
    // information and why, and leaves no helper behind.
    void aCostlyPdfShowsItsIconAndWhy()
    {
        PdfDrawing::setLimits(pdfLimitsWithTime(1500ms));
        auto restore = qScopeGuard([] { PdfDrawing::setLimits(std::nullopt); });
        FilePreviewWidget widget;
        widget.resize(400, 300);
        widget.show();
        QCOMPARE(previewOf(widget, m_costlyPdf), FilePreviewWidget::Shown::icon);
        QCOMPARE(widget.reason(), QStringLiteral("This PDF takes too long or too much memory to draw."));
        QStringList shown;
        for (QLabel *label : widget.findChildren<QLabel *>()) {
            if (label->isVisible())
                shown.append(label->text());
        }
        QVERIFY2(shown.contains(QStringLiteral("costly.pdf")), qPrintable(shown.join(u'|')));
        QVERIFY2(shown.filter(QStringLiteral("PDF document \u2014 ")).size() == 1, qPrintable(shown.join(u'|')));
        QCOMPARE(runningReaders(), 0);
        // As narrow as the pane below the list leaves it at the window's smallest size,
        // every text is still read whole, within the pane.
        QWidget pane;
        pane.resize(160, 300);
        widget.setParent(&pane);
        auto giveBack = qScopeGuard([&widget] { widget.setParent(nullptr); });
        widget.setGeometry(pane.rect());
        pane.show();
        widget.show();
        QApplication::processEvents();
        QStringList cut = TextFitAudit::cutWithoutTheWholeText(&pane);
        for (QLabel *label : widget.findChildren<QLabel *>()) {
            const QRect inPane(label->mapTo(&pane, QPoint(0, 0)), label->size());
            if (label->isVisible() && !label->text().isEmpty() && !pane.rect().contains(inPane))
                cut.append(label->text());
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // Drawing a PDF stops (its helper is killed) as soon as the preview moves on, is
    // emptied, closed or destroyed: long before the helper's own time limit.
    void drawingStopsWhenThePdfGoes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("another file") << "another file";
        QTest::newRow("no file") << "no file";
        QTest::newRow("window closed") << "closed";
        QTest::newRow("window destroyed") << "destroyed";
    }

    void drawingStopsWhenThePdfGoes()
    {
        QFETCH(QString, how);
        PdfDrawing::setLimits(pdfLimitsWithTime(300s));
        auto restore = qScopeGuard([] { PdfDrawing::setLimits(std::nullopt); });
        auto window = std::make_unique<PreviewWindow>();
        window->show();
        window->setUrls({QUrl::fromLocalFile(m_costlyPdf), QUrl::fromLocalFile(m_files.text)}, 0);
        QTRY_VERIFY_WITH_TIMEOUT(runningReaders() >= 1, 30000);
        if (how == u"another file")
            window->showPage(1);
        else if (how == u"no file")
            window->setUrls({}, 0);
        else if (how == u"closed")
            window->close();
        else
            window.reset();
        QTRY_COMPARE_WITH_TIMEOUT(runningReaders(), 0, 30000);
        if (how == u"another file")
            QTRY_COMPARE_WITH_TIMEOUT(window->preview()->shown(), FilePreviewWidget::Shown::text, 20000);
    }

    // The pages of a long PDF are drawn as they come on screen, and those left far behind
    // are let go: the preview holds a few pages whatever the document's length.
    void pagesAreDrawnAsTheyComeOnScreen()
    {
        const QString path = m_dir.filePath(QStringLiteral("long.pdf"));
        QStringList pages;
        for (int i = 1; i <= 30; ++i)
            pages.append(QStringLiteral("Page %1").arg(i));
        writeTestPdf(path, pages, 40);
        FilePreviewWidget widget;
        widget.resize(300, 300);
        widget.show();
        QCOMPARE(previewOf(widget, path), FilePreviewWidget::Shown::pdf);
        PdfPagesView *view = widget.pdfView();
        QCOMPARE(view->pageCount(), 30);
        QVERIFY(!view->drawnPage(0).isNull());
        QScrollBar *bar = view->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_VERIFY_WITH_TIMEOUT(inkOf(view->drawnPage(29)) > 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!view->isDrawing(), 30000);
        QVERIFY(view->drawnPage(0).isNull());
        int drawn = 0;
        for (int page = 0; page < 30; ++page)
            drawn += !view->drawnPage(page).isNull();
        QVERIFY2(drawn <= 6, qPrintable(QString::number(drawn)));
    }

    // The program ending while a costly PDF is drawn in the preview window (which, as the
    // application's, is never destroyed) ends cleanly and soon, and leaves no helper.
    void quittingWhileACostlyPdfIsDrawn()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_QUIT_WHILE_DRAWING"), m_costlyPdf);
        // A window left for the application's end is no leak to report here.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        // Far sooner than the 300 s the child gives its helper.
        QVERIFY(child.waitForFinished(120'000));
        const QByteArray out = child.readAllStandardOutput();
        const QByteArray err = child.readAllStandardError();
        QVERIFY2(out.startsWith("drawing "), (out + err).constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, err.constData());
        QVERIFY2(!err.contains("QMutex") && !err.contains("terminate"), err.constData());
        const QList<qint64> left = readerPids(0);
        for (const QByteArray &pid : out.trimmed().split(' ').mid(1))
            QVERIFY2(!left.contains(pid.toLongLong()), pid.constData());
    }

    void spaceKey_data()
    {
        QTest::addColumn<QString>("focus"); // table, filter or editor
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QStringList>("previewed"); // empty: no preview
        QTest::newRow("table") << "table" << 0 << QList<int>{3, 1} << QStringList{"b.txt", "d.txt"};
        QTest::newRow("shift previews") << "table" << int(Qt::ShiftModifier) << QList<int>{2} << QStringList{"c.txt"};
        QTest::newRow("ctrl passes") << "table" << int(Qt::ControlModifier) << QList<int>{2} << QStringList{};
        QTest::newRow("alt passes") << "table" << int(Qt::AltModifier) << QList<int>{2} << QStringList{};
        QTest::newRow("meta passes") << "table" << int(Qt::MetaModifier) << QList<int>{2} << QStringList{};
        QTest::newRow("no selection") << "table" << 0 << QList<int>{} << QStringList{};
        QTest::newRow("filter field types") << "filter" << 0 << QList<int>{2} << QStringList{};
        QTest::newRow("name editor types") << "editor" << 0 << QList<int>{2} << QStringList{};
    }

    void spaceKey()
    {
        QFETCH(QString, focus);
        QFETCH(int, modifiers);
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, previewed);
        TableFixture f;
        auto *filter = new QLineEdit;
        f.fileList().setFilterBar(filter);
        QSet<QUuid> ids;
        for (int row : selected)
            ids.insert(f.id(row));
        f.view().setSelectedRows(ids);

        QWidget *target = f.table;
        if (focus == u"filter") {
            target = filter;
        } else if (focus == u"editor") {
            f.view().setEditingNewNameID(f.id(2));
            QTRY_VERIFY(f.table->newNameEditor());
            target = f.table->newNameEditor();
            QVERIFY(QTest::qWaitFor([target] { return static_cast<InlineNameField *>(target)->isSetUp(); }));
        }
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        const QList<QUrl> before = controller().urls();

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::KeyboardModifiers(modifiers));
        if (previewed.isEmpty()) {
            QVERIFY(!controller().isCheckingFiles());
            QCOMPARE(controller().urls(), before);
            QVERIFY(!controller().window() || !controller().window()->isVisible());
            // The field typed the space (over the selected name, in the editor).
            if (focus != u"table")
                QVERIFY(target->property("text").toString().endsWith(u' '));
            return;
        }
        QTRY_VERIFY(controller().window() && controller().window()->isVisible());
        QCOMPARE(fileNames(controller().urls()), previewed);
        QCOMPARE(controller().window()->windowTitle(), previewed.first());
    }

    void missingFilesAreLeftOut()
    {
        TableFixture f;
        f.view().setSelectedRows(f.ids({0, 1, 2}));
        QVERIFY(QFile::remove(f.folder() + QStringLiteral("/b.txt")));
        f.table->setFocus();
        f.key(Qt::Key_Space);
        QTRY_VERIFY(controller().window() && controller().window()->isVisible());
        QCOMPARE(fileNames(controller().urls()), (QStringList{"a.txt", "c.txt"}));

        // All gone: nothing changes and the window stays shut.
        controller().window()->close();
        QVERIFY(QFile::remove(f.folder() + QStringLiteral("/a.txt")));
        f.view().setSelectedRows(f.ids({0}));
        f.key(Qt::Key_Space);
        QTRY_VERIFY(!controller().isCheckingFiles());
        QCOMPARE(fileNames(controller().urls()), (QStringList{"a.txt", "c.txt"}));
        QVERIFY(!controller().window()->isVisible());
    }

    void rowMenuPreviewShows()
    {
        TableFixture f;
        FileListActions::previewFiles(f.view(), f.ids({4}));
        QTRY_VERIFY(controller().window() && controller().window()->isVisible());
        QCOMPARE(fileNames(controller().urls()), QStringList{"e.txt"});
    }

    void followsRenameAndUndo()
    {
        TableFixture f;
        f.model().setMovedFilesSink(QuickLookController::movedFilesSink());
        f.view().setSelectedRows(f.ids({1, 3}));
        f.table->setFocus();
        f.key(Qt::Key_Space);
        QTRY_VERIFY(controller().window() && controller().window()->isVisible());

        f.model().rename();
        f.settle();
        QVERIFY(f.model().lastResult());
        QCOMPARE(fileNames(controller().urls()), (QStringList{"x_b.txt", "x_d.txt"}));
        QCOMPARE(controller().window()->windowTitle(), QStringLiteral("x_b.txt"));
        QVERIFY(QFile::exists(controller().urls().first().toLocalFile()));

        f.model().undoLastRename();
        f.settle();
        QCOMPARE(fileNames(controller().urls()), (QStringList{"b.txt", "d.txt"}));
        QCOMPARE(controller().window()->windowTitle(), QStringLiteral("b.txt"));
    }

    void followsMovedFolders()
    {
        // Paths as bytes: a name that is not UTF-8 follows its folder and keeps its bytes.
        const QByteArray root = QFile::encodeName(m_dir.path());
        const QByteArray odd = root + "/trip/caf\xe9.txt";
        QuickLookController &c = controller();
        QDir().mkpath(m_dir.filePath(QStringLiteral("trip")));
        QFile(QString::fromUtf8(root + "/trip/a.txt")).open(QIODevice::WriteOnly);
        const int fd = ::open(odd.constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        c.show({NativePath::toUrl(root + "/trip/a.txt"), NativePath::toUrl(odd), NativePath::toUrl(root + "/other")});
        QTRY_VERIFY(!c.isCheckingFiles());
        QCOMPARE(c.urls().size(), 2);
        const QString trip = QString::fromUtf8(root + "/trip");
        c.followRenames({{trip, trip + QStringLiteral(".tmp")}, {trip + QStringLiteral(".tmp"), trip + QStringLiteral(" 2026")}});
        QCOMPARE(NativePath::fromUrl(c.urls().at(0)), root + "/trip 2026/a.txt");
        QCOMPARE(NativePath::fromUrl(c.urls().at(1)), root + "/trip 2026/caf\xe9.txt");
        QCOMPARE(c.window()->windowTitle(), QStringLiteral("a.txt"));
        // No moves, or moves elsewhere, change nothing.
        const QList<QUrl> followed = c.urls();
        c.followRenames({});
        c.followRenames({{QStringLiteral("/nowhere/a"), QStringLiteral("/nowhere/b")}});
        QCOMPARE(c.urls(), followed);
        // The temporary folder cannot remove a name it cannot decode.
        ::unlink(odd.constData());
    }

    void windowKeys()
    {
        PreviewWindow window;
        window.setUrls({QUrl::fromLocalFile(m_files.picture), QUrl::fromLocalFile(m_files.pdf),
                        QUrl::fromLocalFile(m_files.text)},
                       0);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("photo.png"));
        QTest::keyClick(&window, Qt::Key_Right);
        QCOMPARE(window.windowTitle(), QStringLiteral("pages.pdf"));
        QTest::keyClick(&window, Qt::Key_Right);
        QTest::keyClick(&window, Qt::Key_Right); // stays on the last
        QCOMPARE(window.currentIndex(), 2);
        QTest::keyClick(&window, Qt::Key_Left);
        QCOMPARE(window.windowTitle(), QStringLiteral("pages.pdf"));
        QVERIFY(window.isModal() == false);
        QTest::keyClick(&window, Qt::Key_Space);
        QVERIFY(!window.isVisible());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    void screenshots()
    {
        const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("QV_SCREENSHOT_DIR not set");
        PreviewWindow window;
        window.resize(640, 480);
        const QList<QPair<QString, QString>> shots{{m_files.picture, "preview-window-image"},
                                                   {m_files.pdf, "preview-window-pdf"},
                                                   {m_files.text, "preview-window-text"},
                                                   {m_files.fifo, "preview-window-icon"}};
        window.show();
        for (const auto &[path, name] : shots) {
            QSignalSpy loaded(window.preview(), &FilePreviewWidget::loaded);
            window.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(m_files.pdf)}, 0);
            QVERIFY(loaded.wait(20000));
            QTest::qWait(300); // the PDF's pages are drawn off the window's thread
            saveScreenshot(&window, name);
        }
    }

    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_files = PreviewFiles::make(m_dir.path());
        m_costlyPdf = m_dir.filePath(QStringLiteral("costly.pdf"));
        writeHeavyPdf(m_costlyPdf, 1'000'000);
    }

private:
    QTemporaryDir m_dir;
    PreviewFiles::Folder m_files;
    // A page that takes the helper far longer than any limit here to draw.
    QString m_costlyPdf;
};

namespace {

// The child of quittingWhileACostlyPdfIsDrawn: shows the PDF in a preview window that it
// never destroys, as the application does not destroy its own, and returns from main once
// the PDF's helper runs. Prints "drawing" and the helpers' process ids first.
int quitWhileDrawing(int argc, char **argv, const QString &pdf)
{
    QApplication app(argc, argv);
    PdfDrawing::setLimits(pdfLimitsWithTime(300s));
    static PreviewWindow *window = new PreviewWindow;
    window->show();
    window->setUrls({QUrl::fromLocalFile(pdf)}, 0);
    QDeadlineTimer deadline(60'000);
    while (runningReaders() == 0 && !deadline.hasExpired())
        QTest::qWait(20);
    QByteArray line = runningReaders() > 0 ? "drawing" : "not drawing";
    for (const qint64 pid : readerPids())
        line += ' ' + QByteArray::number(pid);
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("QV_QUIT_WHILE_DRAWING"))
        return quitWhileDrawing(argc, argv, qEnvironmentVariable("QV_QUIT_WHILE_DRAWING"));
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestQuickLook test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_quicklook.moc"
