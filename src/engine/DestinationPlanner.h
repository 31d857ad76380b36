#pragma once

#include "engine/NameRules.h"
#include "platform/FileOperations.h"
#include "platform/FolderListing.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QString>

#include <utility>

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
    //
    // The freed names matter only where a wanted name is taken on disk, which is rare: they
    // are worked out when first needed, not here.
    void markVacating(const QString &sourcePath, const QString &proposedName);

    // About `count` more names are to be planned in `folder`. A case-sensitive folder is
    // listed once more than a few names were looked up in it; with this notice only once the
    // names announced (or looked up) would cost more lookups than its listing costs. So a few
    // hundred rows of a big folder need no listing of it, and a whole list lists it at once.
    // Changes no answer, only its cost.
    void expectPlans(const QString &folder, qsizetype count);

    // The destination of the item at `sourcePath` that is to get `name` inside `folder`, free
    // of every name already reserved in this pass and of every item on disk that stays.
    // Reserves what it returns.
    PlannedDestination plan(const QString &name, const QString &folder, const QString &sourcePath, bool isCopy);

    // The key of a path, with the folder's case sensitivity measured once per planner.
    QString comparisonKey(const QString &path, const QString &folder);

    // The keys of the paths reserved so far.
    const QSet<QString> &reserved() const;
    const QHash<QString, bool> &caseSensitive() const { return m_caseSensitive; }
    const QHash<QString, int> &nextSuffix() const { return m_nextSuffix; }
    const QSet<QString> &vacating() const;

private:
    // How often a case-sensitive folder was asked about, and when listing it pays.
    struct Usage
    {
        qsizetype lookups = 0;
        qsizetype expected = 0;
        qsizetype listingWorth = -1; // lookups; unknown until the first threshold is passed
    };

    bool folderIsCaseSensitive(const QString &folder) const;
    // Whether the folder is absolute and standard, so that joining a plain name to it gives a
    // standard path.
    bool isStandardFolder(const QString &folder) const;
    void settleVacating() const;
    bool isVacating(const QString &key) const;
    qsizetype lookupsWorthListing(const QString &folder);
    // `path` is `name` inside `folder`: callers that have the parts pass them, so they are
    // not split off the path again.
    // A comparison key cut after its last slash: the folder part (with the slash) and the name.
    struct KeyParts
    {
        QString folder;
        QString name;
    };
    static KeyParts split(const QString &key);
    bool isReserved(const KeyParts &key) const;
    void reserve(const KeyParts &key);
    bool isFree(const QString &folder, const QString &name, const QString &path, const KeyParts &key,
                const QString &sourcePath, bool isCopy);
    bool exists(const QString &folder, const QString &name, const QString &path);
    FolderListing *listingFor(const QString &folder);

    FileOperations *m_ops;
    // Reserved names by the key of their folder: the rows of one folder reserve their names
    // (mostly the very texts they were given) without a path and a key of their own each.
    QHash<QString, QSet<QString>> m_reserved;
    mutable QSet<QString> m_reservedKeys; // reserved() as whole keys
    mutable QHash<QString, bool> m_caseSensitive;
    QHash<QString, int> m_nextSuffix;
    mutable QSet<QString> m_vacating;
    // Marked (source path, proposed name) pairs not yet turned into m_vacating keys.
    mutable QList<std::pair<QString, QString>> m_pendingVacating;
    // Listings of the case-insensitive folders, where names are found without looking other
    // spellings up (see FolderListing::entryFor).
    // Also of folders asked about often enough that one listing costs less than the lookups.
    QHash<QString, FolderListing> m_listings;
    QHash<QString, Usage> m_usage;
    // The folder asked about last and its case sensitivity: rows of one folder ask again and
    // again with the same text, which is compared by address before hashing.
    mutable QString m_lastFolder;
    mutable bool m_lastSensitive = true;
    mutable bool m_lastStandard = false;
    mutable QString m_lastFolderKey; // with its slash; only for a standard folder
};

// `plan` on a fresh planner: one item, nothing else reserved.
PlannedDestination availableDestination(const QString &name, const QString &folder, const QString &sourcePath,
                                        bool isCopy, FileOperations *ops = nullptr);

} // namespace RenameEngine
