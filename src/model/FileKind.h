#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

#include <optional>

// The coarse kind of a file, for the list filter and the kind counts. The order of the
// cases is the order of the filter menu.
enum class FileKind { folder, image, video, audio, document, archive, other };

inline size_t qHash(FileKind kind, size_t seed = 0) { return ::qHash(int(kind), seed); }

namespace FileKinds {

// Every kind, in the filter menu's order.
const QList<FileKind> &all();

// "folder", "image", ... : the case names.
QString rawValue(FileKind kind);
// Exactly the seven raw values (case matters); anything else gives none.
std::optional<FileKind> fromRawValue(const QString &raw);

// "Folders", "Images", "Videos", "Audio", "Documents", "Archives", "Other".
QString title(FileKind kind);
// The name of the kind's symbol image ("folder", "photo", "film", "music.note",
// "doc.text", "archivebox", "doc").
QString symbolName(FileKind kind);

// Lower-case extensions that are documents even when the type database says otherwise
// (office formats are zip files there).
const QSet<QString> &documentExtensions();

// `folder` for a directory; otherwise the extension lower-cased: empty gives `other`,
// anything else goes through the shared KindCache.
FileKind forExtension(const QString &extension, bool isDirectory);

// The kind of a lower-case extension, asking the type database (no cache).
FileKind classify(const QString &lowerExtension);

} // namespace FileKinds

// The one process-wide cache of kinds by lower-case extension. Asking the type database
// is slow, so each extension is classified once; entries are never removed.
class KindCache
{
public:
    static KindCache &shared();

    // The cached kind, classified (outside the lock) and stored on first request.
    FileKind kind(const QString &lowerExtension);

private:
    KindCache() = default;

    QMutex m_lock;
    QHash<QString, FileKind> m_cache;
};
