#pragma once

#include "model/RenameSequence.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Renamers exported to a file and imported from one: an XML property list holding an
// array of renamer dictionaries, each with the name of its sidebar folder. A whole
// preferences dictionary of the program is accepted on import too.
namespace LegacyStore {

struct PortableRenamer
{
    RenameSequence sequence;
    // The sidebar folder that holds the renamer; absent at the top level.
    std::optional<QString> folder;

    bool operator==(const PortableRenamer &other) const;
};

QByteArray renamersPropertyList(const QList<PortableRenamer> &renamers);

// The renamers of a file (XML or binary), or nothing when it holds none or is not a
// property list of an accepted form. Identities come as the file holds them.
std::optional<QList<PortableRenamer>> portableRenamersFromPropertyList(const QByteArray &data);

} // namespace LegacyStore
