#pragma once

#include "model/RenameSequence.h"
#include "model/RenamerLayoutNode.h"

#include <QHash>
#include <QString>

#include <array>

// A whole renamer library as one value: the renamers in stored order and the sidebar tree.
struct RenamerLibrary
{
    QList<RenameSequence> renamers;
    RenamerLayout layout;

    bool operator==(const RenamerLibrary &) const = default;
};

// What one program changed in its library and has not yet seen in the preferences file,
// part by part, so that a save lays only those changes over what the file holds (another
// window, or a hand, may have changed the rest). The parts:
// - a renamer: added or deleted; its name; its actions;
// - a renamer's place in the sidebar (its folder, or where it stands among the others);
// - a folder: made or deleted; its name; its place among the top-level entries.
// Each part carries the generation of its latest change: a write that holds the changes up
// to a generation lets go of them, and later changes stay.
class RenamerLibraryChanges
{
public:
    enum class Part { renamer, renamerName, renamerActions, renamerPlace, folder, folderName, folderPlace };

    // Notes what differs from `before` to `after` as changes of `generation`. A place counts
    // as changed when the renamer or folder went to another folder, or moved among the
    // entries that stayed (the entries that keep their order among each other do not).
    // Answers whether anything differed.
    bool record(const RenamerLibrary &before, const RenamerLibrary &after, quint64 generation);
    // The file holds every change up to `generation`.
    void forgetUpTo(quint64 generation);

    bool isEmpty() const;
    // Whether that part of the renamer or folder with this identity (any spelling of it) is changed.
    bool contains(Part part, const QString &id) const;
    // Marks one part by hand (tests, and callers that know what they changed).
    void mark(Part part, const QString &id, quint64 generation);

private:
    std::array<QHash<QString, quint64>, 7> m_parts;
};

// Their library with my changes laid over it: every part that `changes` names comes from
// `mine`, everything else from `theirs`. A renamer or folder deleted on one side and
// changed on the other stays, with the change. An entry placed here goes after the entry
// before it here, and after the entries that they added there (the later save's come last). Renamers of `mine` that come out
// equal are `mine`'s own values (their actions keep their identities in memory). The
// layout is reconciled with the renamers (each once; see LegacyStore::reconcileLayout).
RenamerLibrary overlaid(const RenamerLibrary &theirs, const RenamerLibrary &mine, const RenamerLibraryChanges &changes);
