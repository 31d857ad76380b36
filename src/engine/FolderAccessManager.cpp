#include "engine/FolderAccessManager.h"

#include "platform/NativePath.h"
#include "platform/PathText.h"
#include "platform/Uuid.h"
#include "platform/WriteProbe.h"

#include <QSet>

#include <algorithm>
#include <cerrno>

using Access = FolderAccessManager::FolderAccess;

FolderAccessManager::Backend::~Backend() = default;

bool FolderAccessManager::Backend::userMayWrite(const QString &folder)
{
    return WriteProbe::userMayWrite(folder);
}

int FolderAccessManager::Backend::reachError(const QString &folder)
{
    return WriteProbe::folderReachError(folder);
}

int FolderAccessManager::Backend::createMarker(const QString &markerPath)
{
    // Nothing can be renamed in an append-only folder, and a marker made there could never
    // be removed: refuse the probe as the folder would refuse the rename.
    if (WriteProbe::isAppendOnly(PathText::deletingLastPathComponent(markerPath)))
        return EPERM;
    return WriteProbe::createExclusive(markerPath);
}

int FolderAccessManager::Backend::removeMarker(const QString &markerPath)
{
    return WriteProbe::remove(markerPath);
}

std::optional<bool> FolderAccessManager::Backend::volumeIsReadOnly(const QString &folder)
{
    return WriteProbe::volumeIsReadOnly(folder);
}

bool FolderAccessManager::Backend::restoreGrant(const QString &)
{
    return false;
}

FolderAccessManager::Grant FolderAccessManager::Backend::requestAccess(const QString &)
{
    return Grant::granted;
}

FolderAccessManager::FolderAccessManager()
    : FolderAccessManager(std::make_unique<Backend>())
{
}

FolderAccessManager::FolderAccessManager(std::unique_ptr<Backend> backend)
    : m_backend(std::move(backend))
{
}

FolderAccessManager::~FolderAccessManager() = default;

QString FolderAccessManager::newMarkerName()
{
    return QStringLiteral(".quorvantile-access-") + Uuid::newString().left(8);
}

QString FolderAccessManager::obstacleMessage(const QString &folderPath, Obstacle obstacle)
{
    const QString name = QStringLiteral("\u201c") + PathText::lastPathComponent(folderPath) + QStringLiteral("\u201d");
    switch (obstacle) {
    case Obstacle::readOnly:
        return QStringLiteral("The folder ") + name + QStringLiteral(" is read-only.");
    case Obstacle::blocked:
        break;
    case Obstacle::missing:
        return QStringLiteral("The folder ") + name + QStringLiteral(" no longer exists.");
    case Obstacle::unreachable:
        return QStringLiteral("The folder ") + name
               + QStringLiteral(" can\u2019t be reached: you don\u2019t have permission to open a folder that holds it.");
    case Obstacle::tooLong:
        return QStringLiteral("The path of the folder ") + name + QStringLiteral(" is longer than the system allows.");
    }
    return QStringLiteral("The system didn\u2019t let Quorvantile change the folder ") + name + QStringLiteral(".");
}

namespace {

FolderAccessManager::Obstacle obstacleOf(int error)
{
    return error == EROFS ? FolderAccessManager::Obstacle::readOnly : FolderAccessManager::Obstacle::blocked;
}

} // namespace

Access FolderAccessManager::notWritable(const QString &folder)
{
    switch (m_backend->reachError(folder)) {
    case 0:
        return Access::unwritable(Obstacle::readOnly);
    case ENOENT:
    case ENOTDIR:
        return Access::unwritable(Obstacle::missing);
    case ENAMETOOLONG:
        return Access::unwritable(Obstacle::tooLong);
    default: // EACCES on a folder above, a loop of links...
        return Access::unwritable(Obstacle::unreachable);
    }
}

Access FolderAccessManager::probeWriteAccess(const QString &folder)
{
    if (!m_backend->userMayWrite(folder))
        return notWritable(folder);

    // A marker left behind by an earlier probe goes first; while it stays, the folder
    // lets us create but not remove, and a second marker would stay too.
    if (const auto stuck = m_stuckMarkers.constFind(folder); stuck != m_stuckMarkers.cend()) {
        const int error = m_backend->removeMarker(*stuck);
        if (error != 0 && error != ENOENT)
            return Access::unwritable(obstacleOf(error));
        m_stuckMarkers.remove(folder);
    }

    const QString marker = PathText::appendingPathComponent(folder, newMarkerName());
    const int error = m_backend->createMarker(marker);
    if (error == 0) {
        // A folder that keeps our marker is not one we may change: renaming there could
        // create files that cannot be taken back. Report it rather than leave it silently.
        const int removeError = m_backend->removeMarker(marker);
        if (removeError == 0)
            return Access::writable();
        m_stuckMarkers.insert(folder, marker);
        return Access::unwritable(obstacleOf(removeError));
    }
    if (error == EPERM || error == EACCES)
        return Access::unwritable(Obstacle::blocked);
    if (error == EROFS)
        return Access::unwritable(Obstacle::readOnly);
    // Gone meanwhile, or something other than a folder at its path.
    if (error == ENOENT || error == ENOTDIR)
        return Access::unwritable(Obstacle::missing);
    // Anything else (a full disk, a name clash with an old marker) says nothing about
    // permission and must not stop the rename.
    return Access::writable();
}

Access FolderAccessManager::quickWriteCheck(const QString &folder)
{
    return m_backend->userMayWrite(folder) ? Access::writable() : notWritable(folder);
}

FolderAccessManager::WriteAccess FolderAccessManager::checkWriteAccess(const QList<QUrl> &fileUrls)
{
    QStringList paths;
    paths.reserve(fileUrls.size());
    for (const QUrl &url : fileUrls)
        paths.append(NativePath::displayText(NativePath::fromUrl(url)));
    return checkWriteAccess(paths);
}

FolderAccessManager::WriteAccess FolderAccessManager::checkWriteAccess(const QStringList &filePaths)
{
    QSet<QString> seen;
    QStringList folders;
    for (const QString &path : filePaths) {
        const QString folder = PathText::deletingLastPathComponent(path);
        if (!seen.contains(folder)) {
            seen.insert(folder);
            folders.append(folder);
        }
    }
    // Shortest first; equal lengths by text, so that runs are repeatable.
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });

    WriteAccess result;
    for (qsizetype position = 0; position < folders.size(); ++position) {
        const QString &folder = folders.at(position);
        const bool useMarker = position < markerProbeLimit;
        auto probe = [&] { return useMarker ? probeWriteAccess(folder) : quickWriteCheck(folder); };

        if (probe() == Access::writable())
            continue;
        if (m_backend->volumeIsReadOnly(folder).value_or(false)) {
            result.obstacles.insert(folder, Obstacle::readOnly);
            continue;
        }
        if (m_backend->restoreGrant(folder) && probe() == Access::writable())
            continue;
        switch (m_backend->requestAccess(folder)) {
        case Grant::cancelled:
            result.declined = true;
            return result;
        case Grant::otherFolder:
            if (probe() == Access::writable())
                continue;
            result.declined = true;
            return result;
        case Grant::granted: {
            const Access again = probe();
            if (again.kind == Access::Kind::unwritable)
                result.obstacles.insert(folder, again.obstacle);
            break;
        }
        }
    }
    return result;
}
