#include "PageWindow.h"

#include "FeedbackWebView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

PageWindow::PageWindow(const QString &pagePath, const QString &title, QSize size, QSize minimumSize,
                       QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new FeedbackWebView(pagePath, this);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setAccessibleName(title);
    layout->addWidget(m_view);
    setMinimumSize(minimumSize);
    resize(size);

    // Escape and the desktop's Close key (Ctrl+W) close the window, as they close the
    // help windows of the desktops. One shortcut for all of them: two that share a key
    // would cancel each other out.
    QList<QKeySequence> closeKeys{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Close)) {
        if (!closeKeys.contains(key))
            closeKeys.append(key);
    }
    auto *closeShortcut = new QShortcut(this);
    closeShortcut->setKeys(closeKeys);
    connect(closeShortcut, &QShortcut::activated, this, &QWidget::close);

    // Moving a window sends a stream of events: the frame is written once it rests.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(400);
    connect(&m_saveTimer, &QTimer::timeout, this, &PageWindow::saveFrame);
}

void PageWindow::saveFrame()
{
    m_saveTimer.stop();
    if (m_saveFrame)
        m_saveFrame(saveGeometry());
}

void PageWindow::centreOnScreen()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void PageWindow::frameChanged()
{
    if (m_saveFrame && isVisible())
        m_saveTimer.start();
}

void PageWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    frameChanged();
}

void PageWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    frameChanged();
}

void PageWindow::closeEvent(QCloseEvent *event)
{
    saveFrame();
    QWidget::closeEvent(event);
}
