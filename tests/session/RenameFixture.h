#pragma once

#include "LoadedListFixture.h"
#include "support/RunProgram.h"
#include "support/TestVolume.h"

#include <QDirIterator>

#include <cerrno>

// The real folder check, except that folders named in `errors` refuse the marker file with
// that errno value, and `cancelled` folders are refused when access is asked for. Every
// folder asked about is logged.
class ScriptedBackend final : public FolderAccessManager::Backend
{
public:
    QHash<QString, int> errors; // by the folder's name
    QSet<QString> cancelled;
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();

    int createMarker(const QString &marker) override
    {
        const QString folder = marker.left(marker.lastIndexOf(u'/'));
        log->append(folder);
        const QString name = folder.mid(folder.lastIndexOf(u'/') + 1);
        return errors.contains(name) ? errors.value(name) : Backend::createMarker(marker);
    }
    FolderAccessManager::Grant requestAccess(const QString &folder) override
    {
        return cancelled.contains(folder.mid(folder.lastIndexOf(u'/') + 1)) ? FolderAccessManager::Grant::cancelled
                                                                            : FolderAccessManager::Grant::granted;
    }
};

// Rebuilds the list's controller with the given folder check (the check is fixed at start).
inline void useFolderCheck(LoadedList &c, std::unique_ptr<FolderAccessManager::Backend> backend)
{
    c.t.folderAccess = std::make_shared<FolderAccessManager>(std::move(backend));
    const QList<RenameSequence> renamers = c.model->renamers();
    c.model = std::make_unique<RenamePreviewViewModel>(renamers, c.t.env());
}

// Files with their own names as content, so that a test can tell them apart after moves.
inline void makeFilesWithContent(const QString &folder, const QStringList &names)
{
    QDir().mkpath(folder);
    for (const QString &name : names)
        QVERIFY(writeFile(folder + u'/' + name, name.toUtf8()));
}

// Every file under `folder` as "relative/path=content", sorted; folders as "relative/".
inline QStringList tree(const QString &folder)
{
    QStringList result;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString relative = info.filePath().mid(folder.size() + 1);
        result.append(info.isDir() ? relative + u'/' : relative + u'=' + QString::fromUtf8(readFile(info.filePath())));
    }
    result.sort();
    return result;
}

inline QStringList rowNames(const QList<RenameRow> &rows)
{
    QStringList names;
    for (const RenameRow &row : rows)
        names.append(row.oldName + QStringLiteral("->") + row.newName);
    return names;
}

inline RenameRow rowNamed(const RenamePreviewViewModel &model, const QString &oldName)
{
    for (const RenameRow &row : model.rows()) {
        if (row.oldName == oldName)
            return row;
    }
    return {};
}
