#pragma once

#include "engine/ScanOptions.h"
#include "engine/SecurityScope.h"
#include "model/FileItem.h"
#include "model/RenameSequence.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

// The working list: the files gathered for renaming in display order, the renamer the
// preview uses, the options of the next scan and the access to the locations handed in.
//
// The one place where the list changes. Main thread only; background work gets copies of
// `items` and hands its results back through these operations. An identifier that
// matches no item is ignored; nothing here fails.
class RenameSession
{
public:
    QList<FileItem> items;
    std::optional<RenameSequence> renamer;
    ScanOptions scanOptions;
    SecurityScope scope;

    void grantAccess(const QList<QUrl> &urls);
    // Appends the items whose canonical key is not in the list yet (nor earlier in the
    // batch): a file handed in twice appears once, at its first position.
    void addItems(const QList<FileItem> &newItems);
    void replaceItems(const QList<FileItem> &newItems);
    // Sets the manual name of every listed item; other items keep theirs.
    void setManualNames(const QHash<QUuid, QString> &names);
    void setManualName(const std::optional<QString> &name, const QUuid &id);
    void setAIName(const std::optional<QString> &name, const QUuid &id);
    // Sets the generated name of every listed item, in one pass over the list.
    void setAINames(const QHash<QUuid, QString> &names);
    // Drops the generated name of every listed item, in one pass over the list.
    void clearAINames(const QSet<QUuid> &ids);
    // Fills in music tags, photo properties and dates that other copies of the items loaded;
    // metadata an item already has is never replaced, and nothing else changes.
    void mergeLoadedMetadata(const QList<FileItem> &loaded);
    QList<FileItem> itemsWithoutAIName() const;
    // Empties the list and ends all access; the renamer and scan options stay.
    void clear();
    void removeItems(const QSet<QUuid> &ids);
    // Listed items first, in the listed order; the rest after them in their old order.
    void reorder(const QList<QUuid> &ids);
    // Moves the items at the offsets, in their order, to stand before the item that was at
    // `destination` (the end when it equals the count): a table's drag reordering.
    void moveItems(const QSet<qsizetype> &offsets, qsizetype destination);

private:
    FileItem *find(const QUuid &id);
};
