#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// Makes `count` empty files named like a camera's ("IMG_000123.jpg") in `folder`.
inline void makeBenchFiles(const QString &folder, int count)
{
    std::fprintf(stderr, "making %d files in %s\n", count, qPrintable(folder));
    const QByteArray base = QFile::encodeName(folder);
    for (int i = 0; i < count; ++i) {
        const QByteArray path = base + "/IMG_" + QByteArray::number(i).rightJustified(6, '0') + ".jpg";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}

// A folder of `count` empty files named like a camera's ("IMG_000123.jpg"), made once and
// kept: the folder given on the command line, or one under the temporary folder.
inline QString benchFolder(int argc, char **argv, int count)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QDir::tempPath() + QStringLiteral("/quorvantile-bench-%1").arg(count);
    const QByteArray marker = QFile::encodeName(folder + QStringLiteral("/.complete"));
    if (QFile::exists(QString::fromLocal8Bit(marker)))
        return folder;
    QDir().mkpath(folder);
    makeBenchFiles(folder, count);
    QFile(QString::fromLocal8Bit(marker)).open(QIODevice::WriteOnly);
    return folder;
}
