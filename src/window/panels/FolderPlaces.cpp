/*
 * Gathers the places in the order they are listed: home, the XDG folders, the root, then the
 * volumes. standard() asks the disk about folders and reads the mount table, while volumesOf()
 * works on the text it is given and touches no file. Paths stay as bytes in the file system's
 * encoding from start to end, and only titles become text.
 */
#include "window/panels/FolderPlaces.h"

#include "platform/FileStatus.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>

namespace FolderPlaces {

namespace {

bool isFolder(const QByteArray &path)
{
    const std::optional<FileStatus> status = FileStatus::read(path);
    return status && status->isDirectory;
}

// The table writes blanks, tabs, newlines and backslashes in paths as octal escapes.
QByteArray unescapedMountPoint(const QByteArray &field)
{
    // For example "My\040Disk" becomes "My Disk": octal 040 is 32, a blank. Skipping 3 here and 1
    // in the loop header steps over the whole escape.
    QByteArray path;
    path.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            // Three octal digits reach 511, more than a byte holds. Such a sequence, or one that
            // is not octal, keeps its backslash and is copied as it stands.
            if (ok && code < 256) {
                path.append(char(code));
                i += 3;
                continue;
            }
        }
        path.append(field[i]);
    }
    return path;
}

} // namespace

QList<FolderPlace> volumesOf(const QByteArray &mountTable)
{
    QList<FolderPlace> volumes;
    QSet<QByteArray> seen;
    for (const QByteArray &line : mountTable.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 2)
            continue;
        const QByteArray point = unescapedMountPoint(fields[1]);
        // The closing slashes matter: a mount at /mnt itself is no volume, one at /mnt/data is.
        const bool removable = point.startsWith("/media/") || point.startsWith("/run/media/");
        if (!removable && !point.startsWith("/mnt/"))
            continue;
        // A mount point can stand in the table more than once when one mount covers another; the
        // first line wins.
        if (seen.contains(point))
            continue;
        seen.insert(point);
        // The last part of the path is the title: "/media/usb/Photos" shows as "Photos".
        const QString title = NativePath::displayText(point.mid(point.lastIndexOf('/') + 1));
        volumes.append({title, point, removable ? QStringLiteral("drive-removable-media") : QStringLiteral("drive-harddisk"),
                        true});
    }
    return volumes;
}

QList<FolderPlace> standard()
{
    QList<FolderPlace> places;
    const QString home = QDir::homePath();
    places.append({QStringLiteral("Home"), QFile::encodeName(home), QStringLiteral("user-home"), false});
    const struct
    {
        QStandardPaths::StandardLocation location;
        const char *title;
        const char *icon;
    } folders[] = {
        {QStandardPaths::DesktopLocation, "Desktop", "user-desktop"},
        {QStandardPaths::DocumentsLocation, "Documents", "folder-documents"},
        {QStandardPaths::DownloadLocation, "Downloads", "folder-download"},
        {QStandardPaths::MusicLocation, "Music", "folder-music"},
        {QStandardPaths::PicturesLocation, "Pictures", "folder-pictures"},
        {QStandardPaths::MoviesLocation, "Videos", "folder-videos"},
    };
    for (const auto &folder : folders) {
        // The look at the disk comes last, so it is skipped for paths already ruled out. Both
        // sides are cleaned before comparing, so a closing slash does not make home look like
        // another folder.
        const QString path = QStandardPaths::writableLocation(folder.location);
        // An unset XDG folder falls back to the home folder, already listed.
        if (path.isEmpty() || QDir::cleanPath(path) == QDir::cleanPath(home) || !isFolder(QFile::encodeName(path)))
            continue;
        places.append({QString::fromUtf8(folder.title), QFile::encodeName(path), QString::fromUtf8(folder.icon), false});
    }
    places.append({QStringLiteral("Computer"), QByteArray("/"), QStringLiteral("computer"), false});

    // Without a readable mount table the list simply ends with Computer.
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (mounts.open(QIODevice::ReadOnly))
        places.append(volumesOf(mounts.readAll()));
    return places;
}

} // namespace FolderPlaces
