/*
 * Turns symbol names into icons drawn in a single colour. icon() resolves a name through
 * themeIcon(), which tries a drawing of our own or the icon theme and then a bundled file, and
 * wraps the result in a TintedIconEngine; a name that leads nowhere gives a null icon. The engine
 * recolours the source when it is drawn and keeps the pixmaps in QPixmapCache. withTrailingGap()
 * wraps an icon in a second engine that leaves clear room to its right. The theme must be set up
 * before the first theme lookup, which themeIcon() sees to.
 */
#include "window/style/SymbolIcons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>

namespace SymbolIcons {

namespace {

// Symbol names to freedesktop names, without the "-symbolic" suffix that is tried first,
// or to a drawing of our own (a resource path) where the theme has nothing like it.
const QHash<QString, QString> &symbolMap()
{
    // Built on the first call and shared afterwards. Two symbols may lead to one name, as the
    // plain and filled triangles do. A value that starts with a colon makes themeIcon() skip the
    // theme.
    static const QHash<QString, QString> map = {
        // Toolbar, sidebar and editor controls.
        {QStringLiteral("plus"), QStringLiteral("list-add")},
        {QStringLiteral("minus"), QStringLiteral("list-remove")},
        {QStringLiteral("minus.circle"), QStringLiteral("action-unavailable")},
        {QStringLiteral("trash"), QStringLiteral("user-trash")},
        {QStringLiteral("pencil"), QStringLiteral("document-edit")},
        {QStringLiteral("arrow.up.arrow.down"), QStringLiteral("view-sort-ascending")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("edit-undo")},
        {QStringLiteral("arrow.right"), QStringLiteral("go-next")},
        {QStringLiteral("chevron.up"), QStringLiteral("pan-up")},
        {QStringLiteral("chevron.down"), QStringLiteral("pan-down")},
        {QStringLiteral("checkmark"), QStringLiteral("object-select")},
        {QStringLiteral("xmark"), QStringLiteral("window-close")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("edit-clear")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find")},
        {QStringLiteral("line.3.horizontal"), QStringLiteral("list-drag-handle")},
        {QStringLiteral("sidebar.trailing"), QStringLiteral("sidebar-show-right")},
        {QStringLiteral("sparkles"), QStringLiteral(":/window/symbols/sparkles.svg")},
        {QStringLiteral("square.stack.3d.up"), QStringLiteral("view-list-ordered")},
        {QStringLiteral("rectangle.stack"), QStringLiteral("view-paged")},
        {QStringLiteral("list.bullet.rectangle"), QStringLiteral("view-list-bullet")},
        {QStringLiteral("text.cursor"), QStringLiteral("insert-text")},
        {QStringLiteral("text.badge.star"), QStringLiteral("format-text-rich")},
        {QStringLiteral("star"), QStringLiteral("starred")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy")},
        {QStringLiteral("eye"), QStringLiteral("view-reveal")},
        {QStringLiteral("camera"), QStringLiteral("camera-photo")},
        {QStringLiteral("book"), QStringLiteral("help-contents")},
        // Notices.
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("dialog-question")},
        {QStringLiteral("questionmark.circle.fill"), QStringLiteral("dialog-question")},
        {QStringLiteral("info.circle"), QStringLiteral("dialog-information")},
        // File kinds.
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic")},
        {QStringLiteral("film"), QStringLiteral("video-x-generic")},
        {QStringLiteral("music.note"), QStringLiteral("audio-x-generic")},
        {QStringLiteral("doc.text"), QStringLiteral("x-office-document")},
        {QStringLiteral("archivebox"), QStringLiteral("package-x-generic")},
        {QStringLiteral("doc"), QStringLiteral("text-x-generic")},
    };
    return map;
}

// Draws the source icon's shape in one colour. With no colour given it uses the
// application palette when painting, so an icon made once follows later palette changes.
class TintedIconEngine final : public QIconEngine
{
public:
    TintedIconEngine(QIcon source, std::optional<QColor> tint) : m_source(std::move(source)), m_tint(tint) {}

    QIconEngine *clone() const override { return new TintedIconEngine(m_source, m_tint); }
    QString key() const override { return QStringLiteral("QvTinted"); }
    QString iconName() override { return m_source.name(); }
    bool isNull() override { return m_source.isNull(); }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State state) override
    {
        // Asked in Normal mode, like the pixmap itself, so that the size reported belongs to the
        // shape that is drawn.
        return m_source.actualSize(size, QIcon::Normal, state);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return m_source.availableSizes(); }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels: QIcon::pixmap(size, ratio) asks for size * ratio.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const QColor color = colorFor(mode);
        // The key holds what decides the pixels. The mode is missing because it acts only through
        // the colour; as the colour is part of the key, a palette change leads to a new entry
        // instead of a stale pixmap.
        const QString cacheKey = QStringLiteral("qv-tint:%1:%2x%3@%4:%5:%6")
                                     .arg(m_source.cacheKey())
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(scale)
                                     .arg(color.rgba(), 0, 16)
                                     .arg(int(state));
        QPixmap result;
        if (QPixmapCache::find(cacheKey, &result))
            return result;
        // The size is in device pixels already, so the ratio is 1.0; passing 2.0 with a size of 32
        // would ask for 64. Normal mode keeps the source from adding a disabled or selected look
        // of its own on top of the colour chosen here.
        QPixmap shape = m_source.pixmap(size, 1.0, QIcon::Normal, state);
        // A null shape is returned without being cached, so the next request tries the source
        // again.
        if (shape.isNull())
            return shape;
        result = QPixmap(shape.size());
        result.fill(Qt::transparent);
        {
            // This block ends the painter before the pixmap gets its ratio and is copied into the
            // cache.
            QPainter painter(&result);
            painter.drawPixmap(0, 0, shape);
            // SourceIn keeps the fill only where the shape is, weighted by the shape's alpha: an
            // opaque tint over a pixel of alpha 0.5 comes out at 0.5. The source's own colours are
            // lost.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(result.rect(), color);
        }
        // Set after the drawing, which worked in device pixels. From here on, a pixmap 64 wide
        // with ratio 2 counts as 32 wide.
        result.setDevicePixelRatio(scale);
        QPixmapCache::insert(cacheKey, result);
        return result;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The rectangle is in logical pixels: 16 by 16 on a device of ratio 1.5 asks for a pixmap
        // of 24 by 24.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap pm = scaledPixmap(rect.size() * scale, mode, state, scale);
        if (pm.isNull())
            return;
        // Centred in the rectangle at the size the source gave.
        const QSizeF logical = QSizeF(pm.size()) / pm.devicePixelRatio();
        // The source may give less than was asked for: a pixmap 16 wide in a rectangle 24 wide
        // starts 4 to the right.
        const QPointF origin(rect.x() + (rect.width() - logical.width()) / 2,
                             rect.y() + (rect.height() - logical.height()) / 2);
        painter->drawPixmap(origin, pm);
    }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        const QPalette palette = QApplication::palette();
        // A fixed tint ignores the palette and looks the same in Normal, Active and Selected mode;
        // Disabled only lowers its alpha, from 1.0 to 0.4 for an opaque tint.
        if (m_tint) {
            if (mode == QIcon::Disabled)
                return QColor::fromRgbF(m_tint->redF(), m_tint->greenF(), m_tint->blueF(), m_tint->alphaF() * 0.4f);
            return *m_tint;
        }
        switch (mode) {
        case QIcon::Disabled: return palette.color(QPalette::Disabled, QPalette::WindowText);
        case QIcon::Selected: return palette.color(QPalette::Active, QPalette::HighlightedText);
        case QIcon::Normal:
        case QIcon::Active: break;
        }
        // Normal and Active modes share the window's text colour.
        return palette.color(QPalette::Active, QPalette::WindowText);
    }

