#include "SingleInstance.h"

#include "app/ApplicationVersion.h"
#include "InstanceClient.h"
#include "InstanceServer.h"
#include "platform/AppIdentity.h"
#include "platform/PrivateFolder.h"

#include <QDeadlineTimer>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#include <unistd.h>

using Connection = UnixSocketClient::Connection;

namespace {

// Whether nobody listens at the socket, after a look that ended in `connection`: no file
// there, or a socket file without a server, left by an instance that died. That file is
// removed: every caller holds the lock, and only under it, after the refusal, is it safe
// to take the name.
bool nobodyListens(Connection connection, const QByteArray &socket)
{
    switch (connection) {
    case Connection::absent:
        return true;
    case Connection::refused:
        ::unlink(socket.constData());
        return true;
    case Connection::connected:
    case Connection::failed:
        break;
    }
    return false;
}

} // namespace

SingleInstance::Settings SingleInstance::standardSettings()
{
    Settings settings;
    settings.folder = PrivateFolder::runtimeFolder(AppIdentity::id().toUtf8());
    settings.appVersion = buildVersion();
    settings.executable = InstanceServer::executableIdentity();
    return settings;
}

SingleInstance::SingleInstance(Settings settings) : m_settings(std::move(settings)) {}

SingleInstance::~SingleInstance() = default;

QByteArray SingleInstance::socketPath() const
{
    return m_settings.folder + "/instance.sock";
}

QByteArray SingleInstance::lockPath() const
{
    return m_settings.folder + "/instance.lock";
}

SingleInstance::Outcome SingleInstance::handOff(const QList<QUrl> &urls, const QString &token, bool activate)
{
    Outcome outcome = lookAndHandOff(urls, token, activate);
    // A launch that asked for nothing has nothing to keep in a window of its own.
    if (outcome == Outcome::runApart && urls.isEmpty() && !activate)
        outcome = Outcome::handedOver;
    // Only a launch that becomes the instance holds the lock on, until it listens.
    if (outcome != Outcome::becomeInstance) {
        m_lock.reset();
        m_usable = false;
    }
    m_ranApart = outcome == Outcome::runApart;
    return outcome;
}

SingleInstance::Outcome SingleInstance::lookAndHandOff(const QList<QUrl> &urls, const QString &token, bool activate)
{
    const QString problem = PrivateFolder::ensure(m_settings.folder);
    if (!problem.isEmpty()) {
        m_message = QStringLiteral("cannot use %1 (%2): running without the single-instance check")
                        .arg(QString::fromLocal8Bit(m_settings.folder), problem);
        return Outcome::becomeInstance;
    }
    m_lock = std::make_unique<QLockFile>(QString::fromLocal8Bit(lockPath()));
    if (!m_lock->tryLock(int(m_settings.lockWait.count()))) {
        m_message = QStringLiteral("another launch of %1 does not finish starting").arg(AppIdentity::displayName());
        m_lock.reset();
        return Outcome::runApart;
    }
    m_usable = true;

    InstanceClient client(m_settings.replyTimeout);
    switch (look(client)) {
    case Look::none:
        return Outcome::becomeInstance;
    case Look::sameInstance:
        return send(client, urls, token, activate);
    case Look::unreachable:
        return Outcome::runApart;
    case Look::otherInstance:
        break;
    }
    // Another version or program: it makes way, as its own quit guard allows.
    if (!client.request(InstanceProtocol::quitLine())) {
        m_message = client.lastError();
        return Outcome::runApart;
    }
    client.close();
    if (waitUntilGone())
        return Outcome::becomeInstance;
    // It stayed (its user chose not to quit): the files go to it after all.
    if (client.connectTo(socketPath()) != Connection::connected) {
        m_message = client.lastError();
        return waitUntilGone() ? Outcome::becomeInstance : Outcome::runApart;
    }
    return send(client, urls, token, activate);
}

SingleInstance::Look SingleInstance::look(InstanceClient &client)
{
    const Connection connection = client.connectTo(socketPath());
    if (nobodyListens(connection, socketPath()))
        return Look::none;
    if (connection == Connection::failed) {
        m_message = client.lastError();
        return Look::unreachable;
    }
    const std::optional<InstanceProtocol::Reply> hello =
        client.request(InstanceProtocol::helloLine(m_settings.appVersion, m_settings.executable));
    if (!hello || !hello->ok) {
        m_message = hello ? hello->error : client.lastError();
        return Look::unreachable;
    }
    const bool same = hello->fields.value(QStringLiteral("version")).toString() == m_settings.appVersion &&
                      hello->fields.value(QStringLiteral("executable")).toString() == m_settings.executable;
    return same ? Look::sameInstance : Look::otherInstance;
}

SingleInstance::Outcome SingleInstance::send(InstanceClient &client, const QList<QUrl> &urls, const QString &token,
                                             bool activate)
{
    if (urls.isEmpty() && !activate)
        return Outcome::handedOver;
    const std::optional<InstanceProtocol::Reply> reply =
        urls.isEmpty() ? client.request(InstanceProtocol::activateLine(token))
                       : client.requestAll(InstanceProtocol::openLines(urls, token));
    if (!reply || !reply->ok) {
        m_message = reply ? QStringLiteral("the running instance refused the files: ") + reply->error
                          : client.lastError();
        return Outcome::runApart;
    }
    return Outcome::handedOver;
}

bool SingleInstance::waitUntilGone()
{
    const QDeadlineTimer deadline(m_settings.quitWait);
    for (;;) {
        UnixSocketClient probe;
        if (nobodyListens(probe.connectTo(socketPath()), socketPath()))
            return true;
        probe.close();
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

bool SingleInstance::listen(InstanceServer &server)
{
    if (m_ranApart) {
        // The other instance holds the socket: it is taken over once that one has gone.
        if (!m_takeOver) {
            m_takeOver = std::make_unique<QTimer>();
            m_takeOver->setInterval(m_settings.takeOverInterval);
            QObject::connect(m_takeOver.get(), &QTimer::timeout, m_takeOver.get(), [this, &server] { tryTakeOver(server); });
            QObject::connect(&server, &QObject::destroyed, m_takeOver.get(), &QTimer::stop);
        }
        m_takeOver->start();
        return true;
    }
    if (!m_usable)
        return false;
    QString error;
    const bool listening = server.listen(QString::fromLocal8Bit(socketPath()), &error);
    if (!listening)
        m_message = QStringLiteral("later launches cannot reach this one: ") + error;
    // Later launches may look now: they find the socket, or run on their own.
    m_lock->unlock();
    m_lock.reset();
    return listening;
}

void SingleInstance::stopWaiting()
{
    m_ranApart = false;
    if (m_takeOver)
        m_takeOver->stop();
}

bool SingleInstance::isWaitingToTakeOver() const
{
    return m_takeOver && m_takeOver->isActive();
}

void SingleInstance::tryTakeOver(InstanceServer &server)
{
    if (!PrivateFolder::ensure(m_settings.folder).isEmpty())
        return;
    // Under the lock, as any launch that becomes the instance; a launch that holds it
    // now is about to, and this one looks again later.
    QLockFile lock(QString::fromLocal8Bit(lockPath()));
    if (!lock.tryLock(0))
        return;
    // Without waiting: an instance that is there but wedged keeps its socket.
    UnixSocketClient probe;
    if (!nobodyListens(probe.connectTo(socketPath(), QDeadlineTimer(0)), socketPath()))
        return;
    probe.close();
    if (server.listen(QString::fromLocal8Bit(socketPath())))
        stopWaiting();
}
