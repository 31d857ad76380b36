#pragma once

#include "platform/CancelToken.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// The reading helper, quorvantile-reader: a program of its own that reads or draws one
// document (the text of a PDF, its pages, text recognised in an image) so that a hostile
// document costs at most that process. Each run is held to a time limit (wall clock, and
// processor time through the system's limit, which also ends a helper left behind by a
// killed application), to an address-space limit and to an amount of output; it is
// killed at once when the caller cancels, at the limits, or when the caller has read
// enough. Its standard error is dropped, and it writes no core file. Safe for concurrent
// use: each run starts its own process, and waits for it in the calling (background)
// thread.
struct ReaderLimits
{
    std::chrono::milliseconds time{20'000};
    qint64 memoryBytes = qint64(1) << 30;
    // Output beyond this is not read: far more than the few thousand characters of text
    // that naming uses; drawn pages ask for more.
    qsizetype outputBytes = qsizetype(1) << 20;
};

class ReaderHelper
{
public:
    using Limits = ReaderLimits;

    // The helper of this program (pathFor its own folder); without an application, the
    // one of this build.
    static QString defaultPath();
    // The helper of a program in `programFolder`: the installed one (in the helpers'
    // folder beside the programs' folder), else the one beside the program, else, for a
    // program of the build tree, the one built with it. An installed program never runs
    // the build tree's: when its own is not there, the path where the installed one
    // belongs, so that its absence can be told.
    static QString pathFor(const QString &programFolder);

    explicit ReaderHelper(QString path = defaultPath(), ReaderLimits limits = ReaderLimits());

    const QString &path() const { return m_path; }
    const Limits &limits() const { return m_limits; }

    enum class End {
        // Exited with status 0 after writing all it had.
        finished,
        // Exited with another status (exitCode): the document is not one the helper can
        // read, or another failure the helper tells by its status.
        failed,
        // Could not start: the helper is missing or cannot be run.
        notStarted,
        // Killed at the time limit or for too much output, or by SIGXCPU or SIGKILL: what
        // the processor-time limit does, and the system to a process out of memory.
        overLimit,
        // Ended by any other signal (signal): the helper crashed.
        crashed,
        // Stopped by the caller: enough was read.
        enough,
        cancelled,
    };
    struct Result
    {
        QByteArray output;
        End end = End::failed;
        // The exit status, when the helper exited (-1 otherwise).
        int exitCode = -1;
        // The signal that ended it, when one did and the caller did not stop it (0
        // otherwise).
        int signal = 0;
    };
    // Tells, after each piece of output, whether what was read so far suffices.
    using Enough = std::function<bool(const QByteArray &output)>;

    // Runs the helper with `arguments`, `input` written on its standard input.
    Result run(const QStringList &arguments, const QByteArray &input, const CancelToken &cancel,
               const Enough &enough = {}) const;
    // Runs the helper with `arguments`, the open file `inputFile` as its standard input.
    Result runOnFile(const QStringList &arguments, int inputFile, const CancelToken &cancel,
                     const Enough &enough = {}) const;

private:
    Result start(const QStringList &arguments, const QByteArray *input, int inputFile, const CancelToken &cancel,
                 const Enough &enough) const;

    QString m_path;
    Limits m_limits;
};
