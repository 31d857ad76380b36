#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Freedesktop symbolic icons for the editor's views, drawn in one colour.
//
// A stand-in for the window library's shared symbol map, with the same theme fallback:
// when no icon theme is set (a bare X server, the offscreen platform), the icons of
// /usr/share/icons are searched and "Adwaita" is used. Once the editor links the window
// library, its map takes this one's place.
namespace SymbolIcon {

// The icon of `name` from the current theme; a null icon when no theme has it.
QIcon themed(const QString &name);

// The icon at `size` device-independent pixels, every drawn pixel in `color`. A null pixmap
// when no theme has the icon.
QPixmap tinted(const QString &name, int size, const QColor &color, qreal devicePixelRatio);

} // namespace SymbolIcon
