#include "engine/DestinationPlanner.h"

#include "platform/FileOperations.h"
#include "platform/FolderListing.h"
#include "platform/PathText.h"
#include "platform/Text.h"

#include <algorithm>

namespace RenameEngine {
namespace {

// Lookups in one case-sensitive folder after which the planner lists it once instead.
constexpr int kListingThreshold = 32;

// The number that a source name such as "Photo 3.jpg" carries for the wanted stem "Photo"
// and extension "jpg", or 0.
int ownNumber(const QString &sourcePath, const QString &stem, const QString &ext)
{
    const QString src = PathText::lastPathComponent(sourcePath);
    if (!Text::caseInsensitiveEqual(PathText::pathExtension(src), ext))
        return 0;
    const QString srcStem = PathText::deletingPathExtension(src);
    const qsizetype stemChars = Text::graphemeCount(stem);
    if (Text::graphemeCount(srcStem) <= stemChars + 1)
        return 0;
    if (!Text::lower(srcStem).startsWith(Text::lower(stem) + u' '))
        return 0;
    const QString rest = srcStem.mid(Text::graphemePrefix(srcStem, stemChars + 1).size());
    if (rest.isEmpty())
        return 0;
    for (QChar c : rest) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    bool ok = false;
    const int m = rest.toInt(&ok);
    return ok ? m : 0;
}

// folder + "/" + name in one allocation: every planned row makes one.
QString joined(const QString &folder, const QString &name)
{
    QString path(folder.size() + 1 + name.size(), Qt::Uninitialized);
    QChar *out = std::copy(folder.cbegin(), folder.cend(), path.data());
    *out++ = u'/';
    std::copy(name.cbegin(), name.cend(), out);
    return path;
}

} // namespace

DestinationPlanner::DestinationPlanner(FileOperations *ops)
    : m_ops(ops ? ops : &FileOperations::system())
{
}

bool DestinationPlanner::folderIsCaseSensitive(const QString &folder) const
{
    if (folder.constData() == m_lastFolder.constData() && folder.size() == m_lastFolder.size())
        return m_lastSensitive;
    auto it = m_caseSensitive.constFind(folder);
    if (it == m_caseSensitive.cend())
        it = m_caseSensitive.insert(folder, m_ops->folderIsCaseSensitive(folder));
    m_lastFolder = folder;
    m_lastSensitive = it.value();
    m_lastStandard = folder.size() > 1 && folder.startsWith(u'/') && PathText::standardizing(folder) == folder;
    m_lastFolderKey = m_lastStandard ? (m_lastSensitive ? folder : Text::lower(folder)) + u'/' : QString();
    return m_lastSensitive;
}

bool DestinationPlanner::isStandardFolder(const QString &folder) const
{
    folderIsCaseSensitive(folder); // fills the last folder's facts
    return m_lastStandard;
}

QString DestinationPlanner::comparisonKey(const QString &path, const QString &folder)
{
    return RenameEngine::comparisonKey(path, folderIsCaseSensitive(folder));
}

void DestinationPlanner::markVacating(const QString &sourcePath, const QString &proposedName)
{
    m_pendingVacating.append({sourcePath, proposedName});
}

void DestinationPlanner::settleVacating() const
{
    for (const auto &[sourcePath, proposedName] : std::as_const(m_pendingVacating)) {
        if (nameProblem(proposedName, PathText::lastPathComponent(sourcePath)))
            continue;
        const QString folder = PathText::deletingLastPathComponent(sourcePath);
        const QString newPath = PathText::appendingPathComponent(folder, sanitizedName(proposedName));
        const bool sensitive = folderIsCaseSensitive(folder);
        const QString sourceKey = RenameEngine::comparisonKey(sourcePath, sensitive);
        if (sourceKey != RenameEngine::comparisonKey(newPath, sensitive))
            m_vacating.insert(sourceKey);
    }
    m_pendingVacating.clear();
}

const QSet<QString> &DestinationPlanner::vacating() const
{
    settleVacating();
    return m_vacating;
}

void DestinationPlanner::expectPlans(const QString &folder, qsizetype count)
{
    if (count <= 0)
        return;
    if (!m_listings.contains(folder))
        m_usage[folder].expected += count;
}

qsizetype DestinationPlanner::lookupsWorthListing(const QString &folder)
{
    // A lookup of a name costs about as much as listing eight entries, and a folder's size
    // in bytes is at least some 32 per entry on the usual Linux file systems.
    const auto info = m_ops->itemInfo(folder);
    const qsizetype entries = info ? qsizetype(info->size / 32) : 0;
    return std::max<qsizetype>(kListingThreshold, entries / 8);
}

FolderListing *DestinationPlanner::listingFor(const QString &folder)
{
    auto it = m_listings.find(folder);
    if (it == m_listings.end()) {
        const bool sensitive = folderIsCaseSensitive(folder);
        if (sensitive) {
            Usage &usage = m_usage[folder];
            ++usage.lookups;
            const qsizetype demand = std::max(usage.lookups, usage.expected);
            if (demand <= kListingThreshold)
                return nullptr;
            // A folder whose plans were announced waits until they are worth its listing:
            // the first rows of a big folder come without reading all of it.
            if (usage.expected > 0 && usage.listingWorth < 0)
                usage.listingWorth = lookupsWorthListing(folder);
            if (usage.expected > 0 && demand <= usage.listingWorth)
                return nullptr;
        }
        it = m_listings.insert(folder, FolderListing::read(folder, *m_ops, sensitive));
    }
    return it->isValid() ? &it.value() : nullptr;
}

bool DestinationPlanner::exists(const QString &folder, const QString &name, const QString &path)
{
    if (const FolderListing *listing = listingFor(folder))
        return listing->entryFor(name).has_value();
    return m_ops->exists(path);
}

bool DestinationPlanner::isVacating(const QString &key) const
{
    settleVacating();
    return m_vacating.contains(key);
}

DestinationPlanner::KeyParts DestinationPlanner::split(const QString &key)
{
    const qsizetype slash = key.lastIndexOf(u'/');
    return {key.left(slash + 1), key.mid(slash + 1)};
}

bool DestinationPlanner::isReserved(const KeyParts &key) const
{
    const auto it = m_reserved.constFind(key.folder);
    return it != m_reserved.cend() && it->contains(key.name);
}

void DestinationPlanner::reserve(const KeyParts &key)
{
    m_reserved[key.folder].insert(key.name);
}

const QSet<QString> &DestinationPlanner::reserved() const
{
    m_reservedKeys.clear();
    for (auto it = m_reserved.cbegin(); it != m_reserved.cend(); ++it) {
        for (const QString &name : it.value())
            m_reservedKeys.insert(it.key() + name);
    }
    return m_reservedKeys;
}

bool DestinationPlanner::isFree(const QString &folder, const QString &name, const QString &path, const KeyParts &key,
                                const QString &sourcePath, bool isCopy)
{
    if (isReserved(key))
        return false;
    // The source's own path, word for word, names nothing but the source: a row that keeps
    // its name needs no lookups (three per row otherwise, for a list mostly left unchanged).
    if (!isCopy && path == sourcePath)
        return true;
    if (!exists(folder, name, path))
        return true;
    // For a copy every existing item is taken, the source itself included.
    return !isCopy
        && (isVacating(key.folder + key.name) || m_ops->isSameItem(path, sourcePath, listingFor(folder)));
}

PlannedDestination DestinationPlanner::plan(const QString &name, const QString &folder, const QString &sourcePath,
                                            bool isCopy)
{
    const QString n = sanitizedName(name);
    const bool sensitive = folderIsCaseSensitive(folder);
    // A name without slashes (sanitized) joined to a standard absolute folder is a standard
    // path already: no text to fix, and its key is the folder's key and the name's.
    const bool plainName = !n.isEmpty() && n != QLatin1String(".") && n != QLatin1String("..");
    const bool standardJoin = plainName && isStandardFolder(folder);
    const QString wanted = standardJoin ? joined(folder, n) : PathText::appendingPathComponent(folder, n);
    const KeyParts key = standardJoin ? KeyParts{m_lastFolderKey, sensitive ? n : Text::lower(n)}
                                      : split(RenameEngine::comparisonKey(wanted, sensitive));

    // The folder and name as the wanted path holds them. Appending only changes the folder's
    // text to fix stray slashes, which makes the path shorter than the plain join.
    const bool plainJoin = !n.isEmpty() && wanted.size() == folder.size() + 1 + n.size();
    const QString wantedFolder = plainJoin ? folder : PathText::deletingLastPathComponent(wanted);
    const QString wantedName = plainJoin ? n : PathText::lastPathComponent(wanted);
    if (isFree(wantedFolder, wantedName, wanted, key, sourcePath, isCopy)) {
        reserve(key);
        return {wanted, false, std::nullopt};
    }

    const QString ext = PathText::pathExtension(n);
    const QString stem = PathText::deletingPathExtension(n);
    const QString wantedKey = key.folder + key.name;
    const int next = m_nextSuffix.value(wantedKey, 2);

    // A source already numbered for this name ("Photo 3.jpg" wanting "Photo.jpg") keeps its
    // number when that number has not been handed out yet.
    if (!isCopy) {
        const int m = ownNumber(sourcePath, stem, ext);
        if (m >= 2 && m < next) {
            const QString candidate = numberedPath(m, ext, stem, folder);
            const KeyParts k = split(RenameEngine::comparisonKey(candidate, sensitive));
            if (isFree(wantedFolder, PathText::lastPathComponent(candidate), candidate, k, sourcePath, isCopy)) {
                reserve(k);
                return {candidate, true, std::nullopt};
            }
        }
    }

    // The numbered name grows with the number; once it passes the limit, every later one does.
    const qsizetype fixedBytes = Text::utf8Length(stem) + 1 + (ext.isEmpty() ? 0 : Text::utf8Length(ext) + 1);
    for (int i = next;; ++i) {
        if (fixedBytes + QString::number(i).size() > maxNameBytes)
            return {wanted, true, UnusableName::tooLong};
        const QString candidate = numberedPath(i, ext, stem, folder);
        const QString k = RenameEngine::comparisonKey(candidate, sensitive);
        const KeyParts parts = split(k);
        if (isReserved(parts))
            continue;
        if (!exists(wantedFolder, PathText::lastPathComponent(candidate), candidate)
            || (!isCopy && (isVacating(k) || m_ops->isSameItem(candidate, sourcePath, listingFor(wantedFolder))))) {
            reserve(parts);
            m_nextSuffix.insert(wantedKey, i + 1);
            return {candidate, true, std::nullopt};
        }
    }
}

PlannedDestination availableDestination(const QString &name, const QString &folder, const QString &sourcePath,
                                        bool isCopy, FileOperations *ops)
{
    DestinationPlanner planner(ops);
    return planner.plan(name, folder, sourcePath, isCopy);
}

} // namespace RenameEngine
