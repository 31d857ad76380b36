#pragma once

#include "window/RenamerViewParts.h"

#include <QObject>
#include <QPointer>

#include "window/MainWindow.h"

class QuitGuard;
class RenamePreviewViewModel;

// The application's single window: the main window on the one session controller
// (1020 by 560 at first, never smaller than its content allows), or an empty window when a
// test host runs the application. It registers with the file intake the action that
// opens it or brings it forward, and tells the quit guard about the controller once its
// content is there.
class WindowScene final : public QObject
{
    Q_OBJECT

public:
    WindowScene(RenamePreviewViewModel &model, QuitGuard &quitGuard, bool testHost,
                RenamerViewParts parts = RenamerViewParts::standard(), QObject *parent = nullptr);
    ~WindowScene() override;

    MainWindow *window() const { return m_window; }
    // Shows the window, restores it when minimised, raises and activates it.
    void open();

private:
    RenamePreviewViewModel &m_model;
    QuitGuard &m_quitGuard;
    bool m_testHost;
    QPointer<MainWindow> m_window;
};
