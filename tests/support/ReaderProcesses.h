#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

// The reading helpers (quorvantile-reader) that the process `parent` (by default this one)
// started and that still run, zombies left out: what a test checks to see that none was
// left behind. With `parent` 0, those of any parent.
inline QList<qint64> readerPids(qint64 parent = QCoreApplication::applicationPid())
{
    QList<qint64> pids;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The name, cut to 15 bytes, is in parentheses; the state and the parent follow.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (line.contains("(quorvantile-rea") && (parent == 0 || fields.value(1).toLongLong() == parent) &&
            fields.value(0) != "Z")
            pids.append(pid.toLongLong());
    }
    return pids;
}

inline int runningReaders(qint64 parent = QCoreApplication::applicationPid())
{
    return int(readerPids(parent).size());
}
