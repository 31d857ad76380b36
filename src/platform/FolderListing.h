#pragma once

#include "platform/FileOperations.h"

#include <QMultiHash>
#include <QSet>
#include <QString>

#include <optional>

// The names of one folder as stored on disk, read once (on first use) and then kept up to
// date by the caller's own moves, so that many questions about one folder need one listing.
class FolderListing
{
public:
    FolderListing() = default;
    // Reads the folder now; an unreadable folder gives an empty listing with `isValid()` false.
    // `caseSensitive` says how the folder's volume finds names (see entryFor).
    static FolderListing read(const QString &folder, FileOperations &ops = FileOperations::system(),
                              bool caseSensitive = true);
    // Reads the folder when it is first asked about; moves recorded before that are already
    // on disk and need no bookkeeping.
    static FolderListing onDemand(const QString &folder, FileOperations &ops = FileOperations::system(),
                                  bool caseSensitive = true);

    bool isValid() const;
    const QString &folder() const { return m_folder; }
    // True when the exact name (no folding, no normalisation) is an entry.
    bool contains(const QString &name) const;
    // The entry that a case-insensitive volume would find under this name: the exact name
    // when it is listed, else an entry whose lower-cased text equals the name's.
    std::optional<QString> storedSpelling(const QString &name) const;
    // The entry that a lookup of `name` finds: the exact name when listed, else on a
    // case-insensitive folder the entry whose lower-cased name equals it.
    //
    // On a case-insensitive folder, ask this rather than lstat under a spelling other than the
    // stored one: exFAT through FUSE caches such a lookup as a separate item for about a second,
    // and then reports the name taken even after the item has moved away.
    std::optional<QString> entryFor(const QString &name) const;
    bool caseSensitive() const { return m_caseSensitive; }
    // True once the folder has been read (or found unreadable); until then nothing needs
    // recording.
    bool isRead() const { return !m_ops; }
    // Records a move made inside this folder. On a case-insensitive folder a name given in
    // another spelling than the stored one stands for the stored entry (see entryFor).
    void moved(const QString &fromName, const QString &toName);
    void added(const QString &name);
    void removed(const QString &name);

private:
    void load() const;
    const QMultiHash<QString, QString> &byLower() const;

    QString m_folder;
    mutable FileOperations *m_ops = nullptr; // set while the listing is still to be read
    bool m_caseSensitive = true;
    mutable bool m_valid = false;
    mutable QSet<QString> m_names;
    mutable QMultiHash<QString, QString> m_byLower; // built when first needed
    mutable bool m_byLowerBuilt = false;
};
