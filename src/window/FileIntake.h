#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QWidget;

// The one router of files that reach the application from outside its window: paths and
// file: URIs on the command line, and later requests of the desktop to open files. Such
// files can arrive at any moment, also before the main window exists.
//
// deliver() brings the application forward and hands the files to the receiver that the
// main window registered, at once; while there is none they wait, in arrival order, and
// the window is asked for. Registering a receiver hands it everything waiting, in one
// call, on the next turn of the event loop. The receiver, once registered, stays.
//
// Lives on the main thread. The application uses shared(); tests make their own.
class FileIntake final : public QObject
{
    Q_OBJECT

public:
    using Receiver = std::function<void(const QList<QUrl> &)>;

    static FileIntake &shared();

    explicit FileIntake(QObject *parent = nullptr);

    // Hands in files. An empty list does nothing at all (not even bring anything forward).
    void deliver(const QList<QUrl> &urls);
    // The main window's receiver, replacing any earlier one. With an owner, the receiver
    // is dropped when the owner is destroyed, and files wait again.
    void setReceiver(Receiver receiver, QObject *owner = nullptr);
    // The action that opens the main window or brings it forward, replacing any earlier
    // one. Asked for (on the next loop turn) when files wait and there is no receiver.
    void setOpenWindow(std::function<void()> openWindow);
    // Asks for the main window again, on the next loop turn, receiver or not.
    void reopenWindow();
    // How deliver() brings the application forward. The default restores minimised
    // windows and raises and activates the active window, else the receiver's window
    // (see setReceiverWindow), else the first visible window.
    void setActivation(std::function<void()> activate);
    // The window that the default activation brings forward when none is active.
    void setReceiverWindow(QWidget *window);

    bool hasReceiver() const { return bool(m_receiver); }
    const QList<QUrl> &pending() const { return m_pending; }

private:
    void requestWindow();
    void activateApplication();

    Receiver m_receiver;
    QMetaObject::Connection m_ownerConnection;
    QList<QUrl> m_pending;
    std::function<void()> m_openWindow;
    std::function<void()> m_activate;
    QPointer<QWidget> m_receiverWindow;
};
