#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The places the Add Files panel offers beside the folder: the home folder, the user's
// XDG folders (Desktop, Documents, Downloads, Music, Pictures, Videos) that exist, the
// whole computer, and the mounted volumes (removable media and what is mounted under
// /mnt). Found off the window's thread: a look at a folder may wait on a slow disk.
struct FolderPlace
{
    QString title;
    QByteArray path;
    QString iconName; // freedesktop icon name
    bool isVolume = false;

    bool operator==(const FolderPlace &) const = default;
};

namespace FolderPlaces {

QList<FolderPlace> standard();
// The volumes of a mount table (the text of /proc/self/mounts): mount points under
// /media, /run/media and /mnt, in table order, each once.
QList<FolderPlace> volumesOf(const QByteArray &mountTable);

} // namespace FolderPlaces
