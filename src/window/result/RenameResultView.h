#pragma once

#include "window/result/RenameResultState.h"

#include <QScrollArea>

class QLabel;
class QProgressBar;
class QPushButton;
class RenameResultFailureList;
class RenamerView;

// The screen that covers the file list after a rename: a status symbol, a headline with
// the count, where the files are or which could not be renamed, Reveal in File Manager,
// Undo (Retry Undo after an undo that left files renamed), and the links Clear List and
// Keep Files in List.
//
// It shows the controller's result; the files pane decides when the screen is shown
// (while a result is set). The content scrolls when the pane is too small for it. While
// files move (a rename or an undo started here), and while Keep Files in List waits for
// the list at the files' new places, the four controls are disabled and a busy bar runs,
// and the summary stays as it was until the controller replaces or clears it.
class RenameResultView final : public QScrollArea
{
    Q_OBJECT
public:
    explicit RenameResultView(RenamerView &view, QWidget *parent = nullptr);

    const RenameResultState &state() const { return m_state; }
    QLabel *headline() const { return m_headline; }
    QLabel *bodyText() const { return m_body; }
    RenameResultFailureList *failureList() const { return m_failures; }
    QPushButton *revealButton() const { return m_reveal; }
    QPushButton *undoButton() const { return m_undo; }
    QPushButton *clearLink() const { return m_clear; }
    QPushButton *keepLink() const { return m_keep; }
    QProgressBar *busyIndicator() const { return m_busy; }

private:
    void showResult();
    void showBusy();

    RenamerView &m_view;
    RenameResultState m_state;
    class StatusIcon *m_icon = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_body = nullptr;
    RenameResultFailureList *m_failures = nullptr;
    QPushButton *m_reveal = nullptr;
    QPushButton *m_undo = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_keep = nullptr;
    QProgressBar *m_busy = nullptr;
};
