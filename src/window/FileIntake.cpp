/*
 * Passes files to a registered receiver or keeps them until one comes. deliver() calls the
 * receiver directly, or adds the files to m_pending and asks for a window; setReceiver() later
 * empties that queue through the event loop. Files, receiver and window action may therefore
 * arrive in any order.
 */
#include "window/FileIntake.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

FileIntake &FileIntake::shared()
{
    // Owned by the application object, which must exist before the first call.
    static FileIntake *intake = new FileIntake(qApp);
    return *intake;
}

FileIntake::FileIntake(QObject *parent) : QObject(parent) {}

void FileIntake::deliver(const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        return;
    activateApplication();
    if (m_receiver) {
        m_receiver(urls);
        return;
    }
    m_pending.append(urls);
    requestWindow();
}

void FileIntake::setReceiver(Receiver receiver, QObject *owner)
{
    // Otherwise the end of an earlier owner would drop the receiver set now.
    disconnect(m_ownerConnection);
    m_receiver = std::move(receiver);
    if (owner && m_receiver) {
        m_ownerConnection = connect(owner, &QObject::destroyed, this, [this] {
            m_receiver = nullptr;
        });
    }
    if (m_pending.isEmpty() || !m_receiver)
        return;
    // Taken now: files delivered after this go to the receiver directly.
    QList<QUrl> taken = std::exchange(m_pending, {});
    QMetaObject::invokeMethod(
        this,
        [this, taken] {
            // m_receiver is read when the call runs, so a replacement gets the files. Put back in
            // front, they keep their arrival order: taken a, b and pending c give a, b, c.
            if (m_receiver)
                m_receiver(taken);
            else
                m_pending = taken + m_pending; // the receiver went away meanwhile
        },
        Qt::QueuedConnection);
}

void FileIntake::setOpenWindow(std::function<void()> openWindow)
{
    m_openWindow = std::move(openWindow);
    if (!m_pending.isEmpty())
        requestWindow();
}

void FileIntake::reopenWindow()
{
    if (!m_openWindow)
        return;
    QMetaObject::invokeMethod(this, m_openWindow, Qt::QueuedConnection);
}

void FileIntake::setActivation(std::function<void()> activate)
{
    m_activate = std::move(activate);
}

void FileIntake::setReceiverWindow(QWidget *window)
{
    m_receiverWindow = window;
}

void FileIntake::requestWindow()
{
    if (m_receiver || !m_openWindow)
        return;
    // Each delivery without a receiver posts its own call, so the action must bear running more
    // than once.
    QMetaObject::invokeMethod(this, m_openWindow, Qt::QueuedConnection);
}

void FileIntake::activateApplication()
{
    if (m_activate) {
        m_activate();
        return;
    }
    QWidget *front = QApplication::activeWindow();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
            continue;
        if (window->isMinimized())
            window->showNormal();
        if (!front && window == m_receiverWindow)
            front = window;
    }
    // Reached when no window is active and the receiver's window is not among the visible ones;
    // here a QMainWindow is required.
    if (!front) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && qobject_cast<QMainWindow *>(window)) {
                front = window;
                break;
            }
        }
    }
    if (!front)
        return;
    front->raise();
    front->activateWindow();
}