    QIcon m_source;
    std::optional<QColor> m_tint;
};

QIcon themeIcon(const QString &symbol)
{
    // A symbol that is not in the map gives an empty name; the theme is then skipped, but the
    // bundled file is still tried.
    const QString name = themeName(symbol);
    if (name.startsWith(u':'))
        return QIcon(name);
    QIcon icon;
    if (!name.isEmpty()) {
        ensureIconTheme();
        // For "plus" the order is "list-add-symbolic", then "list-add", then the bundled plus.svg.
        icon = QIcon::fromTheme(name + QStringLiteral("-symbolic"));
        if (icon.isNull())
            icon = QIcon::fromTheme(name);
    }
    if (icon.isNull()) {
        // Bundled files are named after the symbol, not after its theme name. Checking that the
        // file exists leaves the icon null when there is none, and icon() relies on that.
        const QString bundled = QStringLiteral(":/symbols/") + symbol + QStringLiteral(".svg");
        if (QFile::exists(bundled))
            icon = QIcon(bundled);
    }
    return icon;
}

// Draws the source icon square at the left of the size asked for, leaving the rest clear.
class GapIconEngine final : public QIconEngine
{
public:
    explicit GapIconEngine(QIcon source) : m_source(std::move(source)) {}

    QIconEngine *clone() const override { return new GapIconEngine(m_source); }
    bool isNull() override { return m_source.isNull(); }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // In a rectangle of 40 by 16 the icon takes the 16 by 16 at the left and 24 stay clear. In
        // a tall rectangle it is centred vertically.
        const int side = std::min(rect.width(), rect.height());
        m_source.paint(painter, QRect(rect.left(), rect.top() + (rect.height() - side) / 2, side, side), Qt::AlignCenter,
                       mode, state);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // As in the tinted engine, the size is in device pixels, so the source is asked at ratio
        // 1.0 and the real ratio is set at the end. The mode is passed on, since a tinted source
        // picks its colour by it.
        QPixmap result(size);
        result.fill(Qt::transparent);
        {
            QPainter painter(&result);
            const int side = std::min(size.width(), size.height());
            painter.drawPixmap(0, (size.height() - side) / 2, m_source.pixmap(QSize(side, side), 1.0, mode, state));
        }
        result.setDevicePixelRatio(scale);
        return result;
    }

