/*
 * Turns the command line into the files a launch hands on, and checks file URLs against the disk.
 * The raw arguments lose their leading options first; each one left is then classed as a file URI,
 * another URI or a path, and lands in the found list, in the missing list or in neither. Nothing
 * is kept between calls, but results depend on the disk and the environment at that moment.
 */
#include "LaunchArguments.h"

#include "platform/AppIdentity.h"
#include "platform/NativePath.h"

#include <sys/stat.h>

namespace {

bool existsOnDisk(const QByteArray &path)
{
    // A symbolic link counts, whether or not its target exists: it is a file of its own.
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

bool isFileUri(const QByteArray &argument)
{
    return argument.size() >= 5 && argument.left(5).toLower() == "file:";
}

// "scheme://...": a letter, then letters, digits, "+", "." or "-", then "://".
bool isOtherUri(const QByteArray &argument)
{
    const auto isAlpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (argument.isEmpty() || !isAlpha(argument.front()))
        return false;
    for (qsizetype i = 1; i < argument.size() && i < 64; ++i) {
        const char c = argument.at(i);
        if (c == ':')
            return argument.mid(i, 3) == "://";
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '.' && c != '-')
            return false;
    }
    return false;
}

} // namespace

QList<QByteArray> programArguments(int argc, char **argv)
{
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    return arguments;
}

LaunchFiles launchFilesFromArguments(const QList<QByteArray> &arguments, const QByteArray &workingDirectory)
{
    LaunchFiles files;
    for (const QByteArray &argument : arguments) {
        if (argument.isEmpty())
            continue;
        QByteArray path;
        if (isFileUri(argument)) {
            // Strict parsing refuses a malformed URI, such as one with a bare space, and it is
            // then reported as missing.
            const QUrl url = QUrl::fromEncoded(argument, QUrl::StrictMode);
            if (!url.isValid() || !url.isLocalFile()) {
                files.missing.append(argument);
                continue;
            }
            path = NativePath::fromUrl(url);
        } else if (isOtherUri(argument)) {
            continue;
        } else {
            // With "/home/a" as the working folder, "b.txt" becomes "/home/a/b.txt".
            path = argument.startsWith('/') ? argument : workingDirectory + '/' + argument;
        }
        path = NativePath::standardizing(path);
        if (path.isEmpty() || !existsOnDisk(path)) {
            files.missing.append(argument);
            continue;
        }
        files.urls.append(NativePath::toUrl(path));
    }
    return files;
}

LaunchFiles existingFiles(const QList<QUrl> &urls)
{
    LaunchFiles files;
    for (const QUrl &url : urls) {
        // A URL that is not a local file gets an empty path, which sends it to the missing ones
        // without asking the disk.
        const QByteArray path = url.isLocalFile() ? NativePath::standardizing(NativePath::fromUrl(url)) : QByteArray();
        if (path.isEmpty() || !existsOnDisk(path)) {
            files.missing.append(url.isLocalFile() ? NativePath::fromUrl(url) : url.toEncoded());
            continue;
        }
        files.urls.append(url);
    }
    return files;
}

QByteArray missingFileMessage(const QByteArray &argument)
{
    return AppIdentity::id().toUtf8() + ": no such file: " + argument + '\n';
}

LaunchRequest launchRequestFromArguments(const QList<QByteArray> &arguments, const QByteArray &workingDirectory)
{
    LaunchRequest request;
    QList<QByteArray> files = arguments;
    if (!files.isEmpty() && files.first() == "--service") {
        request.service = true;
        files.removeFirst();
    }
    // Only the first "--" ends the options; a later one is a file of that name.
    if (!files.isEmpty() && files.first() == "--")
        files.removeFirst();
    request.namedAnything = !files.isEmpty();
    request.files = launchFilesFromArguments(files, workingDirectory);
    return request;
}

QString launchActivationToken()
{
    const QString wayland = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    // A variable that is set but empty counts as unset.
    return wayland.isEmpty() ? qEnvironmentVariable("DESKTOP_STARTUP_ID") : wayland;
}
