#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <optional>

// Names the language model generated, by file: a file whose path, size and modification
// second are unchanged is not sent to the model again. Kept as one JSON object (key ->
// name) in a file; entries are only added or replaced. Safe for concurrent use: every
// operation holds the cache's lock, saving included.
class AINameCache
{
public:
    // The largest file read back: hundreds of thousands of names.
    static constexpr qsizetype maxFileSize = 64 * 1024 * 1024;

    // Loads at once from the file; a missing, unreadable, malformed or too large file, one
    // that is not a regular file, or no path, gives an empty cache.
    explicit AINameCache(std::optional<QString> storePath);
    virtual ~AINameCache() = default;
    AINameCache(const AINameCache &) = delete;
    AINameCache &operator=(const AINameCache &) = delete;

    // "ai-names.json" in the application's folder of the XDG data folder (created when
    // missing); none when there is no data folder to be had.
    static std::optional<QString> defaultStorePath();
    // The standardized path, "|", the size in bytes, "|", the modification time in whole
    // seconds since 1970 (truncated); size and time are 0 when the file cannot be read.
    // Reads the file system; may be called from any thread.
    static QString cacheKey(const QUrl &url);

    const std::optional<QString> &storePath() const { return m_storePath; }
    QHash<QString, QString> entries() const;

    virtual std::optional<QString> lookup(const QString &key) const;
    // In memory only.
    virtual void store(const QString &key, const QString &name);
    // Writes every entry, whole or not at all, creating the folder first; failures are
    // ignored (the names stay in memory, the old file stays as it was).
    virtual void save();

private:
    const std::optional<QString> m_storePath;
    mutable QMutex m_mutex;
    QHash<QString, QString> m_entries;
};
