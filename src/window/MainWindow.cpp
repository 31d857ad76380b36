#include "window/MainWindow.h"

#include "platform/AppIdentity.h"
#include "window/ColumnWidths.h"
#include "window/HeldKeys.h"
#include "window/QuitGuard.h"
#include "window/RenamerView.h"
#include "window/WheelGuard.h"

#include <QCloseEvent>
#include <QToolBar>

MainWindow::MainWindow(RenamePreviewViewModel &model, QuitGuard &quitGuard, RenamerViewParts parts, QWidget *parent)
    : QMainWindow(parent), m_quitGuard(quitGuard)
{
    m_view = new RenamerView(model, std::move(parts), this);
    setCentralWidget(m_view);
    QToolBar *toolBar = m_view->toolBar();
    addToolBar(Qt::TopToolBarArea, toolBar);
    toolBar->installEventFilter(this);
    toolBar->setVisible(!toolBar->actions().isEmpty());
    setUpFrame();
}

MainWindow::MainWindow(QuitGuard &quitGuard, QWidget *parent) : QMainWindow(parent), m_quitGuard(quitGuard)
{
    auto *empty = new QWidget(this);
    empty->setMinimumSize(ColumnWidths::minimumWindowWidth, ColumnWidths::minimumWindowHeight);
    setCentralWidget(empty);
    setUpFrame();
}

void MainWindow::setUpFrame()
{
    // The wheel scrolls the window's columns; a control changes by it only once focused.
    WheelGuard::install();
    // Which keys are down is known from the first key on, for the questions asked on one.
    HeldKeys::install();
    setWindowTitle(AppIdentity::displayName());
    setUnifiedTitleAndToolBarOnMac(true);
    // The shortcut works without a menu bar; the menu bar shows the same action.
    addAction(m_quitGuard.quitAction());
    m_quitGuard.setWindow(this);
    resize(defaultSize);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_quitGuard.isQuitDecided()) {
        event->accept();
        return;
    }
    event->ignore();
    // Asked outside the close event: a quit decided at once closes this window again.
    QMetaObject::invokeMethod(&m_quitGuard, &QuitGuard::requestQuit, Qt::QueuedConnection);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_view && watched == m_view->toolBar() &&
        (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved)) {
        // Counted after the change has been applied.
        QMetaObject::invokeMethod(
            this, [this] { m_view->toolBar()->setVisible(!m_view->toolBar()->actions().isEmpty()); },
            Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}
