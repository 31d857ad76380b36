#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

class InstanceServer;
class QLockFile;
class QTimer;

// One running Quorvantile per user. Every launch is a new process; before it builds any
// window it looks for a running instance on the instance socket
// ($XDG_RUNTIME_DIR/quorvantile/instance.sock, in a folder only this user can enter):
//
// - A running instance of the same version and executable gets the launch's files (or,
//   for a launch that named nothing, is asked to come forward), and the launch ends:
//   handedOver. A launch whose names gave no file (a web address) sends nothing.
// - A running instance of another version or executable is asked to quit (its quit guard
//   may ask its user first) and awaited; once it is gone this launch takes over. If it is
//   still there after quitWait, the files go to it after all.
// - Nobody listening: a socket file left by an instance that died is removed, and this
//   launch becomes the instance: it builds its window, then listen() publishes the socket.
// - An instance that does not answer in time, refuses the files or cannot be reached:
//   the files are never dropped. The launch runs apart, with a window and the files of
//   its own (and tells its user why); once that instance has gone, it takes the socket
//   over and later launches come to it.
//
// All of it happens under a lock file beside the socket, held from the first look until
// the new instance listens, so that two launches at the same moment end with one instance.
class SingleInstance
{
public:
    struct Settings
    {
        QByteArray folder;     // the private folder of socket and lock
        QString appVersion;    // this program's version
        QString executable;    // this program's file
        std::chrono::milliseconds replyTimeout{5000};
        std::chrono::milliseconds quitWait{10000};
        std::chrono::milliseconds lockWait{20000};
        // How often a launch that runs apart looks whether it can take the socket over.
        std::chrono::milliseconds takeOverInterval{2000};
    };
    // The standard folder, version and executable.
    static Settings standardSettings();

    enum class Outcome {
        handedOver,     // the running instance has the files (or the launch asked for
                        // nothing); this launch ends (status 0)
        becomeInstance, // go on starting; call listen() once the window exists
        runApart,       // an instance runs but did not take the launch (message() says why):
                        // go on starting with the files, tell the user, call listen()
    };

    explicit SingleInstance(Settings settings);
    ~SingleInstance();

    // Hands the files (absolute file URLs) over. Without files the running instance is
    // asked to come forward when `activate` is true, and nothing is sent when it is false.
    // `token` is this launch's activation token.
    Outcome handOff(const QList<QUrl> &urls, const QString &token, bool activate = true);
    // Why the last step failed, or a warning (the channel could not be set up: the
    // application then runs on its own).
    QString message() const { return m_message; }

    // Publishes the socket for later launches and lets go of the lock. After runApart it
    // publishes it as soon as the other instance has gone (looked at every
    // takeOverInterval on this thread's event loop). False with message() set when it
    // could not listen; the application runs on regardless.
    bool listen(InstanceServer &server);
    // No later take-over (the application is quitting).
    void stopWaiting();
    bool isWaitingToTakeOver() const;

    QByteArray socketPath() const;
    QByteArray lockPath() const;

private:
    enum class Look { none, sameInstance, otherInstance, unreachable };
    Outcome lookAndHandOff(const QList<QUrl> &urls, const QString &token, bool activate);
    Look look(class InstanceClient &client);
    Outcome send(InstanceClient &client, const QList<QUrl> &urls, const QString &token, bool activate);
    bool waitUntilGone();
    void tryTakeOver(InstanceServer &server);

    Settings m_settings;
    std::unique_ptr<QLockFile> m_lock;
    bool m_usable = false;
    bool m_ranApart = false;
    std::unique_ptr<QTimer> m_takeOver;
    QString m_message;
};
