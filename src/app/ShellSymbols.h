#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// STAND-IN until the window library's symbol map lands: draws the few symbols the shell's
// windows use, from the freedesktop icon theme (with "Adwaita" as the fallback theme when
// none is set, as offscreen and bare X servers have none) or from a bundled SVG where
// Adwaita has no counterpart. Symbolic icons are drawn in one colour, so they are tinted
// by painting the colour through their shape. Replace the calls with the shared map and
// delete this pair once it is in the branch.
namespace ShellSymbols {

// The freedesktop icon name or bundled resource (":/shell/icons/...") for a symbol name;
// empty for an unknown symbol.
QString iconSource(const QString &symbol);

// The symbol drawn `size` device-independent pixels high in `tint`, for the given device
// pixel ratio; a null pixmap when the symbol is unknown or cannot be drawn.
QPixmap tintedPixmap(const QString &symbol, const QColor &tint, int size, qreal devicePixelRatio = 1.0);

} // namespace ShellSymbols
