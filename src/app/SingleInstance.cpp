/*
 * Decides whether a launch becomes the running instance or passes its files to one that is already
 * there. handOff takes the lock and looks at the socket; after becomeInstance, listen publishes
 * the socket and only then releases the lock. m_lock and m_usable carry that state from one call
 * to the other, and m_message holds the latest explanation.
 */
#include "SingleInstance.h"

#include "ApplicationVersion.h"
#include "InstanceClient.h"
#include "InstanceServer.h"
#include "platform/AppIdentity.h"
#include "platform/PrivateFolder.h"

#include <QDeadlineTimer>
#include <QLockFile>
#include <QThread>

#include <unistd.h>

using Connection = UnixSocketClient::Connection;

SingleInstance::Settings SingleInstance::standardSettings()
{
    Settings settings;
    settings.folder = PrivateFolder::runtimeFolder(AppIdentity::id().toUtf8());
    settings.appVersion = buildVersion();
    settings.executable = InstanceServer::executableIdentity();
    return settings;
}

SingleInstance::SingleInstance(Settings settings) : m_settings(std::move(settings)) {}

// Defined here because unique_ptr needs the complete QLockFile type to destroy it.
SingleInstance::~SingleInstance() = default;

QByteArray SingleInstance::socketPath() const
{
    return m_settings.folder + "/instance.sock";
}

QByteArray SingleInstance::lockPath() const
{
    return m_settings.folder + "/instance.lock";
}

SingleInstance::Outcome SingleInstance::handOff(const QList<QUrl> &urls, const QString &token)
{
    const Outcome outcome = lookAndHandOff(urls, token);
    // Only a launch that becomes the instance holds the lock on, until it listens.
    if (outcome != Outcome::becomeInstance) {
        // Destroying the QLockFile releases the lock, so the next waiting launch can look.
        m_lock.reset();
        m_usable = false;
    }
    return outcome;
}

SingleInstance::Outcome SingleInstance::lookAndHandOff(const QList<QUrl> &urls, const QString &token)
{
    const QString problem = PrivateFolder::ensure(m_settings.folder);
    if (!problem.isEmpty()) {
        // No lock is taken on this path and m_usable is not set, so the application starts as
        // usual and listen returns false without touching the socket.
        m_message = QStringLiteral("cannot use %1 (%2): running without the single-instance check")
                        .arg(QString::fromLocal8Bit(m_settings.folder), problem);
        return Outcome::becomeInstance;
    }
    m_lock = std::make_unique<QLockFile>(QString::fromLocal8Bit(lockPath()));
    // By default this waits up to 20 seconds for another launch to finish its hand-off or to start
    // listening.
    if (!m_lock->tryLock(int(m_settings.lockWait.count()))) {
        m_message = QStringLiteral("another launch of %1 does not finish starting").arg(AppIdentity::displayName());
        m_lock.reset();
        return Outcome::failed;
    }
    m_usable = true;

    InstanceClient client(m_settings.replyTimeout);
    switch (look(client)) {
    case Look::none:
        return Outcome::becomeInstance;
    case Look::sameInstance:
        return send(client, urls, token);
    case Look::unreachable:
        return Outcome::failed;
    case Look::otherInstance:
        break;
    }
    // Another version or program: it makes way, as its own quit guard allows.
    if (!client.request(InstanceProtocol::quitLine())) {
        // Only a missing reply ends the hand-off here. A reply with ok false goes on to the wait,
        // which finds out whether the instance really leaves.
        m_message = client.lastError();
        return Outcome::failed;
    }
    // The wait probes with connections of its own, and a fresh one is made below if the instance
    // stays.
    client.close();
    if (waitUntilGone())
        return Outcome::becomeInstance;
    // It stayed (its user chose not to quit): the files go to it after all.
    if (client.connectTo(socketPath()) != Connection::connected) {
        m_message = client.lastError();
        // The instance may have left between the last probe and this connect, so a second wait
        // tells a late exit from an instance that cannot be reached.
        return waitUntilGone() ? Outcome::becomeInstance : Outcome::failed;
    }
    return send(client, urls, token);
}

// Connects and compares identities. For sameInstance and otherInstance the client stays connected,
// and the caller sends its next request over that connection. The caller must hold the lock,
// because a dead instance's socket file is removed here.
SingleInstance::Look SingleInstance::look(InstanceClient &client)
{
    switch (client.connectTo(socketPath())) {
    case Connection::absent:
        return Look::none;
    case Connection::refused:
        // A socket file without a server: its instance died. Only now, under the lock
        // and after the refusal, is it safe to take the name.
        ::unlink(socketPath().constData());
        return Look::none;
    case Connection::failed:
        m_message = QStringLiteral("cannot reach the running instance: ") + client.lastError();
        return Look::unreachable;
    case Connection::connected:
        break;
    }
    const std::optional<InstanceProtocol::Reply> hello =
        client.request(InstanceProtocol::helloLine(m_settings.appVersion, m_settings.executable));
    // Without a good answer there is no version or executable to compare, so the launch neither
    // hands over files nor asks the other side to quit.
    if (!hello || !hello->ok) {
        m_message = hello ? hello->error : client.lastError();
        return Look::unreachable;
    }
    // Both must match: the same version started from another file counts as another instance. A
    // field missing from the reply reads as empty text and so differs from any non-empty setting.
    const bool same = hello->fields.value(QStringLiteral("version")).toString() == m_settings.appVersion &&
                      hello->fields.value(QStringLiteral("executable")).toString() == m_settings.executable;
    return same ? Look::sameInstance : Look::otherInstance;
}

SingleInstance::Outcome SingleInstance::send(InstanceClient &client, const QList<QUrl> &urls, const QString &token)
{
    // Without files one activate request is sent; otherwise the files go in one or more open
    // requests, and the reply judged below is the last one received.
    const std::optional<InstanceProtocol::Reply> reply =
        urls.isEmpty() ? client.request(InstanceProtocol::activateLine(token))
                       : client.requestAll(InstanceProtocol::openLines(urls, token));
    if (!reply || !reply->ok) {
        m_message = reply ? QStringLiteral("the running instance refused the files: ") + reply->error
                          : client.lastError();
        return Outcome::failed;
    }
    return Outcome::handedOver;
}

// Probes with a new connection about every 50 milliseconds until the socket is absent or refuses.
// A failed probe counts as still running, since it does not prove that the instance has gone. The
// deadline is checked after the probe, so even a quitWait of 0 gives one look.
bool SingleInstance::waitUntilGone()
{
    const QDeadlineTimer deadline(m_settings.quitWait);
    for (;;) {
        UnixSocketClient probe;
        switch (probe.connectTo(socketPath())) {
        case Connection::absent:
            return true;
        case Connection::refused:
            ::unlink(socketPath().constData());
            return true;
        case Connection::connected:
        case Connection::failed:
            break;
        }
        probe.close();
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

bool SingleInstance::listen(InstanceServer &server)
{
    // Without the lock from handOff this launch has no claim to the socket name, and there is
    // nothing to release.
    if (!m_usable)
        return false;
    QString error;
    // The socket must be bound before the lock is released: otherwise a second launch could find
    // no socket and become an instance as well.
    const bool listening = server.listen(QString::fromLocal8Bit(socketPath()), &error);
    if (!listening)
        m_message = QStringLiteral("later launches cannot reach this one: ") + error;
    // Later launches may look now: they find the socket, or run on their own.
    m_lock->unlock();
    m_lock.reset();
    return listening;
}
