#pragma once

#include "app/instance/ChannelTestSupport.h"

#include "model/RenamerStorage.h"
#include "platform/NativePath.h"
#include "platform/PreferencesStore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

// A home for the program: its own HOME and XDG folders, with the runtime folder of the
// instance socket, shared by every launch made in it.
struct Home
{
    QTemporaryDir dir;
    QString files = dir.filePath(QStringLiteral("files"));

    Home()
    {
        QDir().mkpath(files);
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString runtime() const { return dir.filePath(QStringLiteral("runtime")); }
    QByteArray socketPath() const { return QFile::encodeName(runtime()) + "/quorvantile/instance.sock"; }
    // Held while an instance starts; gone once it has started whole.
    QString startupLockPath() const { return runtime() + QStringLiteral("/quorvantile/instance.lock"); }

    QProcessEnvironment environment(const QStringList &extra = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("QUORVANTILE_TEST_CHANNEL"), QStringLiteral("1"));
        env.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        for (const QString &entry : extra)
            env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        return env;
    }

    // What the running instance tells tests: its list ("urls"), whether its layout runs
    // right to left, how often it was asked to come forward. Empty when none answers.
    std::optional<InstanceProtocol::Reply> state() const
    {
        const QByteArray path = socketPath();
        return offThread([path]() -> std::optional<InstanceProtocol::Reply> {
            InstanceClient client;
            if (client.connectTo(path) != UnixSocketClient::Connection::connected)
                return std::nullopt;
            return client.request(InstanceProtocol::filesLine());
        });
    }

    // The files of the running instance's list, in list order, as paths.
    QList<QByteArray> listedFiles() const
    {
        QList<QByteArray> paths;
        if (const std::optional<InstanceProtocol::Reply> reply = state()) {
            for (const QUrl &url : InstanceProtocol::urlsOf(*reply))
                paths.append(NativePath::fromUrl(url));
        }
        return paths;
    }

    // The names of the running instance's renamers, in their stored order.
    QStringList renamers() const
    {
        QStringList names;
        if (const std::optional<InstanceProtocol::Reply> reply = state()) {
            for (const QJsonValue &name : reply->fields.value(QStringLiteral("renamers")).toArray())
                names.append(name.toString());
        }
        return names;
    }

    // The names of the renamers saved in the preferences file, in their stored order.
    QStringList savedRenamers() const
    {
        PreferencesStore saved(dir.filePath(QStringLiteral("config/Quorvantile/preferences.plist")));
        QStringList names;
        for (const RenameSequence &renamer : LegacyStore::loadRenamers(saved))
            names.append(renamer.name);
        return names;
    }

    int activations() const
    {
        const std::optional<InstanceProtocol::Reply> reply = state();
        return reply ? reply->fields.value(QStringLiteral("activations")).toInt(-1) : -1;
    }

    QByteArray file(const QByteArray &name) const { return QFile::encodeName(files) + '/' + name; }
    void makeFile(const QByteArray &name) const
    {
        const int fd = ::open(file(name).constData(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0)
            ::close(fd);
    }
};

// One start of the built program.
struct Launch
{
    QProcess process;

    Launch(const Home &home, const QStringList &arguments, const QStringList &environment = {},
           const QString &program = QStringLiteral(QV_APP_BINARY))
    {
        process.setProcessEnvironment(home.environment(environment));
        process.setWorkingDirectory(home.files);
        process.start(program, arguments);
    }

    ~Launch()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Waits for the end and answers the exit status (-1 for none in time or a crash).
    int finish(int milliseconds = 30000)
    {
        // (waitForFinished answers false for a process that has already ended.)
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(milliseconds))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Waits until the standard error holds `text`.
    bool waitForError(const QByteArray &text, int milliseconds = 30000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired()) {
            m_error += process.readAllStandardError();
            if (m_error.contains(text))
                return true;
            if (process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(200);
        }
        return false;
    }
    QByteArray error()
    {
        m_error += process.readAllStandardError();
        return m_error;
    }

    // Ends the program the way the system does at logout, and answers its exit code.
    int terminate()
    {
        ::kill(pid_t(process.processId()), SIGTERM);
        return finish();
    }

private:
    QByteArray m_error;
};

// The running instance of a home: started and listening.
inline bool waitForInstance(const Home &home, Launch &launch)
{
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && launch.process.state() != QProcess::NotRunning) {
        if (QFileInfo::exists(QString::fromLocal8Bit(home.socketPath())))
            return true;
        QTest::qWait(50);
    }
    return false;
}

