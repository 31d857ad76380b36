#include "platform/UniformType.h"

#include <QMimeDatabase>
#include <QSet>

namespace UniformType {

// shared-mime-info has no archive group (office files and e-books are zip files there),
// so archives are the extensions of this list: compressed files, archives, disk images.
static const QSet<QString> &archiveExtensions()
{
    static const QSet<QString> extensions = {
        QStringLiteral("zip"), QStringLiteral("tar"), QStringLiteral("gz"),   QStringLiteral("tgz"),
        QStringLiteral("bz2"), QStringLiteral("tbz"), QStringLiteral("tbz2"), QStringLiteral("xz"),
        QStringLiteral("txz"), QStringLiteral("zst"), QStringLiteral("lz"),   QStringLiteral("lzma"),
        QStringLiteral("z"),   QStringLiteral("7z"),  QStringLiteral("rar"),  QStringLiteral("cab"),
        QStringLiteral("cpio"), QStringLiteral("jar"), QStringLiteral("iso"), QStringLiteral("dmg"),
        QStringLiteral("sit"), QStringLiteral("sitx"), QStringLiteral("lzh"), QStringLiteral("arj"),
    };
    return extensions;
}

static bool isOrInherits(const QMimeType &type, const QString &prefix)
{
    if (type.name().startsWith(prefix))
        return true;
    for (const QString &ancestor : type.allAncestors()) {
        if (ancestor.startsWith(prefix))
            return true;
    }
    return false;
}

static bool isDocument(const QMimeType &type)
{
    static const QStringList documentTypes = {
        QStringLiteral("application/pdf"),
        QStringLiteral("text/plain"),
        QStringLiteral("application/rtf"),
        QStringLiteral("application/msword"),
        QStringLiteral("application/vnd.ms-excel"),
        QStringLiteral("application/vnd.ms-powerpoint"),
    };
    static const QStringList documentFamilies = {
        QStringLiteral("application/vnd.oasis.opendocument."),
        QStringLiteral("application/vnd.openxmlformats-officedocument."),
    };
    QStringList names = type.allAncestors();
    names.prepend(type.name());
    for (const QString &name : names) {
        if (name.startsWith(QLatin1String("text/")) || documentTypes.contains(name))
            return true;
        for (const QString &family : documentFamilies) {
            if (name.startsWith(family))
                return true;
        }
    }
    return false;
}

Conformance forExtension(const QString &lowerExtension)
{
    Conformance result;
    result.archive = archiveExtensions().contains(lowerExtension);
    if (lowerExtension.isEmpty())
        return result;
    // QMimeDatabase is thread-safe; one instance per call is cheap once the database is
    // loaded.
    const QMimeDatabase database;
    const QList<QMimeType> types = database.mimeTypesForFileName(QStringLiteral("x.") + lowerExtension);
    result.known = !types.isEmpty();
    // An extension can name several types ("ts": translations and MPEG streams): each
    // group holds when any of them belongs to it.
    for (const QMimeType &type : types) {
        result.image = result.image || isOrInherits(type, QStringLiteral("image/"));
        result.video = result.video || isOrInherits(type, QStringLiteral("video/"));
        result.audio = result.audio || isOrInherits(type, QStringLiteral("audio/"));
        result.document = result.document || isDocument(type);
        result.pdf = result.pdf || type.inherits(QStringLiteral("application/pdf"));
        result.textOrSource = result.textOrSource || type.inherits(QStringLiteral("text/plain"));
    }
    return result;
}

} // namespace UniformType
