#include "platform/ReaderHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr auto pollInterval = 50ms;
const QString helperName = QStringLiteral("quorvantile-reader");

bool isProgram(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString ReaderHelper::defaultPath()
{
    if (!QCoreApplication::instance())
        return QStringLiteral(QV_READER_HELPER_BUILD_PATH);
    return pathFor(QCoreApplication::applicationDirPath());
}

QString ReaderHelper::pathFor(const QString &programFolder)
{
    const QString installed =
        QDir::cleanPath(programFolder + u'/' + QStringLiteral(QV_READER_HELPER_FROM_BIN) + u'/' + helperName);
    if (isProgram(installed))
        return installed;
    const QString beside = QDir(programFolder).filePath(helperName);
    if (isProgram(beside))
        return beside;
    // The build tree may still be there when an installed copy lost its helper; only a
    // program that runs from that tree takes the helper built there.
    const QString buildTree = QFileInfo(QStringLiteral(QV_READER_BUILD_TREE)).canonicalFilePath();
    const QString program = QFileInfo(programFolder).canonicalFilePath();
    if (!buildTree.isEmpty() && !program.isEmpty()
        && (program == buildTree || program.startsWith(buildTree + u'/')))
        return QStringLiteral(QV_READER_HELPER_BUILD_PATH);
    return installed;
}

ReaderHelper::ReaderHelper(QString path, Limits limits) : m_path(std::move(path)), m_limits(limits) {}

ReaderHelper::Result ReaderHelper::run(const QStringList &arguments, const QByteArray &input, const CancelToken &cancel,
                                       const Enough &enough) const
{
    return start(arguments, &input, -1, cancel, enough);
}

ReaderHelper::Result ReaderHelper::runOnFile(const QStringList &arguments, int inputFile, const CancelToken &cancel,
                                             const Enough &enough) const
{
    return start(arguments, nullptr, inputFile, cancel, enough);
}

ReaderHelper::Result ReaderHelper::start(const QStringList &arguments, const QByteArray *input, int inputFile,
                                         const CancelToken &cancel, const Enough &enough) const
{
    Result result;
    if (m_path.isEmpty() || cancel.isCancelled()) {
        result.end = cancel.isCancelled() ? End::cancelled : End::notStarted;
        return result;
    }

    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // One thread: more only spin against each other when several run at once.
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    helper.setProcessEnvironment(environment);
    helper.setStandardErrorFile(QProcess::nullDevice());
    if (!input)
        helper.setInputChannelMode(QProcess::ForwardedInputChannel);
    const rlim_t memory = rlim_t(std::max<qint64>(m_limits.memoryBytes, 1));
    // Processor time in whole seconds, at least one; the wall clock below is the finer limit.
    const rlim_t seconds = rlim_t(std::max<qint64>(1, (m_limits.time.count() + 999) / 1000));
    // In the child, between fork and exec: system calls only.
    helper.setChildProcessModifier([inputFile, memory, seconds] {
        if (inputFile >= 0)
            ::dup2(inputFile, STDIN_FILENO);
        const rlimit addressSpace{memory, memory};
        ::setrlimit(RLIMIT_AS, &addressSpace);
        const rlimit processor{seconds, seconds + 1};
        ::setrlimit(RLIMIT_CPU, &processor);
        const rlimit core{0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
        // Ends with the thread that waits for it, should the application die first.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    helper.start(m_path, arguments);
    const auto stop = [&helper, &result](End end) {
        helper.kill();
        helper.waitForFinished(-1);
        result.end = end;
        return result;
    };
    if (!helper.waitForStarted())
        return stop(End::notStarted);
    if (input)
        helper.write(*input);
    helper.closeWriteChannel();

    QElapsedTimer clock;
    clock.start();
    // Waits in short slices, so that a cancel is seen soon.
    for (;;) {
        const bool ended = helper.waitForFinished(int(pollInterval.count())) || helper.state() == QProcess::NotRunning;
        const qsizetype before = result.output.size();
        result.output += helper.readAllStandardOutput();
        if (ended)
            break;
        if (cancel.isCancelled())
            return stop(End::cancelled);
        if (clock.elapsed() > m_limits.time.count() || result.output.size() > m_limits.outputBytes)
            return stop(End::overLimit);
        if (enough && result.output.size() > before && enough(result.output))
            return stop(End::enough);
    }
    if (cancel.isCancelled()) {
        result.end = End::cancelled;
        return result;
    }
    if (helper.exitStatus() != QProcess::NormalExit) {
        // The exit code of a process ended by a signal is the signal. The processor-time
        // limit sends SIGXCPU, then SIGKILL; the address-space limit makes allocations fail,
        // which the helper answers with a status of its own. Any other signal is a fault of
        // the helper, not a limit of the document.
        result.signal = helper.exitCode();
        result.end = result.signal == SIGXCPU || result.signal == SIGKILL ? End::overLimit : End::crashed;
        return result;
    }
    result.exitCode = helper.exitCode();
    result.end = result.exitCode == 0 ? End::finished : End::failed;
    return result;
}
