#pragma once

#include <QString>

class QFontMetricsF;

// A file name cut to a width where the cut costs least. The names of one batch mostly
// differ at their end (a camera's counter or time of day, a scanner's page number, a copy's
// number, just before the extension) and repeat from file to file at their start
// ("IMG_2026…", "Scanned Document…"), so a cut in the middle takes exactly what tells
// them apart. A cut name therefore keeps its extension and the digits before it, and as
// much more of its end as fits; at most a third of the room keeps the start of the name,
// which tells what kind of name it is; an ellipsis stands where text went. A name that
// fits is returned whole; a width that does not hold the ellipsis gives an empty text.
QString elideName(const QString &name, const QFontMetricsF &metrics, qreal width);

// The narrowest width at which elideName still keeps the end it keeps whenever it can
// (the extension and the digits before it, with the ellipsis); the name's own width when
// that is less.
qreal keptEndWidth(const QString &name, const QFontMetricsF &metrics);
// The same, for a caller that has measured the whole name already (`nameWidth`).
qreal keptEndWidth(const QString &name, const QFontMetricsF &metrics, qreal nameWidth);
