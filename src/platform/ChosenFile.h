#pragma once

#include <QByteArray>
#include <QString>

// Reads a file the user picked in a file dialog (a renamers file to import, a list of
// names). The dialog's name filter says nothing about what the path is: a named pipe
// called "x.plist" passes it, and opening a pipe for reading waits until a writer comes,
// which may be never; a device never ends. So the file is opened without waiting, only a
// regular file is read, and never more than the caller's limit.
namespace ChosenFile {

enum class Failure {
    none,
    unreadable, // missing, no permission, or a read error
    notRegular, // a folder, pipe, socket or device
    tooLarge,   // more bytes than the limit
};

struct Contents
{
    Failure failure = Failure::none;
    QByteArray bytes; // the whole file when failure is none
    int error = 0;     // the errno value, for unreadable files
    QString errorText; // the system's reason, for unreadable files
};

// The whole file at `path` (bytes as the kernel takes them), when it is a regular file of
// at most `limit` bytes.
Contents read(const QByteArray &path, qsizetype limit);
// The same for a path given as text.
Contents read(const QString &path, qsizetype limit);

} // namespace ChosenFile
