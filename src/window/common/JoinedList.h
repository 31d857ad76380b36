#pragma once

#include <QString>
#include <QStringList>

// Names listed in a message: "A", "A and B", "A, B or C", and beyond the limit the first
// ones and how many more: "A, B, C and 2 more" (always "and" there, also in a list of
// alternatives). No comma before the conjunction.
QString joinedList(const QStringList &items, const QString &conjunction = QStringLiteral("and"), int limit = 3);
