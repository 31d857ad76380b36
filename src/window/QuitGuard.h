#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QAction;
class QWidget;
class RenamePreviewViewModel;

// Decides whether the application may quit now. Closing the main window and the Quit
// command (Ctrl+Q, quitAction()) both come here; the quit itself is an injected function
// (QCoreApplication::quit in the application).
//
// - No controller known (the window never showed its content) or no files moving: quit
//   at once.
// - Files moving (a rename batch or an undo): an application-modal box asks, without a
//   nested event loop, "Quit When Done" or "Don't Quit". The answer is decided on the
//   state after the box closes, as the batch may have ended meanwhile: "Quit When Done"
//   quits at once when nothing moves any more, else once the controller reports that
//   files stopped moving; "Don't Quit" keeps the application and its window. While a box
//   is up or a quit waits, further requests only bring the box forward.
// - A batch that ends with failures drops a waiting quit: its result screen, with the
//   list of files not renamed, is the only record of them and stays on screen. The
//   decision is taken a loop turn after the controller reports the end, once the result
//   is known.
//
// - Renamers that could not be saved (a full disk, a read-only settings folder, another
//   process holding the preferences): when the quit would go ahead, the renamers are
//   written once more, off the window's thread (the window keeps answering while that
//   waits; another process's hold is waited for only a moment, so the answer comes at
//   once); if that fails too, an application-modal box says so with the reason and that
//   quitting now loses the latest changes, "Don't Quit" (the default) or "Quit Anyway".
//   Saved while the box is up, the box goes and the quit goes ahead.
// - Nobody to ask (a signal, a session that ends without letting the application ask):
//   requestQuitUnattended() quits at once when no files move, else once they stop moving,
//   whatever the batch's outcome, without a box.
// - A request while a quit is pending (a box up, a quit waiting for its batch) adds
//   nothing: it brings the box forward or does nothing.
//
// Once the quit is decided, isQuitDecided() is true and the main window lets its close
// pass (Qt closes every window before quitting, and one refused close cancels the quit).
class QuitGuard final : public QObject
{
    Q_OBJECT

public:
    explicit QuitGuard(std::function<void()> quit, QObject *parent = nullptr);
    ~QuitGuard() override;

    // The controller whose batches hold a quit back; held weakly. Set when the main
    // window's content appears.
    void setModel(RenamePreviewViewModel *model);
    // The window the box is centred on.
    void setWindow(QWidget *window);
    // The Quit command (Ctrl+Q), one action for the window and the menu bar.
    QAction *quitAction() const { return m_quitAction; }

    void requestQuit();
    void requestQuitUnattended();

    bool isQuitDecided() const { return m_decided; }
    // The controller is known and a rename or undo batch runs: a quit now would wait.
    bool wouldWait() const;
    // The box asking whether to quit when done, or to quit with unsaved renamers, while
    // it is up.
    QMessageBox *box() const { return m_box; }
    // "Quit When Done" was chosen and the batch has not ended yet.
    bool isWaitingForBatch() const { return m_waiting; }

signals:
    void quitDecidedChanged();
    // The box was answered: true for "Quit When Done", false for "Don't Quit".
    void boxAnswered(bool quitWhenDone);

private:
    void answered(bool quitWhenDone);
    void waitForBatch();
    void batchEnded();
    bool lastBatchFailed() const;
    // Quits, unless the renamers cannot be saved: then asks first.
    void decideUnlessUnsaved();
    // The quit's save ended: quits, or asks when the renamers are still unsaved.
    void savedBeforeQuit(const std::optional<QString> &unsaved);
    // The warning box of a quit, without its buttons; it becomes box().
    QMessageBox *makeBox(const QString &text, const QString &informativeText);
    void decide();

    std::function<void()> m_quit;
    QPointer<RenamePreviewViewModel> m_model;
    QPointer<QWidget> m_window;
    QAction *m_quitAction = nullptr;
    QPointer<QMessageBox> m_box;
    bool m_waiting = false;
    // The quit's save is under way: further requests wait for it.
    bool m_saving = false;
    // The waiting quit came with nobody to ask: it goes ahead whatever the batch's outcome.
    bool m_unattended = false;
    bool m_decided = false;
};
