#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

class InstanceServer;
class QLockFile;

// One running Quorvantile per user. Every launch is a new process; before it builds any
// window it looks for a running instance on the instance socket
// ($XDG_RUNTIME_DIR/quorvantile/instance.sock, in a folder only this user can enter):
//
// - A running instance of the same version and executable gets the launch's files (or,
//   without files, is asked to come forward), and the launch ends: handedOver.
// - A running instance of another version or executable is asked to quit (its quit guard
//   may ask its user first) and awaited; once it is gone this launch takes over. If it is
//   still there after quitWait, the files go to it after all.
// - Nobody listening: a socket file left by an instance that died is removed, and this
//   launch becomes the instance: it builds its window, then listen() publishes the socket.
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
    };
    // The standard folder, version and executable.
    static Settings standardSettings();

    enum class Outcome {
        handedOver,     // the running instance has the files; this launch ends (status 0)
        becomeInstance, // go on starting; call listen() once the window exists
        failed,         // an instance runs but cannot be reached (message() says why)
    };

    explicit SingleInstance(Settings settings);
    ~SingleInstance();

    // Hands the files (absolute file URLs) over, or asks the running instance to come
    // forward when there are none. `token` is this launch's activation token.
    Outcome handOff(const QList<QUrl> &urls, const QString &token);
    // Why the last step failed, or a warning (the channel could not be set up: the
    // application then runs on its own).
    QString message() const { return m_message; }

    // Publishes the socket for later launches and lets go of the lock. False with
    // message() set when it could not listen; the application runs on regardless.
    bool listen(InstanceServer &server);

    QByteArray socketPath() const;
    QByteArray lockPath() const;

private:
    enum class Look { none, sameInstance, otherInstance, unreachable };
    Outcome lookAndHandOff(const QList<QUrl> &urls, const QString &token);
    Look look(class InstanceClient &client);
    Outcome send(InstanceClient &client, const QList<QUrl> &urls, const QString &token);
    bool waitUntilGone();

    Settings m_settings;
    std::unique_ptr<QLockFile> m_lock;
    bool m_usable = false;
    QString m_message;
};
