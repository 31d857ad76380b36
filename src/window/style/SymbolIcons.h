#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <optional>

// The window names its pictures by symbol ("plus", "trash", "doc.on.doc", the symbols of
// the file kinds) and draws them from the desktop's freedesktop icon theme, or from a
// bundled drawing where the theme has nothing like the symbol ("sparkles").
//
// Symbolic icons are drawn in one fixed dark grey whatever the palette, which vanishes
// on a dark background, so every symbol is tinted when it is drawn: by default in the
// palette's text colour of the moment (dimmed when disabled, the highlighted-text
// colour when selected), or in a fixed colour given by the caller.
//
// Without a desktop (offscreen, a bare X server) no icon theme is set, or only the base
// theme "hicolor" without symbols; the first use then falls back to the Adwaita theme
// under /usr/share/icons. A symbol that no theme has is drawn from a bundled picture,
// ":/symbols/<symbol>.svg", when a library of the program bundles one.
namespace SymbolIcons {

// The freedesktop icon name for a symbol, or the resource path of its bundled drawing;
// empty for a symbol the map does not know.
QString themeName(const QString &symbol);
// Every symbol of the map, for checks.
QStringList knownSymbols();

// The symbol's icon, tinted as described above; a null icon for an unknown symbol or
// when the theme has no such icon.
QIcon icon(const QString &symbol);
QIcon icon(const QString &symbol, const QColor &tint);
// Any icon (a theme icon, a file icon) tinted the same way.
QIcon tinted(const QIcon &source, std::optional<QColor> tint = std::nullopt);
// The icon drawn square at the left of a wider size, the rest left clear: a button whose
// icon size is wider than tall keeps its label the difference away from the symbol, where
// the style alone would set the two almost touching.
QIcon withTrailingGap(const QIcon &source);

// Sets up the icon theme when the desktop set none; called by icon(), and by the
// application at start.
void ensureIconTheme();

} // namespace SymbolIcons
