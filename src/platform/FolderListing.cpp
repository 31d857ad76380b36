/*
 * Answers name lookups from a cached set of one folder's entries. Queries go through load(), which
 * lists the folder on the first call; a second table, keyed by lower-cased name, is filled at the
 * first lookup that needs it. added(), removed() and moved() then change both in step, without
 * touching the disk.
 */
#include "platform/FolderListing.h"

#include "platform/Text.h"

FolderListing FolderListing::read(const QString &folder, FileOperations &ops, bool caseSensitive)
{
    FolderListing listing = onDemand(folder, ops, caseSensitive);
    listing.load();
    return listing;
}

FolderListing FolderListing::onDemand(const QString &folder, FileOperations &ops, bool caseSensitive)
{
    FolderListing listing;
    listing.m_folder = folder;
    listing.m_caseSensitive = caseSensitive;
    // Kept as a pointer until the first read, so the FileOperations object has to live that long.
    listing.m_ops = &ops;
    return listing;
}

void FolderListing::load() const
{
    if (!m_ops)
        return;
    const auto entries = m_ops->folderEntries(m_folder);
    // Cleared before the result is checked, so an unreadable folder counts as read and is not
    // listed again at the next question.
    m_ops = nullptr;
    if (!entries)
        return;
    m_valid = true;
    m_names.reserve(entries->size());
    for (const QString &name : *entries)
        m_names.insert(name);
}

const QMultiHash<QString, QString> &FolderListing::byLower() const
{
    load();
    if (!m_byLowerBuilt) {
        m_byLowerBuilt = true;
        m_byLower.reserve(m_names.size());
        for (const QString &name : std::as_const(m_names))
            m_byLower.insert(Text::lower(name), name);
    }
    return m_byLower;
}

bool FolderListing::isValid() const
{
    load();
    return m_valid;
}

bool FolderListing::contains(const QString &name) const
{
    load();
    return m_names.contains(name);
}

std::optional<QString> FolderListing::storedSpelling(const QString &name) const
{
    load();
    if (m_names.contains(name))
        return name;
    const auto it = byLower().constFind(Text::lower(name));
    if (it == m_byLower.cend())
        return std::nullopt;
    return it.value();
}

std::optional<QString> FolderListing::entryFor(const QString &name) const
{
    load();
    if (m_names.contains(name))
        return name;
    if (m_caseSensitive)
        return std::nullopt;
    const auto it = byLower().constFind(Text::lower(name));
    if (it == m_byLower.cend())
        return std::nullopt;
    return it.value();
}

void FolderListing::added(const QString &name)
{
    if (m_ops || m_names.contains(name))
        return;
    m_names.insert(name);
    if (m_byLowerBuilt)
        m_byLower.insert(Text::lower(name), name);
}

void FolderListing::removed(const QString &name)
{
    if (m_ops)
        return;
    // A case-insensitive folder removes the entry the name finds: an item moved away under
    // another spelling ("a.txt" for the stored "A.txt") leaves no entry behind.
    const std::optional<QString> entry = m_names.contains(name) ? std::optional<QString>(name) : entryFor(name);
    // The pair is removed, not the whole key: with "A.txt" and "a.txt" both listed, the other one
    // stays findable under "a.txt".
    if (entry && m_names.remove(*entry) && m_byLowerBuilt)
        m_byLower.remove(Text::lower(*entry), *entry);
}

void FolderListing::moved(const QString &fromName, const QString &toName)
{
    // Removing comes first: with "A.txt" stored in a case-insensitive folder, moved("a.txt",
    // "A.txt") done the other way round would add nothing and then remove the entry.
    removed(fromName);
    added(toName);
}
