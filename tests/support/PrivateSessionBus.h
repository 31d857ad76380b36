#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QVariantMap>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// The tests' configuration of a session bus: no service folders, so that nothing of the
// machine's desktop is started on demand and a name nobody owns fails at once.
inline constexpr char privateSessionBusConfig[] = QV_SOURCE_DIR "/tests/window/dbus/session-bus.conf";

// Runs the test program again on a session bus of its own (dbus-run-session with the
// configuration above), unless this run is that one; returns only then. Call first in
// main(), before anything can talk to a bus.
inline void runOnPrivateSessionBus(int argc, char **argv)
{
    if (qgetenv("QV_PRIVATE_SESSION_BUS") == "1")
        return;
    setenv("QV_PRIVATE_SESSION_BUS", "1", 1);
    static char program[] = "dbus-run-session";
    static std::string config = std::string("--config-file=") + privateSessionBusConfig;
    static char separator[] = "--";
    std::vector<char *> arguments{program, config.data(), separator};
    for (int i = 0; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    execvp(program, arguments.data());
    perror("dbus-run-session");
    std::exit(1);
}

// A session bus of the test's own: a dbus-daemon with the tests' configuration, so that
// nothing of the machine's desktop answers on it and a name nobody owns fails at once.
// Programs the test starts find it through DBUS_SESSION_BUS_ADDRESS=address().
class PrivateSessionBus
{
public:
    PrivateSessionBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + QString::fromUtf8(privateSessionBusConfig),
                        QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted(10000) && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateSessionBus()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
    }

    bool isValid() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// The desktop's notification service, org.freedesktop.Notifications, on a bus given by
// its address: it records every notice it is asked to show and takes it.
class FakeNotifications final : public QDBusVirtualObject
{
public:
    struct Notice
    {
        QString appName;
        QString icon;
        QString summary;
        QString body;
        QVariantMap hints;
    };

    ~FakeNotifications() override { stop(); }

    bool start(const QString &address)
    {
        static int count = 0;
        m_name = QStringLiteral("fake-notifications-%1").arg(++count);
        m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, m_name));
        return m_bus->isConnected() &&
               m_bus->registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), this) &&
               m_bus->registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    // Leaves the bus: from then on nobody shows notices there.
    void stop()
    {
        if (!m_bus)
            return;
        m_bus->unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        m_bus->unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_name);
    }

    QList<Notice> notices() const
    {
        QMutexLocker lock(&m_mutex);
        return m_notices;
    }

    QString introspect(const QString &) const override { return {}; }

    // Called on the bus's own thread.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QList<QVariant> arguments = message.arguments();
        if (message.member() == QLatin1String("Notify") && arguments.size() == 8) {
            uint id = 0;
            {
                QMutexLocker lock(&m_mutex);
                m_notices.append({arguments.at(0).toString(), arguments.at(2).toString(), arguments.at(3).toString(),
                                  arguments.at(4).toString(), qdbus_cast<QVariantMap>(arguments.at(6))});
                id = uint(m_notices.size());
            }
            connection.send(message.createReply(QVariant::fromValue(id)));
            return true;
        }
        if (message.member() == QLatin1String("GetCapabilities")) {
            connection.send(message.createReply(QStringList{QStringLiteral("body")}));
            return true;
        }
        return false;
    }

private:
    QString m_name;
    std::unique_ptr<QDBusConnection> m_bus;
    mutable QMutex m_mutex;
    QList<Notice> m_notices;
};
