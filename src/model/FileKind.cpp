/*
 * Turns a file extension into a coarse kind and gives each kind its stored name, heading and
 * symbol. forExtension settles directories and empty extensions itself and hands the rest to the
 * shared KindCache, which calls back into classify on a miss. classify combines the type
 * database's flags with the fixed extension list. The cache map is the only state that changes
 * after it is built, and a mutex guards each access to it.
 */
#include "model/FileKind.h"

#include "platform/Text.h"
#include "platform/UniformType.h"

#include <QMutexLocker>

namespace FileKinds {

const QList<FileKind> &all()
{
    static const QList<FileKind> kinds = {FileKind::folder,   FileKind::image,   FileKind::video,
                                          FileKind::audio,    FileKind::document, FileKind::archive,
                                          FileKind::other};
    return kinds;
}

QString rawValue(FileKind kind)
{
    // There is no default branch: `other` breaks out to the return below, and a compiler that
    // checks enum switches can point out a kind added without a case.
    switch (kind) {
    case FileKind::folder: return QStringLiteral("folder");
    case FileKind::image: return QStringLiteral("image");
    case FileKind::video: return QStringLiteral("video");
    case FileKind::audio: return QStringLiteral("audio");
    case FileKind::document: return QStringLiteral("document");
    case FileKind::archive: return QStringLiteral("archive");
    case FileKind::other: break;
    }
    return QStringLiteral("other");
}

std::optional<FileKind> fromRawValue(const QString &raw)
{
    // Searching through rawValue keeps both directions in step: "photo" gives none, because that
    // is a symbol name and the raw value is "image".
    for (FileKind kind : all()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString title(FileKind kind)
{
    switch (kind) {
    case FileKind::folder: return QStringLiteral("Folders");
    case FileKind::image: return QStringLiteral("Images");
    case FileKind::video: return QStringLiteral("Videos");
    case FileKind::audio: return QStringLiteral("Audio");
    case FileKind::document: return QStringLiteral("Documents");
    case FileKind::archive: return QStringLiteral("Archives");
    case FileKind::other: break;
    }
    return QStringLiteral("Other");
}

QString symbolName(FileKind kind)
{
    switch (kind) {
    case FileKind::folder: return QStringLiteral("folder");
    case FileKind::image: return QStringLiteral("photo");
    case FileKind::video: return QStringLiteral("film");
    case FileKind::audio: return QStringLiteral("music.note");
    case FileKind::document: return QStringLiteral("doc.text");
    case FileKind::archive: return QStringLiteral("archivebox");
    case FileKind::other: break;
    }
    return QStringLiteral("doc");
}

const QSet<QString> &documentExtensions()
{
    static const QSet<QString> extensions = {
        QStringLiteral("doc"),   QStringLiteral("docx"),    QStringLiteral("odt"),
        QStringLiteral("ods"),   QStringLiteral("odp"),     QStringLiteral("pages"),
        QStringLiteral("numbers"), QStringLiteral("key"),   QStringLiteral("ppt"),
        QStringLiteral("pptx"),  QStringLiteral("xls"),     QStringLiteral("xlsx"),
        QStringLiteral("epub"),  QStringLiteral("md"),      QStringLiteral("markdown"),
    };
    return extensions;
}

FileKind forExtension(const QString &extension, bool isDirectory)
{
    if (isDirectory)
        return FileKind::folder;
    // Lower-casing first lets "JPG" and "jpg" share one cache entry.
    const QString lower = Text::lower(extension);
    if (lower.isEmpty())
        return FileKind::other;
    return KindCache::shared().kind(lower);
}

FileKind classify(const QString &lowerExtension)
{
    const UniformType::Conformance type = UniformType::forExtension(lowerExtension);
    // The media flags count only for a type the database knows, and they are tested in this order,
    // so a type flagged both video and audio is a video.
    if (type.known) {
        if (type.image)
            return FileKind::image;
        if (type.video)
            return FileKind::video;
        if (type.audio)
            return FileKind::audio;
    }
    if (type.archive)
        return FileKind::archive;
    if (type.known && type.document)
        return FileKind::document;
    // An extension that no flag settled, such as "md" when its type is unknown, is looked up in
    // the list.
    return documentExtensions().contains(lowerExtension) ? FileKind::document : FileKind::other;
}

} // namespace FileKinds

KindCache &KindCache::shared()
{
    static KindCache cache;
    return cache;
}

FileKind KindCache::kind(const QString &lowerExtension)
{
    {
        // The inner block releases the lock before classify runs; QMutex is not recursive, so
        // still holding it at the second locker would deadlock.
        QMutexLocker locker(&m_lock);
        const auto found = m_cache.constFind(lowerExtension);
        if (found != m_cache.constEnd())
            return *found;
    }
    // The type lookup is slow: other threads may use the cache meanwhile. Two threads
    // classifying the same new extension store the same kind.
    const FileKind kind = FileKinds::classify(lowerExtension);
    QMutexLocker locker(&m_lock);
    m_cache.insert(lowerExtension, kind);
    return kind;
}
