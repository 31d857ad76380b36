#pragma once

#include "EventLoopWatch.h"
#include "platform/PreferencesStore.h"
#include "session/RenamePreviewViewModel.h"
#include "window/MainWindow.h"
#include "window/QuitGuard.h"
#include "window/RenamerView.h"
#include "window/preview/FilePreviewWidget.h"
#include "window/preview/PreviewPane.h"
#include "window/preview/PreviewWindow.h"
#include "window/preview/QuickLookController.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

// The main window at its default size on the real controller, with a folder of files in
// its list and the preview pane shown: what the user has when a file is previewed in the
// pane, or with Space in the preview window.
class PreviewStage
{
public:
    explicit PreviewStage(const QString &folder)
        : m_store(std::make_shared<PreferencesStore>()), m_model(QList<RenameSequence>{}, m_store, environment(m_store)),
          m_quitGuard([] {}), m_window(m_model, m_quitGuard)
    {
        m_quitGuard.setModel(&m_model);
        m_window.resize(MainWindow::defaultSize);
        m_window.view()->setShowPreviewPane(true);
        m_window.show();
        m_model.addFiles({QUrl::fromLocalFile(folder)});
        waitUntil([this] { return !m_model.isBusy() && !m_model.loadStatus() && !m_model.rows().isEmpty(); }, 30000);
        QApplication::processEvents();
    }

    RenamePreviewViewModel &model() { return m_model; }
    MainWindow &window() { return m_window; }
    FilePreviewWidget *pane() const
    {
        auto *pane = m_window.findChild<PreviewPane *>();
        return pane ? pane->filePreview() : nullptr;
    }

    // Selects the one row of that name, which the pane then shows.
    bool select(const QString &name)
    {
        for (const RenameRow &row : m_model.rows()) {
            if (row.oldName == name) {
                m_window.view()->setSelectedRows({row.id});
                return true;
            }
        }
        return false;
    }

    // Runs the event loop until `done` holds, tested every 5 ms; false after `timeout` ms.
    static bool waitUntil(const std::function<bool()> &done, int timeout)
    {
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done() || clock.elapsed() > timeout)
                loop.quit();
        });
        poll.start(5);
        if (!done())
            loop.exec();
        return done();
    }

    // Scrolls the view that shows the file through its length (and its width), as a reader
    // would, for about a second.
    static void scrollThrough(FilePreviewWidget *preview)
    {
        QAbstractScrollArea *area = nullptr;
        for (QAbstractScrollArea *candidate : preview->findChildren<QAbstractScrollArea *>()) {
            if (candidate->isVisible())
                area = candidate;
        }
        if (!area) {
            waitFor(1000);
            return;
        }
        for (int step = 1; step <= 10; ++step) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() * step / 10);
            area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum() * step / 10);
            waitFor(100);
        }
    }

    // Memory of this process from /proc/self/status, in MB: "VmHWM" (the peak) or "VmRSS".
    static double memoryMB(const char *field)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
        return -1;
    }

private:
    static SessionEnvironment environment(const std::shared_ptr<PreferencesStore> &store)
    {
        SessionEnvironment made = SessionEnvironment::production();
        made.standardStore = store;
        return made;
    }

    std::shared_ptr<PreferencesStore> m_store;
    RenamePreviewViewModel m_model;
    QuitGuard m_quitGuard;
    MainWindow m_window;
};

