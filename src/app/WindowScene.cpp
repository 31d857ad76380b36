/*
 * Creates the main window and gives the shared file intake a callback that brings it forward. The
 * callback captures this scene, so it may run only while the scene lives.
 */
#include "WindowScene.h"

#include "window/FileIntake.h"
#include "window/MainWindow.h"
#include "window/QuitGuard.h"

#include <QApplication>

WindowScene::WindowScene(RenamePreviewViewModel &model, QuitGuard &quitGuard, bool testHost, RenamerViewParts parts,
                         QObject *parent)
    : QObject(parent), m_model(model), m_quitGuard(quitGuard), m_testHost(testHost)
{
    m_window = testHost ? new MainWindow(quitGuard) : new MainWindow(model, quitGuard, std::move(parts));
    FileIntake::shared().setOpenWindow([this] { open(); });
}

WindowScene::~WindowScene()
{
    // No parent is passed to the window, so it is deleted here; if it is already gone, the
    // QPointer is null and nothing happens.
    delete m_window;
}

void WindowScene::open()
{
    if (!m_window)
        return;
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // Under a test host the quit guard never learns of the controller.
    if (!m_testHost)
        m_quitGuard.setModel(&m_model);
}
