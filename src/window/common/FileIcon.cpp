/*
 * Finds a file's icon by its extension alone and remembers it in a cache shared by all callers.
 * The cache key doubles as the extension to look up, so files whose names differ only in the case
 * of the extension share one entry.
 */
#include "window/common/FileIcon.h"

#include "platform/PathText.h"
#include "window/style/SymbolIcons.h"

#include <QHash>
#include <QMimeDatabase>

namespace FileIcon {

namespace {

const QString folderKey = QStringLiteral("//folder");

QIcon themeIcon(const QString &name)
{
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

QIcon genericFileIcon()
{
    QIcon icon = themeIcon(QStringLiteral("application-x-generic"));
    return icon.isNull() ? QIcon::fromTheme(QStringLiteral("text-x-generic")) : icon;
}

// The theme's icon for the type that claims the extension: its own icon, else the icon of
// its group ("image-x-generic" where a theme has no "image-jpeg"), else the generic file.
QIcon iconForExtension(const QString &extension)
{
    if (extension.isEmpty())
        return genericFileIcon();
    // The made-up name "x.jpg" stands in for any file with the extension "jpg"; MatchExtension
    // goes by the name only, so no file needs to exist or be read.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
    if (type.isValid() && !type.isDefault()) {
        for (const QString &name : {type.iconName(), type.genericIconName()}) {
            const QIcon icon = themeIcon(name);
            if (!icon.isNull())
                return icon;
        }
    }
    return genericFileIcon();
}

} // namespace

QString cacheKey(const QUrl &url, bool isDirectory)
{
    if (isDirectory)
        return folderKey;
    return PathText::pathExtension(url.path()).toLower();
}

QIcon icon(const QUrl &url, bool isDirectory)
{
    static QHash<QString, QIcon> cache;
    const QString key = cacheKey(url, isDirectory);
    const auto found = cache.constFind(key);
    if (found != cache.cend())
        return *found;
    // Must come before the theme lookups below, whose results are kept for good.
    SymbolIcons::ensureIconTheme();
    QIcon icon = isDirectory ? themeIcon(QStringLiteral("folder")) : iconForExtension(key);
    if (icon.isNull())
        icon = genericFileIcon();
    cache.insert(key, icon);
    return icon;
}

} // namespace FileIcon
