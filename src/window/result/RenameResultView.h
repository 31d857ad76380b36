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
// (while a result is set). The buttons stay on screen in every pane the window can give
// it: a long failure list scrolls within itself. While files move (a rename or an undo
// started here), and while Keep Files in List waits for the list at the files' new places,
// the four controls are disabled and a busy bar runs, and the summary stays as it was until
// the controller replaces or clears it.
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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int fullMargin = 40;
    static constexpr int compactMargin = 12;
    static constexpr int fullSpacing = 16;
    static constexpr int compactSpacing = 10;

    void showResult();
    void showBusy();
    void fitToPane();

    RenamerView &m_view;
    RenameResultState m_state;
    class QVBoxLayout *m_layout = nullptr;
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