private:
    QIcon m_source;
};

} // namespace

QString themeName(const QString &symbol)
{
    return symbolMap().value(symbol);
}

QStringList knownSymbols()
{
    QStringList symbols = symbolMap().keys();
    // A hash has no fixed order; sorting gives the same list on every call.
    symbols.sort();
    return symbols;
}

QIcon icon(const QString &symbol)
{
    const QIcon source = themeIcon(symbol);
    // Without a tint the engine asks the palette each time it draws. A missing symbol gives a
    // plain null icon, which callers can test for.
    return source.isNull() ? QIcon() : tinted(source);
}

QIcon icon(const QString &symbol, const QColor &tint)
{
    const QIcon source = themeIcon(symbol);
    return source.isNull() ? QIcon() : tinted(source, tint);
}

QIcon tinted(const QIcon &source, std::optional<QColor> tint)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new TintedIconEngine(source, tint));
}

QIcon withTrailingGap(const QIcon &source)
{
    return QIcon(new GapIconEngine(source));
}

void ensureIconTheme()
{
    // The setup runs once, so a theme chosen after the first call is not overridden by later ones.
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString adwaita = QStringLiteral("Adwaita");
    // "hicolor" is what Qt reports on an X server without a desktop: the base theme that
    // every theme inherits, which holds no symbolic icons. It counts as no theme.
    const auto unset = [](const QString &theme) { return theme.isEmpty() || theme == u"hicolor"; };
    // A theme that lacks a symbolic icon falls back to Adwaita for it.
    if (unset(QIcon::fallbackThemeName()))
        QIcon::setFallbackThemeName(adwaita);
    // A real theme of the desktop stays in use; only the fallback above may have been changed.
    if (!unset(QIcon::themeName()))
        return;
    const QString system = QStringLiteral("/usr/share/icons");
    // Reached only without a usable theme. The system folder is appended, so paths already set are
    // searched before it, and it is not listed twice.
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(system))
        paths.append(system);
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(adwaita);
}

} // namespace SymbolIcons
