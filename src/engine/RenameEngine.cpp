#include "engine/RenameEngine.h"

#include "platform/FileOperations.h"
#include "platform/FolderListing.h"
#include "platform/PathText.h"
#include "platform/Text.h"

#include <QRandomGenerator>

#include <algorithm>

namespace RenameEngine {
namespace {

QString nameOf(const QString &path)
{
    return PathText::lastPathComponent(path);
}

// Keeps the caller's listing current. A listing not read yet needs nothing: it will read
// the folder as the moves left it.
void noteMove(FolderListing *listing, const QString &from, const QString &to)
{
    if (listing && listing->isRead())
        listing->moved(nameOf(from), nameOf(to));
}

} // namespace

QString temporaryCandidate(const QString &sourcePath)
{
    const QString name = nameOf(sourcePath);
    // The added " (renaming XXXX)" is 16 bytes: the stem keeps at least one character and the
    // whole name stays within 255 bytes. An extension too long to leave that room is not kept
    // apart: the name is cut as a whole.
    constexpr qsizetype roomForName = 255 - 16;
    QString ext = PathText::pathExtension(name);
    QString stem = PathText::deletingPathExtension(name);
    if (!ext.isEmpty() && Text::utf8Length(ext) + 1 >= roomForName) {
        ext.clear();
        stem = name;
    }
    const qsizetype extBytes = ext.isEmpty() ? 0 : Text::utf8Length(ext) + 1;
    const qsizetype budget = roomForName - extBytes;
    if (Text::utf8Length(stem) > budget) {
        qsizetype keep = Text::graphemeCount(stem);
        while (keep > 0 && Text::utf8Length(stem) > budget)
            stem = Text::graphemePrefix(stem, --keep);
    }
    // A plain path keeps its folder's text as it is; any other has its folder worked out.
    const qsizetype slash = sourcePath.lastIndexOf(u'/');
    bool plain = slash >= 0 && QStringView(sourcePath).mid(slash + 1) == name;
    for (qsizetype i = 1; plain && i <= slash; ++i)
        plain = sourcePath.at(i) != u'/' || sourcePath.at(i - 1) != u'/';
    QString candidate;
    candidate.reserve((plain ? slash + 1 : 0) + stem.size() + 17 + ext.size());
    if (plain)
        candidate += QStringView(sourcePath).first(slash + 1);
    candidate += stem;
    // Four random hexadecimal digits; a taken name is refused by the move and another tried.
    const quint32 tag = QRandomGenerator::global()->bounded(0x10000u);
    candidate += QLatin1String(" (renaming ");
    for (int shift = 12; shift >= 0; shift -= 4)
        candidate += QLatin1Char("0123456789ABCDEF"[(tag >> shift) & 15]);
    candidate += u')';
    if (!ext.isEmpty()) {
        candidate += u'.';
        candidate += ext;
    }
    return plain ? candidate : PathText::appendingPathComponent(PathText::deletingLastPathComponent(sourcePath), candidate);
}

bool isTemporaryName(const QString &name)
{
    static constexpr QLatin1StringView opening(" (renaming ");
    constexpr qsizetype tagged = 11 + 4 + 1; // opening, the tag, ")"
    const auto endsTagged = [](QStringView text) {
        if (text.size() <= tagged || !text.endsWith(u')') || !text.chopped(5).endsWith(opening))
            return false;
        for (const QChar c : text.last(5).first(4)) {
            if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
                return false;
        }
        return true;
    };
    if (endsTagged(name))
        return true;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && endsTagged(QStringView(name).first(dot));
}

QString temporaryPath(const QString &sourcePath, FileOperations &ops)
{
    FolderOperations folder(ops, PathText::deletingLastPathComponent(sourcePath));
    return temporaryPath(sourcePath, folder);
}

QString temporaryPath(const QString &sourcePath, FolderOperations &folder)
{
    for (;;) {
        const QString candidate = temporaryCandidate(sourcePath);
        if (!folder.exists(candidate))
            return candidate;
    }
}

std::optional<RenameError> moveItem(const QString &from, const QString &to, FileOperations &ops,
                                    FolderListing *listing, MoveReport *report)
{
    FolderOperations folder(ops, PathText::deletingLastPathComponent(to));
    return moveItem(from, to, folder, listing, report);
}

std::optional<RenameError> moveItem(const QString &from, const QString &to, FolderOperations &folderOps,
                                    FolderListing *listing, MoveReport *report)
{
    FileOperations &ops = folderOps.operations();
    const QString &folder = folderOps.folder();
    FolderListing own;
    if (!listing && !ops.folderIsCaseSensitive(folder)) {
        own = FolderListing::onDemand(folder, ops, false);
        listing = &own;
    }
    // On a case-insensitive folder the listing answers, so that no other spelling of a name
    // is ever looked up (see FolderListing::entryFor).
    const bool byListing = listing && !listing->caseSensitive() && listing->isValid()
                           && PathText::standardizing(listing->folder()) == PathText::standardizing(folder);
    const auto present = [&](const QString &path) {
        return byListing ? listing->entryFor(nameOf(path)).has_value() : folderOps.exists(path);
    };

    // Where names are found by the listing, a same-item move is known before moving. Elsewhere
    // the move is simply tried: the primitive refuses a taken name, and only then is it worth
    // asking whether the name is taken by the item itself (a hard link, or a volume whose
    // case-insensitivity the probe could not see).
    bool sameItem = byListing && present(to) && ops.isSameItem(to, from, listing);
    if (!sameItem) {
        const int rc = folderOps.move(from, to);
        if (rc == EEXIST && !byListing && ops.isSameItem(to, from, listing))
            sameItem = true;
        else if (rc)
            return RenameError::system(rc, from, to, folderOps.exists(from));
        else
            noteMove(listing, from, to);
    }
    if (sameItem) {
        const QString temp = temporaryPath(from, folderOps);
        if (const int rc = folderOps.move(from, temp))
            return RenameError::system(rc, from, temp, folderOps.exists(from));
        noteMove(listing, from, temp);
        std::optional<RenameError> error;
        if (present(to))
            error = RenameError::destinationTaken(to);
        else if (const int rc = folderOps.move(temp, to))
            error = RenameError::system(rc, from, to, true);
        if (error) {
            if (const int rc = folderOps.move(temp, from))
                return RenameError::stranded(from, temp, RenameError::system(rc, temp, from, folderOps.exists(temp)));
            noteMove(listing, temp, from);
            return error;
        }
        noteMove(listing, temp, to);
    }

    const auto info = folderOps.itemInfo(to);
    if (!info)
        return RenameError::missingAfterMove(to);
    if (report) {
        *report = MoveReport{ItemStamp::of(info), sameItem};
        return std::nullopt; // the caller checks the stored spelling
    }

    // Linux has no stored-name attribute: the folder listing shows the spelling the volume kept.
    if (sameItem) {
        const FolderListing fresh = FolderListing::read(folder, ops);
        const QString wanted = nameOf(to);
        if (fresh.isValid() && !fresh.contains(wanted))
            return RenameError::caseChangeNotApplied(wanted, fresh.storedSpelling(wanted).value_or(wanted));
    }
    return std::nullopt;
}

bool isPlainlyIn(const QString &path, const QString &folder)
{
    return PathText::nameDirectlyIn(path, folder).has_value();
}

QHash<QString, MoveList> groupByFolder(const MoveList &pairs)
{
    // Pairs mostly come folder by folder: runs of pairs whose source is plainly the run's
    // folder, a slash and a name, without the folder being worked out again for each.
    QList<std::pair<QString, qsizetype>> runs;
    for (const Move &pair : pairs) {
        if (runs.isEmpty() || !isPlainlyIn(pair.from, runs.last().first))
            runs.append({PathText::deletingLastPathComponent(pair.from), 0});
        ++runs.last().second;
    }
    QHash<QString, qsizetype> sizes;
    for (const auto &run : std::as_const(runs))
        sizes[run.first] += run.second;
    QHash<QString, MoveList> groups;
    groups.reserve(sizes.size());
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        groups[it.key()].reserve(it.value());
    qsizetype next = 0;
    for (const auto &run : std::as_const(runs)) {
        MoveList &group = groups[run.first];
        for (qsizetype k = 0; k < run.second; ++k)
            group.append(pairs.at(next++));
    }
    return groups;
}

void sortFoldersDeepestFirst(QStringList &folders)
{
    struct Keyed
    {
        qsizetype depth;
        QList<uint> scalars;
        QString folder;
    };
    QList<Keyed> keyed;
    keyed.reserve(folders.size());
    for (const QString &folder : folders) {
        const auto parts = QStringView(folder).split(u'/', Qt::SkipEmptyParts);
        keyed.append({parts.size(), Text::nfc(folder).toUcs4(), folder});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.depth != b.depth)
            return a.depth > b.depth;
        return a.scalars < b.scalars;
    });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        folders[i] = keyed.at(i).folder;
}

