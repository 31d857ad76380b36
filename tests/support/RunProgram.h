#pragma once

#include <QProcess>
#include <QStringList>

// Runs a system tool (mount, chattr, ...) to set up a fixture; true when it succeeded.
inline bool runProgram(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished() && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
