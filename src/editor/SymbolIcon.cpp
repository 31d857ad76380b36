/*
 * Loads icons from the current theme, choosing a fallback theme first when none is set, and
 * recolours them by their alpha.
 */
#include "editor/SymbolIcon.h"

#include <QPainter>

namespace SymbolIcon {

namespace {

// The theme is application-wide; once it has a name, later calls return at once.
void ensureTheme()
{
    if (!QIcon::themeName().isEmpty())
        return;
    QStringList paths = QIcon::themeSearchPaths();
    const QString system = QStringLiteral("/usr/share/icons");
    if (!paths.contains(system))
        QIcon::setThemeSearchPaths(paths << system);
    QIcon::setThemeName(QStringLiteral("Adwaita"));
}

} // namespace

QIcon themed(const QString &name)
{
    ensureTheme();
    return QIcon::fromTheme(name);
}

QPixmap tinted(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    const QIcon icon = themed(name);
    if (icon.isNull())
        return {};
    QPixmap pixmap = icon.pixmap(QSize(size, size), devicePixelRatio);
    if (pixmap.isNull())
        return {};
    // Symbolic icons are drawn in one colour; keep their shape, paint it ours.
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter counts in device-independent pixels: 32 real pixels at ratio 2 are filled as 16.
    painter.fillRect(QRect(QPoint(0, 0), pixmap.deviceIndependentSize().toSize()), color);
    return pixmap;
}

} // namespace SymbolIcon
