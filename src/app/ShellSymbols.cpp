/*
 * Maps a symbol name to a theme icon or a bundled SVG, renders it at device resolution and
 * recolours it, using its alpha as a stencil. iconSource picks the source from a table;
 * tintedPixmap does the rest and runs ensureIconTheme first when the source is a theme name.
 */
#include "ShellSymbols.h"

#include <QDir>
#include <QHash>
#include <QIcon>
#include <QPainter>

namespace ShellSymbols {

namespace {

void ensureIconTheme()
{
    // The static initialiser runs the set-up once per process, so later calls cost nothing and
    // leave a theme set in the meantime alone.
    static const bool done = [] {
        if (QIcon::themeName().isEmpty()) {
            QStringList paths = QIcon::themeSearchPaths();
            const QString system = QStringLiteral("/usr/share/icons");
            if (!paths.contains(system) && QDir(system).exists())
                QIcon::setThemeSearchPaths(paths << system);
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        }
        if (QIcon::fallbackThemeName().isEmpty())
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

QString iconSource(const QString &symbol)
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("sidebar.trailing"), QStringLiteral("sidebar-show-right-symbolic")},
        {QStringLiteral("rectangle.stack"), QStringLiteral(":/shell/icons/rectangle.stack.svg")},
        {QStringLiteral("camera"), QStringLiteral("camera-photo-symbolic")},
        {QStringLiteral("text.cursor"), QStringLiteral(":/shell/icons/text.cursor.svg")},
        {QStringLiteral("list.bullet.rectangle"), QStringLiteral("view-list-bullet-symbolic")},
        {QStringLiteral("book"), QStringLiteral(":/shell/icons/book.svg")},
    };
    return map.value(symbol);
}

QPixmap tintedPixmap(const QString &symbol, const QColor &tint, int size, qreal devicePixelRatio)
{
    const QString source = iconSource(symbol);
    if (source.isEmpty() || size <= 0)
        return {};
    QIcon icon;
    // A leading colon marks a Qt resource path, which needs no icon theme.
    if (source.startsWith(QLatin1Char(':'))) {
        icon = QIcon(source);
    } else {
        ensureIconTheme();
        icon = QIcon::fromTheme(source);
    }
    if (icon.isNull())
        return {};
    // Size 16 at a ratio of 1.5 asks for 24 pixels.
    const int pixels = qRound(size * devicePixelRatio);
    QPixmap shape = icon.pixmap(QSize(pixels, pixels));
    if (shape.isNull())
        return {};
    // A theme may hand back a smaller bitmap than asked for: scale it to the size.
    if (shape.width() != pixels)
        shape = shape.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // With a ratio of 1, painter coordinates equal pixels, so the shape covers the tinted pixmap
    // exactly; the real ratio is set at the end.
    shape.setDevicePixelRatio(1.0);
    QPixmap tinted(shape.size());
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.drawPixmap(0, 0, shape);
    // SourceIn keeps the tint in proportion to the shape's alpha: a half-transparent edge pixel
    // becomes half-transparent tint, and empty areas stay empty.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), tint);
    painter.end();
    tinted.setDevicePixelRatio(devicePixelRatio);
    return tinted;
}

} // namespace ShellSymbols
