#pragma once

#include "engine/NameRules.h"
#include "platform/FileOperations.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace RenameEngine {

// Where a file will be after the rename.
struct PlannedDestination
{
    QString path;
    // The wanted name was taken and a numbered name was chosen instead.
    bool hadCollision = false;
    // Set when no usable destination exists: the numbered name would be longer than the
    // system allows. `path` is then the wanted path and nothing was reserved.
    std::optional<UnusableName> problem;

    friend bool operator==(const PlannedDestination &, const PlannedDestination &) = default;
};

// The names handed out in one planning pass. A plain value: copy it to carry it from one
// chunk of a preview to the next; `plan` and `markVacating` change only the copy they are
// called on. Reads the file system, never writes it.
class DestinationPlanner
{
public:
    explicit DestinationPlanner(FileOperations *ops = nullptr);

    // Records that the source's current name is freed by this batch (it will get a name with
    // a different comparison key). An unusable proposed name frees nothing.
    void markVacating(const QString &sourcePath, const QString &proposedName);

    // The destination of the item at `sourcePath` that is to get `name` inside `folder`, free
    // of every name already reserved in this pass and of every item on disk that stays.
    // Reserves what it returns.
    PlannedDestination plan(const QString &name, const QString &folder, const QString &sourcePath, bool isCopy);

    // The key of a path, with the folder's case sensitivity measured once per planner.
    QString comparisonKey(const QString &path, const QString &folder);

    const QSet<QString> &reserved() const { return m_reserved; }
    const QHash<QString, bool> &caseSensitive() const { return m_caseSensitive; }
    const QHash<QString, int> &nextSuffix() const { return m_nextSuffix; }
    const QSet<QString> &vacating() const { return m_vacating; }

private:
    bool folderIsCaseSensitive(const QString &folder);
    // `path` is `name` inside `folder`: callers that have the parts pass them, so they are
    // not split off the path again.
    bool isFree(const QString &folder, const QString &name, const QString &path, const QString &key,
                const QString &sourcePath, bool isCopy);
    bool exists(const QString &folder, const QString &name, const QString &path);
    FolderListing *listingFor(const QString &folder);

    FileOperations *m_ops;
    QSet<QString> m_reserved;
    QHash<QString, bool> m_caseSensitive;
    QHash<QString, int> m_nextSuffix;
    QSet<QString> m_vacating;
    // Listings of the case-insensitive folders, where names are found without looking other
    // spellings up (see FolderListing::entryFor).
    // Also of folders asked about often enough that one listing costs less than the lookups.
    QHash<QString, FolderListing> m_listings;
    QHash<QString, int> m_lookups;
};

// `plan` on a fresh planner: one item, nothing else reserved.
PlannedDestination availableDestination(const QString &name, const QString &folder, const QString &sourcePath,
                                        bool isCopy, FileOperations *ops = nullptr);

} // namespace RenameEngine
