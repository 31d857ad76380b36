#pragma once

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Another process that holds the lock of a preferences folder and is stopped, as a second
// instance stopped by a signal while it saves: a shell opens the folder, takes its lock
// with flock(1) and stops itself. release() (or the end of the object) kills it, which
// lets go of the lock. The shell is "sh", or a copy of it under another name
// (shellNamed(): a stand-in for another Quorvantile).
class HeldFolderLock
{
public:
    explicit HeldFolderLock(const QString &folder, const QString &shell = QStringLiteral("sh")) : m_folder(folder)
    {
        m_process.start(shell, {QStringLiteral("-c"), QStringLiteral("exec 9<\"$1\" && flock -x 9 && kill -STOP $$"),
                                QStringLiteral("sh"), folder});
        if (!m_process.waitForStarted())
            return;
        // Held once we cannot have it; ready once the shell has stopped. Until then flock(1),
        // which took the lock for the shell, may still be running, and it is the holder the
        // system names.
        for (int i = 0; i < 500 && !isHeld(); ++i)
            QTest::qWait(10);
        for (int i = 0; i < 500 && !isStopped(); ++i)
            QTest::qWait(10);
    }
    ~HeldFolderLock() { release(); }

    // A copy of the system's shell called `name` in `folder`: a process that runs it has
    // that program name. Empty when it could not be made.
    static QString shellNamed(const QString &folder, const QString &name)
    {
        const QString copy = folder + u'/' + name;
        if (!QFile::copy(QStringLiteral("/bin/sh"), copy)
            || !QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup))
            return {};
        return copy;
    }

    // The shell that holds the lock.
    qint64 pid() const { return m_process.processId(); }
    // The program name the system gives the system's shell ("dash" where sh is a link to it),
    // as a holder is named by it.
    static QString shellProgram()
    {
        return QFileInfo(QFileInfo(QStringLiteral("/bin/sh")).canonicalFilePath()).fileName();
    }
    HeldFolderLock(const HeldFolderLock &) = delete;
    HeldFolderLock &operator=(const HeldFolderLock &) = delete;

    // Whether the lock is held by someone else now.
    bool isHeld() const
    {
        const int fd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd); // lets go of it if we had it
        return held;
    }

    // Whether the shell has stopped itself: its state in /proc/PID/stat, after the
    // parenthesised program name, is "T".
    bool isStopped() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid()));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close >= 0 && line.mid(close + 2, 1) == "T";
    }

    void release()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished();
    }

private:
    QString m_folder;
    QProcess m_process;
};
