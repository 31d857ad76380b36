#pragma once

#include "window/RenamerViewParts.h"

#include <QMainWindow>
#include <QSize>

class QuitGuard;
class RenamePreviewViewModel;
class RenamerView;

// The application's one window: a RenamerView on the session controller, with the window
// toolbar above it (shown while the columns put controls on it).
//
// Closing the window asks the quit guard, as the Quit command does: the close is refused
// until the guard has decided to quit, and then passes.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr QSize defaultSize{1020, 560};

    MainWindow(RenamePreviewViewModel &model, QuitGuard &quitGuard,
               RenamerViewParts parts = RenamerViewParts::standard(), QWidget *parent = nullptr);
    // A window without content, for an application run by a test host.
    explicit MainWindow(QuitGuard &quitGuard, QWidget *parent = nullptr);

    // The content, or null for a window without it.
    RenamerView *view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpFrame();

    QuitGuard &m_quitGuard;
    RenamerView *m_view = nullptr;
};
