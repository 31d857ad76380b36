#pragma once

#include "model/RenamerLibrary.h"
#include "platform/PreferencesStore.h"

#include <QHash>
#include <QMutex>

#include <functional>
#include <optional>

// The renamer library's side of the preferences file: the keeper of its three keys
// ("RenameActionsSeq", "RenamerUUIDOrder", "RenamerLayout").
//
// The window's thread hands it the library after a change: a copy of shared lists, so the
// window never waits for the library's size. The store's thread asks it for the values to
// write: it lays this program's changes over what the file holds (another window, or a
// hand, may have changed the rest: see overlaid()), and only there makes the property-list
// values, reusing those of every renamer that did not change. After each write, and
// whenever the file changed from outside, it tells the window's thread what the file holds
// now, so that the other window's renamers appear there too.
class StoredLibrary final : public PreferencesStore::Keeper
{
public:
    // What the file holds now, and, after a write of them, the generation of this
    // program's changes it holds; called on the store's thread.
    using Notice = std::function<void(const RenamerLibrary &fileHolds, std::optional<quint64> writtenGeneration)>;

    // `fileHolds`: the library in the file as the program read it at its start.
    explicit StoredLibrary(RenamerLibrary fileHolds);

    // Who hears what the file holds. Set it back to nothing before the listener goes: no
    // notice runs once this returns.
    void setNotice(Notice notice);
    // The library to write: `mine`, in which `changes` (up to `generation`) are not in the
    // file yet. A later call replaces what an earlier one handed and that was not written.
    void hand(const RenamerLibrary &mine, const RenamerLibraryChanges &changes, quint64 generation);

    std::optional<QVariantMap> values(const std::optional<QVariantMap> &theirs, const QVariantMap &current) override;
    void written(bool ok) override;

private:
    QVariantMap dictionaryOf(const RenameSequence &renamer);
    // Tells the listener what the file holds.
    void notify(std::optional<quint64> writtenGeneration);

    // Guards what the window's thread touches: m_handed and m_notice. The rest is the
    // store's thread's alone (the store asks one call at a time), so that a long
    // conversion never holds up a hand-over.
    QMutex m_mutex;
    RenamerLibrary m_fileHolds;
    struct Handed
    {
        RenamerLibrary mine;
        RenamerLibraryChanges changes;
        quint64 generation = 0;
    };
    std::optional<Handed> m_handed;
    // The library of the last answer until its write ends, with the generation it holds
    // (none: only what was read, written back beside values kept aside).
    struct Answered
    {
        RenamerLibrary library;
        std::optional<quint64> generation;
    };
    std::optional<Answered> m_answered;
    // The file changed from outside since the window's thread last heard of it.
    bool m_tookIn = false;
    // The dictionary of each renamer as last written, with the renamer it was made of.
    QHash<QString, std::pair<RenameSequence, QVariantMap>> m_dictionaries;
    Notice m_notice;
};
