// The file preview window on a PNG of 20,000 by 20,000 pixels and on a PDF of 200 pages:
// the time until the preview is in place and the longest the event loop was away from the
// moment the file is asked for until a second after it shows (the PDF scrolled through
// meanwhile, so that its pages are drawn). Goal: no stall over 50 ms.
// Run (a Release build): QT_QPA_PLATFORM=offscreen build/release/bench/bench_file_preview

#include "EventLoopWatch.h"
#include "support/PreviewFiles.h"
#include "window/common/FileIcon.h"
#include "window/preview/FilePreviewWidget.h"
#include "window/preview/PreviewWindow.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include "window/preview/PdfPagesView.h"
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QElapsedTimer making;
    making.start();
    const PreviewFiles::Folder files = PreviewFiles::make(dir.path(), 200);
    std::printf("test files made in %.1f s\n", making.elapsed() / 1000.0);

    // In the application the file list has drawn its rows, and so loaded the icon theme,
    // before anything is previewed: do the same, timed apart.
    QElapsedTimer theme;
    theme.start();
    FileIcon::icon(QUrl::fromLocalFile(files.huge), false).pixmap(16);
    std::printf("icon theme loaded for the list's 16-pixel icons in %.1f ms\n", theme.nsecsElapsed() / 1e6);

    PreviewWindow window;
    window.resize(900, 700);
    window.show();
    waitFor(200);

    const QList<QPair<const char *, QString>> cases{{"20,000 x 20,000 PNG", files.huge},
                                                    {"200-page PDF", files.pdf},
                                                    {"640 x 400 PNG", files.picture},
                                                    {"text", files.text}};
    for (int round = 1; round <= 3; ++round) {
        for (const auto &[name, path] : cases) {
            window.setUrls({}, 0);
            waitFor(50);
            EventLoopWatch watch;
            QSignalSpy loaded(window.preview(), &FilePreviewWidget::loaded);
            QElapsedTimer shown;
            watch.start();
            shown.start();
            window.setUrls({QUrl::fromLocalFile(path)}, 0);
            if (!loaded.wait(60000)) {
                std::printf("%s: no preview within a minute\n", name);
                return 1;
            }
            const double ms = shown.nsecsElapsed() / 1e6;
            // Scroll through the document as a reader would.
            if (auto *pdf = window.findChild<PdfPagesView *>(); pdf && pdf->isVisible()) {
                QScrollBar *bar = pdf->verticalScrollBar();
                for (int step = 1; step <= 10; ++step) {
                    bar->setValue(bar->maximum() * step / 10);
                    waitFor(100);
                }
            } else {
                waitFor(1000);
            }
            const double stall = watch.stop();
            std::printf("round %d, %-20s shown after %7.1f ms, longest stall %6.1f ms (at %.0f ms)\n", round, name,
                        ms, stall, watch.longestAt());
        }
    }
    return 0;
}
