// The renamer library as the sidebar shows it: a shallow tree of top-level renamers and
// folders of renamers, kept as identifiers beside the library itself.
#include "session/RenamePreviewViewModel.h"

#include "platform/Text.h"
#include "platform/Uuid.h"

#include <limits>

namespace {

// Each identifier comparison in this file goes through here, so two spellings of one identifier
// that differ only in Unicode composition count as the same.
bool sameID(const QString &a, const QString &b)
{
    return Text::canonicallyEqual(a, b);
}

// Gives the first match, or -1 when the list holds no such identifier.
qsizetype indexOfID(const QStringList &ids, const QString &id)
{
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (sameID(ids[i], id))
            return i;
    }
    return -1;
}

} // namespace

QString RenamePreviewViewModel::SidebarItem::id() const
{
    // The prefix keeps a folder's identifier from being equal to a renamer's uuid in the one list
    // that holds both kinds.
    return kind == Kind::folder ? QStringLiteral("folder:") + folderID : renamer.uuid;
}

// Resolves the layout's identifiers against the library on every call and returns copies. An
// identifier the library doesn't know is skipped, both at the top level and inside a folder, so
// the result can be shorter than m_layout and its positions can differ. A folder is listed even
// when nothing in it resolves.
QList<RenamePreviewViewModel::SidebarItem> RenamePreviewViewModel::sidebarItems() const
{
    QList<SidebarItem> items;
    for (const RenamerLayoutNode &node : m_layout) {
        if (node.isFolder()) {
            SidebarItem item;
            item.kind = SidebarItem::Kind::folder;
            item.folderID = node.id;
            item.folderName = node.name;
            for (const QString &id : node.renamerIDs) {
                if (const RenameSequence *renamer = findRenamer(id))
                    item.renamers.append(*renamer);
            }
            items.append(item);
        } else if (const RenameSequence *renamer = findRenamer(node.id)) {
            SidebarItem item;
            item.renamer = *renamer;
            items.append(item);
        }
    }
    return items;
}

QList<RenamePreviewViewModel::FolderRef> RenamePreviewViewModel::sidebarFolders() const
{
    QList<FolderRef> folders;
    for (const RenamerLayoutNode &node : m_layout) {
        if (node.isFolder())
            folders.append({node.id, node.name});
    }
    return folders;
}

// The index counts within the list that holds the renamer: m_layout itself, folders included, when
// folderID is absent, otherwise that folder's renamerIDs. With the layout [a, folder [b, c]], a
// gives index 0 without a folder and c gives index 1 with the folder's identifier.
std::optional<RenamePreviewViewModel::Placement> RenamePreviewViewModel::renamerPlacement(const QString &renamerID) const
{
    for (qsizetype i = 0; i < m_layout.size(); ++i) {
        const RenamerLayoutNode &node = m_layout[i];
        if (node.isRenamer()) {
            if (sameID(node.id, renamerID))
                return Placement{std::nullopt, i};
        } else if (const qsizetype at = indexOfID(node.renamerIDs, renamerID); at >= 0) {
            return Placement{node.id, at};
        }
    }
    return std::nullopt;
}

std::optional<QString> RenamePreviewViewModel::folderOfRenamer(const QString &renamerID) const
{
    const std::optional<Placement> placement = renamerPlacement(renamerID);
    // Absent both for a renamer at the top level and for one the layout doesn't hold;
    // renamerPlacement tells the two apart.
    return placement ? placement->folderID : std::nullopt;
}

// A position in m_layout, valid only until the layout next changes; -1 when no folder has this
// identifier.
qsizetype RenamePreviewViewModel::folderIndex(const QString &folderID) const
{
    for (qsizetype i = 0; i < m_layout.size(); ++i) {
        if (m_layout[i].isFolder() && sameID(m_layout[i].id, folderID))
            return i;
    }
    return -1;
}

QStringList RenamePreviewViewModel::folderRenamerIDs(const QString &folderID) const
{
    const qsizetype at = folderIndex(folderID);
    // An unknown folder and an empty one look alike to the caller.
    return at < 0 ? QStringList() : m_layout[at].renamerIDs;
}

QString RenamePreviewViewModel::folderName(const QString &folderID) const
{
    const qsizetype at = folderIndex(folderID);
    return at < 0 ? QString() : m_layout[at].name;
}

QStringList RenamePreviewViewModel::folderNames(const std::optional<QString> &exceptFolderID) const
{
    QStringList names;
    for (const RenamerLayoutNode &node : m_layout) {
        if (node.isFolder() && !(exceptFolderID && sameID(node.id, *exceptFolderID)))
            names.append(node.name);
    }
    return names;
}

QString RenamePreviewViewModel::newFolder(const QString &name)
{
    Step step(this);
    QString base = Text::trimmed(Text::withoutNul(name));
    // Checked after NUL characters and surrounding space are gone, so a name made only of those
    // also gets the default.
    if (base.isEmpty())
        base = QStringLiteral("New Folder");
    const QString id = Uuid::newString();
    m_layout.append(RenamerLayoutNode::folder(id, LegacyStore::uniqueName(base, folderNames()), {}));
    markChanged(LayoutChange);
    persistNow();
    return id;
}