BatchResult renameBatch(const MoveList &pairs, FileOperations &ops)
{
    BatchResult result;
    // Exact text: NFC and NFD spellings are two different names on Linux volumes.
    const auto unchanged = [](const Move &pair) { return pair.from == pair.to; };
    MoveList kept = pairs;
    if (std::any_of(pairs.cbegin(), pairs.cend(), unchanged))
        kept.removeIf(unchanged);
    // Room for a temporary move per pair as well: a plain rename leaves the rest untouched.
    result.performed.reserve(2 * kept.size());
    result.stamps.reserve(2 * kept.size());
    // One folder, the usual case, needs no grouping and no copy of the pairs.
    if (!kept.isEmpty()) {
        const QString folder = PathText::deletingLastPathComponent(kept.first().from);
        if (std::all_of(kept.cbegin(), kept.cend(), [&](const Move &pair) { return isPlainlyIn(pair.from, folder); })) {
            renameFolderGroup(kept, folder, ops, result);
            return result;
        }
    }
    const QHash<QString, MoveList> groups = groupByFolder(kept);
    QStringList folders = groups.keys();
    sortFoldersDeepestFirst(folders);
    for (const QString &folder : folders)
        renameFolderGroup(groups.value(folder), folder, ops, result);
    return result;
}

BatchResult renameBatch(const MoveList &pairs)
{
    return renameBatch(pairs, FileOperations::system());
}

} // namespace RenameEngine
