/*
 * Turns command-line arguments into file URLs, and sets aside those that name nothing on disk.
 * File URIs are decoded, other URIs and empty arguments are skipped without a report, and the rest
 * are paths. Options are not recognised here: an argument such as "-x" is looked up as a file.
 */
#include "LaunchArguments.h"

#include "platform/AppIdentity.h"
#include "platform/NativePath.h"

#include <QRegularExpression>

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
    // The prefix alone decides, in any letter case, so "FILE:/a" counts too.
    return argument.size() >= 5 && argument.left(5).toLower() == "file:";
}

bool isOtherUri(const QByteArray &argument)
{
    // The "://" is required, so a file name such as "a:b" is still taken as a path.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(QString::fromLatin1(argument.left(64))).hasMatch();
}

} // namespace

QList<QByteArray> argumentsAfterQt(int argc, char **argv)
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
            const QUrl url = QUrl::fromEncoded(argument, QUrl::StrictMode);
            if (!url.isValid() || !url.isLocalFile()) {
                // Reported as the user typed it, not in its decoded form.
                files.missing.append(argument);
                continue;
            }
            path = NativePath::fromUrl(url);
        } else if (isOtherUri(argument)) {
            continue;
        } else {
            // With "/home/u" as the working directory, "a.txt" becomes "/home/u/a.txt".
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

QByteArray missingFileMessage(const QByteArray &argument)
{
    return AppIdentity::id().toUtf8() + ": no such file: " + argument + '\n';
}