void RenamePreviewViewModel::renameFolder(const QString &folderID, const QString &name)
{
    Step step(this);
    const QString trimmed = Text::trimmed(Text::withoutNul(name));
    const qsizetype at = folderIndex(folderID);
    // A blank name or an unknown folder leaves the layout unmarked and unsaved.
    if (trimmed.isEmpty() || at < 0)
        return;
    // Other folders only, so a folder may keep its name or change only its letter case.
    m_layout[at].name = LegacyStore::uniqueName(trimmed, folderNames(folderID));
    markChanged(LayoutChange);
    persistNow();
}

void RenamePreviewViewModel::deleteFolder(const QString &folderID)
{
    Step step(this);
    const qsizetype at = folderIndex(folderID);
    if (at < 0)
        return;
    // The renamers stay in the library and take the folder's place at the top level.
    const QStringList ids = m_layout.takeAt(at).renamerIDs;
    // Inserting at rising positions keeps the folder's order: a folder at 1 holding [x, y] leaves
    // x at 1 and y at 2. An empty folder simply disappears.
    for (qsizetype i = 0; i < ids.size(); ++i)
        m_layout.insert(at + i, RenamerLayoutNode::renamer(ids[i]));
    markChanged(LayoutChange);
    persistNow();
}

// Takes out the first entry found and marks the change, but doesn't save; moveRenamer calls
// persistNow itself once the renamer is back in place.
void RenamePreviewViewModel::removeRenamerFromLayout(const QString &renamerID)
{
    Step step(this);
    for (qsizetype i = 0; i < m_layout.size(); ++i) {
        RenamerLayoutNode &node = m_layout[i];
        if (node.isRenamer()) {
            if (sameID(node.id, renamerID)) {
                // The node reference is invalid after this removal, so the method must return
                // without touching it or continuing the loop.
                m_layout.removeAt(i);
                markChanged(LayoutChange);
                return;
            }
        } else if (const qsizetype at = indexOfID(node.renamerIDs, renamerID); at >= 0) {
            // The folder stays, also when it becomes empty.
            node.renamerIDs.removeAt(at);
            markChanged(LayoutChange);
            return;
        }
    }
}

void RenamePreviewViewModel::moveRenamer(const QString &renamerID, const std::optional<QString> &folderID,
                                         std::optional<qsizetype> index)
{
    Step step(this);
    if (!findRenamer(renamerID))
        return;
    // A destination folder that does not exist changes nothing: taking the renamer out
    // first would hide it from the sidebar and from exports until the next start-up.
    if (folderID && folderIndex(*folderID) < 0)
        return;

    // The index is an insertion point in the destination list as it was before the move:
    // moving down within the same list must account for the renamer's own old slot.
    const std::optional<Placement> current = renamerPlacement(renamerID);
    // A renamer in the library but not yet in the layout has no old slot, so its index needs no
    // correction.
    if (index && current) {
        const bool sameList = folderID ? (current->folderID && sameID(*current->folderID, *folderID))
                                       : !current->folderID.has_value();
        // Moving a to index 2 in [a, b, c] becomes index 1, because removal leaves [b, c]; the
        // result is [b, a, c]. An index at or before the old slot stays as it is.
        if (sameList && current->index < *index)
            *index -= 1;
    }

    removeRenamerFromLayout(renamerID);

    if (!folderID) {
        // Without an index the renamer goes last. The clamp runs after the removal, against the
        // shortened list, so an index out of range lands at the nearer end.
        const qsizetype at = std::clamp<qsizetype>(index.value_or(m_layout.size()), 0, m_layout.size());
        m_layout.insert(at, RenamerLayoutNode::renamer(renamerID));
    } else {
        // The folder is looked up again because removing a top-level renamer above it has moved it
        // up by one.
        QStringList &ids = m_layout[folderIndex(*folderID)].renamerIDs;
        const qsizetype at = std::clamp<qsizetype>(index.value_or(ids.size()), 0, ids.size());
        ids.insert(at, renamerID);
    }
    markChanged(LayoutChange);
    persistNow();
}

// The index is an insertion point among the top-level entries the sidebar shows, before the move,
// and is translated into a position in m_layout, which can also hold renamers missing from the
// library.
void RenamePreviewViewModel::moveFolder(const QString &folderID, qsizetype index)
{
    Step step(this);
    const qsizetype from = folderIndex(folderID);
    if (from < 0)
        return;

    // Positions in the layout of the entries the sidebar shows at the top level.
    QList<qsizetype> shown;
    for (qsizetype i = 0; i < m_layout.size(); ++i) {
        if (m_layout[i].isFolder() || findRenamer(m_layout[i].id))
            shown.append(i);
    }
    // An index at or past the last shown entry means the very end of the layout.
    qsizetype target = m_layout.size();
    if (index < shown.size())
        target = shown[std::max<qsizetype>(index, 0)];

    const RenamerLayoutNode node = m_layout.takeAt(from);
    // Taking the folder out moved later entries up by one. With [F, missing, a, b] the shown
    // positions are [0, 2, 3]; moving F to index 2 gives target 3, then 2, and the layout becomes
    // [missing, a, F, b].
    if (from < target)
        --target;
    target = std::clamp<qsizetype>(target, 0, m_layout.size());
    m_layout.insert(target, node);
    markChanged(LayoutChange);
    persistNow();
}
