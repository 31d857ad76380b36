#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

// Answers, right before a rename, whether every folder that holds a file to rename can
// really be written, by creating and at once removing a marker file in it.
//
// The decision is kept apart from the system through `Backend`. On Linux there is no
// sandbox: nothing needs granting, no stored grant exists to restore and no panel is
// shown, so the backend's request for access answers "granted" and the folder is simply
// probed once more; the check never comes out declined. The other answers of the backend
// exist for systems that do ask, and tests drive them through a fake backend.
class FolderAccessManager
{
public:
    // Why a folder cannot be written: it or its volume is read-only (or the user may not
    // write it), the system refused the write, the folder is gone, a folder above it
    // cannot be searched (another user's), or its path is longer than the system allows.
    enum class Obstacle { readOnly, blocked, missing, unreachable, tooLong };
    enum class Grant { granted, otherFolder, cancelled };

    // The verdict on one folder.
    struct FolderAccess
    {
        enum class Kind { unwritable, writable, declined };
        Kind kind = Kind::writable;
        Obstacle obstacle = Obstacle::readOnly; // meaningful for `unwritable` only

        static FolderAccess writable() { return {Kind::writable, Obstacle::readOnly}; }
        static FolderAccess unwritable(Obstacle o) { return {Kind::unwritable, o}; }
        static FolderAccess declined() { return {Kind::declined, Obstacle::readOnly}; }
        friend bool operator==(const FolderAccess &a, const FolderAccess &b)
        {
            return a.kind == b.kind && (a.kind != Kind::unwritable || a.obstacle == b.obstacle);
        }
    };

    struct WriteAccess
    {
        bool declined = false;
        QHash<QString, Obstacle> obstacles; // folder path -> why it cannot be written
    };

    // What the check asks of the system. Every call acts on the real file system; tests
    // override single calls to reach branches a real folder cannot show.
    class Backend
    {
    public:
        virtual ~Backend();
        virtual bool userMayWrite(const QString &folder);
        // Whether the folder can be reached as a folder: 0, or the errno value of looking
        // it up (ENOENT, ENOTDIR for a path that is not a folder, EACCES, ENAMETOOLONG...).
        virtual int reachError(const QString &folder);
        // 0 or an errno value.
        virtual int createMarker(const QString &markerPath);
        virtual int removeMarker(const QString &markerPath);
        virtual std::optional<bool> volumeIsReadOnly(const QString &folder);
        // Reopens access granted in an earlier run. Linux keeps no such grants: false.
        virtual bool restoreGrant(const QString &folder);
        // Asks the user for access. Linux has nothing to ask: granted.
        virtual Grant requestAccess(const QString &folder);
    };

    // Folders from this position on (shortest paths first) get the quick test, so that a
    // batch spread over thousands of folders does not create thousands of files.
    static constexpr int markerProbeLimit = 50;

    FolderAccessManager();
    explicit FolderAccessManager(std::unique_ptr<Backend> backend);
    ~FolderAccessManager();

    // Checks the folders of the given files (file paths). Each folder once, shortest path
    // first, so that a folder is handled before the folders inside it.
    WriteAccess checkWriteAccess(const QStringList &filePaths);
    WriteAccess checkWriteAccess(const QList<QUrl> &fileUrls);

    // The user's text for an obstacle.
    static QString obstacleMessage(const QString &folderPath, Obstacle obstacle);
    // The name of a new marker file: ".quorvantile-access-" and 8 hexadecimal digits.
    static QString newMarkerName();

    // The two probes the check chooses between (never `declined`).
    FolderAccess probeWriteAccess(const QString &folder);
    FolderAccess quickWriteCheck(const QString &folder);

private:
    // The verdict on a folder the user may not write: why, when it is not a folder one can
    // reach; else read-only.
    FolderAccess notWritable(const QString &folder);

    std::unique_ptr<Backend> m_backend;
    // Folders where a marker was created but could not be removed, with the marker. They
    // are not probed with a second marker while the first is still there.
    QHash<QString, QString> m_stuckMarkers;
};
