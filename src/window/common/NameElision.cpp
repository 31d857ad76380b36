#include "window/common/NameElision.h"

#include <QFontMetricsF>
#include <QList>
#include <QTextBoundaryFinder>

namespace {

constexpr QChar ellipsis(0x2026);
// Longer text after the last dot is part of the name rather than an extension
// ("Minutes 3.5 draft final"), as is text with a blank in it.
constexpr qsizetype longestExtension = 10;

bool isClosing(QChar c)
{
    return c == u')' || c == u']' || c == u'}';
}

bool isOpening(QChar c)
{
    return c == u'(' || c == u'[' || c == u'{';
}

// Where the end that a cut keeps whenever it can begins: the extension with the number
// before it ("142233.jpg", " (3).pdf", " 03.pdf"); without a number the extension alone;
// without an extension the number that ends the name; otherwise nothing.
qsizetype keptEndStart(const QString &name)
{
    qsizetype end = name.size();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0 && name.size() - dot - 1 <= longestExtension && !name.mid(dot).contains(u' '))
        end = dot;
    qsizetype start = end;
    while (start > 0 && isClosing(name.at(start - 1)))
        --start;
    const qsizetype digitsEnd = start;
    while (start > 0 && name.at(start - 1).isDigit())
        --start;
    if (start == digitsEnd)
        return end;
    if (start > 0 && isOpening(name.at(start - 1)))
        --start;
    if (start > 0 && name.at(start - 1) == u' ')
        --start;
    return start;
}

// The name cut into the characters the user sees (an accent with its letter, an emoji of
// several code points), between which a cut may fall.
struct Pieces
{
    explicit Pieces(const QString &name) : name(name)
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
        for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary())
            places.append(at);
        if (places.isEmpty() || places.last() != name.size())
            places.append(name.size());
        const qsizetype from = keptEndStart(name);
        while (kept < last() && places.at(kept) < from)
            ++kept;
    }
    qsizetype last() const { return places.size() - 1; }
    // The name's first `head` pieces, the ellipsis, and its pieces from `tail` on.
    QString joined(qsizetype head, qsizetype tail) const
    {
        return name.left(places.at(head)) + ellipsis + name.mid(places.at(tail));
    }

    const QString &name;
    QList<qsizetype> places;
    qsizetype kept = 0; // the first piece of the kept end
};

} // namespace

qreal keptEndWidth(const QString &name, const QFontMetricsF &metrics)
{
    return keptEndWidth(name, metrics, metrics.horizontalAdvance(name));
}

qreal keptEndWidth(const QString &name, const QFontMetricsF &metrics, qreal nameWidth)
{
    const Pieces pieces(name);
    return std::min(nameWidth, metrics.horizontalAdvance(pieces.joined(0, pieces.kept)));
}

QString elideName(const QString &name, const QFontMetricsF &metrics, qreal width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    if (metrics.horizontalAdvance(ellipsis) > width)
        return {};
    const Pieces pieces(name);
    const auto fits = [&](qsizetype head, qsizetype tail) {
        return metrics.horizontalAdvance(pieces.joined(head, tail)) <= width;
    };
    // Widths grow with the text, so the most of the start and the least of the end that
    // fit are binary searches.
    qsizetype head = 0;
    if (fits(0, pieces.kept)) {
        qsizetype high = pieces.kept;
        while (head < high) {
            const qsizetype middle = (head + high + 1) / 2;
            if (fits(middle, pieces.kept) && metrics.horizontalAdvance(pieces.name.left(pieces.places.at(middle))) <= width / 3)
                head = middle;
            else
                high = middle - 1;
        }
    }
    qsizetype tail = pieces.last();
    qsizetype low = head;
    while (low < tail) {
        const qsizetype middle = (low + tail) / 2;
        if (fits(head, middle))
            tail = middle;
        else
            low = middle + 1;
    }
    return pieces.joined(head, tail);
}
