/*
 * Orders two dotted versions without converting segments to integers, so a long number cannot
 * overflow: each segment is cut to its significant digits, and these are compared as text.
 */
#include "VersionNumber.h"

#include <QStringList>

namespace VersionNumber {

namespace {

// The leading digits of a segment, without leading zeros ("" stands for 0).
QStringView numberOf(QStringView segment)
{
    qsizetype end = 0;
    while (end < segment.size() && segment[end].isDigit() && segment[end].unicode() < 128)
        ++end;
    QStringView digits = segment.first(end);
    while (!digits.isEmpty() && digits.front() == u'0')
        digits = digits.sliced(1);
    return digits;
}

int compareNumbers(QStringView a, QStringView b)
{
    // Relies on numberOf having dropped leading zeros: the longer number is then the larger, so
    // "10" beats "9". At equal length, text order is number order.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace

int compare(const QString &a, const QString &b)
{
    const QList<QStringView> left = QStringView(a).trimmed().split(u'.');
    const QList<QStringView> right = QStringView(b).trimmed().split(u'.');
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        // A missing segment reads as empty, the same as 0.
        const QStringView x = i < left.size() ? numberOf(left[i]) : QStringView();
        const QStringView y = i < right.size() ? numberOf(right[i]) : QStringView();
        if (const int order = compareNumbers(x, y))
            return order;
    }
    return 0;
}

} // namespace VersionNumber
