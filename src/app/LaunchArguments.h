#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

// Files named on the command line. Arguments are taken as the kernel gave them, as bytes,
// so that a name in another encoding than UTF-8 reaches the list unchanged.
struct LaunchFiles
{
    // In the order given: paths (relative ones against the working folder) and file: URIs.
    QList<QUrl> urls;
    // Arguments that name nothing on disk, as given.
    QList<QByteArray> missing;
};

// The program's arguments after the ones Qt took for itself (QApplication removes those
// from argv), without the program's name.
QList<QByteArray> argumentsAfterQt(int argc, char **argv);

// Sorts the arguments: a "file:" URI or a path becomes a file URL when something exists
// there; URIs of any other scheme ("https://…") are dropped without a word.
LaunchFiles launchFilesFromArguments(const QList<QByteArray> &arguments, const QByteArray &workingDirectory);

// The message for an argument that names nothing: "quorvantile: no such file: PATH".
QByteArray missingFileMessage(const QByteArray &argument);
