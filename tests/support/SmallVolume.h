#pragma once

#include "support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// A small tmpfs mounted on a new folder, for a disk that fills up or turns read-only under
// a test; unmounted when it goes. Needs root: isMounted() tells whether it could be made.
class SmallVolume
{
public:
    explicit SmallVolume(const QString &mountPoint, const QString &size = QStringLiteral("256k"))
        : m_path(mountPoint)
    {
        QDir().mkpath(mountPoint);
        m_mounted = runProgram(QStringLiteral("mount"),
                               {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                QStringLiteral("size=") + size, QStringLiteral("tmpfs"), mountPoint});
    }
    ~SmallVolume()
    {
        if (m_mounted)
            runProgram(QStringLiteral("umount"), {QStringLiteral("-l"), m_path});
    }
    SmallVolume(const SmallVolume &) = delete;
    SmallVolume &operator=(const SmallVolume &) = delete;

    bool isMounted() const { return m_mounted; }
    const QString &path() const { return m_path; }
    QString filePath(const QString &name) const { return m_path + u'/' + name; }

    // Takes every free byte with a file of its own; true once the volume is full.
    bool fill() const
    {
        const int fd = ::open(QFile::encodeName(filePath(QStringLiteral(".filler"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        bool full = false;
        for (;;) {
            const ssize_t written = ::write(fd, block.constData(), size_t(block.size()));
            if (written < 0) {
                full = errno == ENOSPC;
                break;
            }
        }
        // tmpfs takes a last partial page: fill it byte by byte.
        while (full && ::write(fd, "f", 1) == 1) {
        }
        ::close(fd);
        return full;
    }
    // Gives the space back.
    bool empty() const { return QFile::remove(filePath(QStringLiteral(".filler"))); }
    // Turns the volume read-only, or writable again.
    bool setReadOnly(bool readOnly) const
    {
        return runProgram(QStringLiteral("mount"),
                          {QStringLiteral("-o"), readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"),
                           m_path});
    }

private:
    QString m_path;
    bool m_mounted = false;
};

// In a test function: declares `var`, a SmallVolume at `mountPoint`, or skips the test where
// no tmpfs can be mounted (not root); under CI=true, where it must work, that is a failure.
#define QV_SMALL_VOLUME(var, mountPoint)                                                            \
    SmallVolume var(mountPoint);                                                                    \
    if (!var.isMounted()) {                                                                         \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))                                    \
            QFAIL("cannot mount a tmpfs (run the tests as root)");                                  \
        QSKIP("cannot mount a tmpfs here (needs root)");                                            \
    }
