#include "engine/DestinationPlanner.h"

#include "platform/FileOperations.h"
#include "platform/PathText.h"
#include "platform/Text.h"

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

} // namespace

DestinationPlanner::DestinationPlanner(FileOperations *ops)
    : m_ops(ops ? ops : &FileOperations::system())
{
}

bool DestinationPlanner::folderIsCaseSensitive(const QString &folder)
{
    const auto it = m_caseSensitive.constFind(folder);
    if (it != m_caseSensitive.cend())
        return it.value();
    const bool sensitive = m_ops->folderIsCaseSensitive(folder);
    m_caseSensitive.insert(folder, sensitive);
    return sensitive;
}

QString DestinationPlanner::comparisonKey(const QString &path, const QString &folder)
{
    return RenameEngine::comparisonKey(path, folderIsCaseSensitive(folder));
}

void DestinationPlanner::markVacating(const QString &sourcePath, const QString &proposedName)
{
    if (nameProblem(proposedName, PathText::lastPathComponent(sourcePath)))
        return;
    const QString folder = PathText::deletingLastPathComponent(sourcePath);
    const QString newPath = PathText::appendingPathComponent(folder, sanitizedName(proposedName));
    const QString sourceKey = comparisonKey(sourcePath, folder);
    if (sourceKey != comparisonKey(newPath, folder))
        m_vacating.insert(sourceKey);
}

FolderListing *DestinationPlanner::listingFor(const QString &folder)
{
    auto it = m_listings.find(folder);
    if (it == m_listings.end()) {
        const bool sensitive = folderIsCaseSensitive(folder);
        if (sensitive && ++m_lookups[folder] <= kListingThreshold)
            return nullptr;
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

bool DestinationPlanner::isFree(const QString &folder, const QString &name, const QString &path, const QString &key,
                                const QString &sourcePath, bool isCopy)
{
    if (m_reserved.contains(key))
        return false;
    if (!exists(folder, name, path))
        return true;
    // For a copy every existing item is taken, the source itself included.
    return !isCopy && (m_vacating.contains(key) || m_ops->isSameItem(path, sourcePath, listingFor(folder)));
}

PlannedDestination DestinationPlanner::plan(const QString &name, const QString &folder, const QString &sourcePath,
                                            bool isCopy)
{
    const QString n = sanitizedName(name);
    const QString ext = PathText::pathExtension(n);
    const QString stem = PathText::deletingPathExtension(n);
    const QString wanted = PathText::appendingPathComponent(folder, n);
    const bool sensitive = folderIsCaseSensitive(folder);
    const QString key = RenameEngine::comparisonKey(wanted, sensitive);

    // The folder and name as the wanted path holds them. Appending only changes the folder's
    // text to fix stray slashes, which makes the path shorter than the plain join.
    const bool plainJoin = !n.isEmpty() && wanted.size() == folder.size() + 1 + n.size();
    const QString wantedFolder = plainJoin ? folder : PathText::deletingLastPathComponent(wanted);
    const QString wantedName = plainJoin ? n : PathText::lastPathComponent(wanted);
    if (isFree(wantedFolder, wantedName, wanted, key, sourcePath, isCopy)) {
        m_reserved.insert(key);
        return {wanted, false, std::nullopt};
    }

    const int next = m_nextSuffix.value(key, 2);

    // A source already numbered for this name ("Photo 3.jpg" wanting "Photo.jpg") keeps its
    // number when that number has not been handed out yet.
    if (!isCopy) {
        const int m = ownNumber(sourcePath, stem, ext);
        if (m >= 2 && m < next) {
            const QString candidate = numberedPath(m, ext, stem, folder);
            const QString k = RenameEngine::comparisonKey(candidate, sensitive);
            if (isFree(wantedFolder, PathText::lastPathComponent(candidate), candidate, k, sourcePath, isCopy)) {
                m_reserved.insert(k);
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
        if (m_reserved.contains(k))
            continue;
        if (!exists(wantedFolder, PathText::lastPathComponent(candidate), candidate)
            || (!isCopy && (m_vacating.contains(k) || m_ops->isSameItem(candidate, sourcePath, listingFor(wantedFolder))))) {
            m_reserved.insert(k);
            m_nextSuffix.insert(key, i + 1);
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
