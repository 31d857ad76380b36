#pragma once

#include "session/FileMove.h"
#include "session/SessionServices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

#include "window/preview/PreviewWindow.h"

// The one feeder of the file preview window: the files it pages through, kept on the same
// files when a rename or an undo moves them. Lives on the main thread for the life of the
// process.
//
// Paths stay the exact bytes of the file urls (NativePath): a name that is not valid UTF-8
// is still found on disk and still followed through its folder's renames.
class QuickLookController final : public QObject
{
    Q_OBJECT

public:
    static QuickLookController &shared();

    // The files the window pages through, in order; empty until the first show.
    const QList<QUrl> &urls() const { return m_urls; }

    // Keeps, in order, the files that exist (folders count); when none is left nothing
    // changes and no window opens. Otherwise they become `urls` and the window shows the
    // first of them, opening (or reloading when it is open). Whether a file exists is
    // asked off the window's thread; the window opens when the answer comes back.
    void show(const QList<QUrl> &urls);

    // After a batch or an undo: every held file that a move (or a move of a folder above
    // it) changed takes its new path; the others stay as they were. An open window
    // reloads; a closed one is never opened here.
    void followRenames(const FileMoves &moves);

    // The window, once it was opened.
    PreviewWindow *window() const { return m_window; }
    // Whether a show is still waiting for its answer (for tests).
    bool isCheckingFiles() const { return m_pending > 0; }

    // A sink for the session controller that forwards its moves to the shared controller.
    static std::shared_ptr<MovedFilesSink> movedFilesSink();

signals:
    // `urls` changed (a show took effect or the files moved).
    void urlsChanged();

private:
    QuickLookController() = default;
    void apply(const QList<QUrl> &existing);

    QList<QUrl> m_urls;
    QPointer<PreviewWindow> m_window;
    quint64 m_generation = 0;
    int m_pending = 0;
};