// One preview measured: from the moment `start` asks for the file until the preview that
// `preview` finds has its picture in place and the user has looked through it for a
// second. Prints a line with the longest stall of the window's thread; false when the
// picture did not come within a minute.
inline bool measurePreview(const char *what, const std::function<void()> &start,
                           const std::function<FilePreviewWidget *()> &preview, double *stallOut = nullptr)
{
    EventLoopWatch watch;
    QElapsedTimer clock;
    watch.start();
    clock.start();
    start();
    const bool shown = PreviewStage::waitUntil(
        [&preview] {
            FilePreviewWidget *widget = preview();
            return widget && widget->url() && widget->shown() != FilePreviewWidget::Shown::loading &&
                   widget->shown() != FilePreviewWidget::Shown::nothing;
        },
        60000);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (shown)
        PreviewStage::scrollThrough(preview());
    const double stall = watch.stop();
    if (stallOut)
        *stallOut = stall;
    if (!shown) {
        std::printf("  %-36s no picture within a minute, longest stall %7.1f ms\n", what, stall);
        return false;
    }
    std::printf("  %-36s shown after %7.1f ms, longest stall %7.1f ms (at %.0f ms)\n", what, ms, stall,
                watch.longestAt());
    std::fflush(stdout);
    return true;
}

// Resizes the main window through a round of sizes, as a user dragging its corner would,
// one size every 30 ms; the longest stall of the window's thread meanwhile.
inline double resizeThrough(MainWindow &window)
{
    const QSize start = window.size();
    const QList<QSize> sizes{{900, 540}, {760, 500}, {1200, 700}, {1020, 560}, {700, 460},
                             {1400, 820}, {860, 520}, {1100, 640}, {1020, 600}, start};
    EventLoopWatch watch;
    watch.start();
    for (const QSize &size : sizes) {
        window.resize(size);
        waitFor(30);
    }
    waitFor(300);
    return watch.stop();
}

// The same for the preview window that Space opens, through four sizes.
inline double resizeThrough(PreviewWindow &window)
{
    EventLoopWatch watch;
    watch.start();
    for (const QSize &size : {QSize(500, 400), QSize(1000, 800), QSize(640, 480), QSize(820, 620)}) {
        window.resize(size);
        waitFor(30);
    }
    waitFor(300);
    return watch.stop();
}

// The preview window that Space opens, once it is open.
inline FilePreviewWidget *spaceWindowPreview()
{
    PreviewWindow *window = QuickLookController::shared().window();
    return window && window->isVisible() ? window->preview() : nullptr;
}

// Each file of `files` (what it is, its name in `folder`) previewed in the pane of `stage`,
// the main window then resized and the file left, and then in the preview window that
// Space opens, resized and closed; a line printed for each. Answers the longest stall of
// the window's thread throughout, and counts in `failed` the files that did not show.
inline double previewEachFile(PreviewStage &stage, const QString &folder,
                              const QList<QPair<const char *, QString>> &files, int &failed)
{
    double worst = 0;
    const auto note = [&worst](const QByteArray &what, const char *step, double stall) {
        std::printf("  %-36s %-19s longest stall %7.1f ms\n", what.constData(), step, stall);
        std::fflush(stdout);
        worst = std::max(worst, stall);
    };
    for (const auto &[what, name] : files) {
        double stall = 0;
        const QByteArray selected = QByteArray("pane, ") + what;
        if (!measurePreview(
                selected.constData(), [&stage, name] { stage.select(name); }, [&stage] { return stage.pane(); },
                &stall))
            ++failed;
        worst = std::max(worst, stall);
        note(selected, "resized ten times,", resizeThrough(stage.window()));
        // Leaving the file lets go of all it showed.
        EventLoopWatch watch;
        watch.start();
        stage.window().view()->setSelectedRows({});
        waitFor(300);
        note(selected, "left,", watch.stop());
    }
    for (const auto &[what, name] : files) {
        double stall = 0;
        const QByteArray shown = QByteArray("Space window, ") + what;
        const QUrl url = QUrl::fromLocalFile(folder + u'/' + name);
        if (!measurePreview(
                shown.constData(), [url] { QuickLookController::shared().show({url}); }, spaceWindowPreview, &stall))
            ++failed;
        worst = std::max(worst, stall);
        if (PreviewWindow *window = QuickLookController::shared().window()) {
            note(shown, "resized four times,", resizeThrough(*window));
            EventLoopWatch watch;
            watch.start();
            window->close();
            waitFor(300);
            note(shown, "closed,", watch.stop());
        } else {
            waitFor(300);
        }
    }
    return worst;
}
