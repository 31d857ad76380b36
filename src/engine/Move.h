#pragma once

#include <QList>
#include <QString>

namespace RenameEngine {

// One physical move, full paths, as performed (temporary names included).
struct Move
{
    QString from;
    QString to;

    friend bool operator==(const Move &, const Move &) = default;
};

using MoveList = QList<Move>;

} // namespace RenameEngine
