#include "session/StoredLibrary.h"

#include "model/RenamerDictionary.h"
#include "model/RenamerStorage.h"
#include "platform/Text.h"

#include <QSet>

namespace {

// Whether the file's value of a list can stand for the library at all: a list of the
// right elements. A key that is missing or holds something else (a hand's mistake) says
// nothing of what the other side wants, so it never deletes this program's renamers.
bool usable(const QVariantMap &theirs, const QString &key, int elementType)
{
    const auto it = theirs.constFind(key);
    return it != theirs.cend() && LegacyStore::listOf(*it, elementType).has_value();
}

} // namespace

StoredLibrary::StoredLibrary(RenamerLibrary fileHolds) : m_fileHolds(std::move(fileHolds)) {}

void StoredLibrary::setNotice(Notice notice)
{
    QMutexLocker lock(&m_mutex);
    m_notice = std::move(notice);
}

void StoredLibrary::hand(const RenamerLibrary &mine, const RenamerLibraryChanges &changes, quint64 generation)
{
    QMutexLocker lock(&m_mutex);
    if (m_handed && m_handed->generation > generation)
        return;
    m_handed = Handed{mine, changes, generation};
}

QVariantMap StoredLibrary::dictionaryOf(const RenameSequence &renamer)
{
    const QString key = Text::nfc(renamer.uuid);
    // A renamer that did not change shares its lists with the one written: equal at once.
    if (const auto it = m_dictionaries.constFind(key); it != m_dictionaries.cend() && it->first == renamer)
        return it->second;
    const QVariantMap dictionary = LegacyStore::renamerDictionary(renamer);
    m_dictionaries.insert(key, {renamer, dictionary});
    return dictionary;
}

void StoredLibrary::notify(std::optional<quint64> writtenGeneration)
{
    QMutexLocker lock(&m_mutex);
    if (m_notice)
        m_notice(m_fileHolds, writtenGeneration);
}

std::optional<QVariantMap> StoredLibrary::values(const std::optional<QVariantMap> &theirs, const QVariantMap &current)
{
    std::optional<Handed> handed;
    {
        QMutexLocker lock(&m_mutex);
        handed = m_handed;
    }
    QVariantMap keptAside;
    if (theirs) {
        QStringList unreadable;
        RenamerLibrary read = LegacyStore::libraryFromValues(*theirs, &unreadable);
        // What cannot be read is kept beside the values, as at the start.
        QVariantMap known = current;
        for (const QString &key : std::as_const(unreadable)) {
            const QVariant value = theirs->value(key);
            if (const auto asideKey = LegacyStore::keepAsideKey(known, key, value)) {
                keptAside.insert(*asideKey, value);
                known.insert(*asideKey, value);
            }
        }
        if (!usable(*theirs, LegacyStore::renamersKey, QMetaType::QVariantMap))
            read.renamers = m_fileHolds.renamers;
        if (!usable(*theirs, LegacyStore::layoutKey, QMetaType::QVariantMap))
            read.layout = m_fileHolds.layout;
        // Renamers that did not change are the ones known already: later comparisons of
        // them are immediate.
        QHash<QString, const RenameSequence *> before;
        for (const RenameSequence &renamer : std::as_const(m_fileHolds.renamers))
            before.insert(Text::nfc(renamer.uuid), &renamer);
        for (RenameSequence &renamer : read.renamers) {
            if (const RenameSequence *same = before.value(Text::nfc(renamer.uuid)); same && *same == renamer)
                renamer = *same;
        }
        m_fileHolds = std::move(read);
        m_tookIn = true;
    }

    std::optional<quint64> generation;
    RenamerLibrary library;
    if (handed) {
        library = overlaid(m_fileHolds, handed->mine, handed->changes);
        generation = handed->generation;
    } else if (!keptAside.isEmpty()) {
        library = m_fileHolds;
    } else {
        if (std::exchange(m_tookIn, false))
            notify(std::nullopt);
        return std::nullopt;
    }
    QVariantMap values = LegacyStore::libraryValues(library, [this](const RenameSequence &r) { return dictionaryOf(r); });
    values.insert(keptAside);
    // Only the renamers written stay in the cache.
    QSet<QString> writtenKeys;
    for (const RenameSequence &renamer : std::as_const(library.renamers))
        writtenKeys.insert(Text::nfc(renamer.uuid));
    m_dictionaries.removeIf([&](const auto &entry) { return !writtenKeys.contains(entry.key()); });
    m_answered = Answered{std::move(library), generation};
    return values;
}

void StoredLibrary::written(bool ok)
{
    if (!m_answered)
        return;
    Answered answered = *std::exchange(m_answered, std::nullopt);
    if (!ok) {
        // Still unwritten: tried again with the next write. What came from outside shows.
        if (std::exchange(m_tookIn, false))
            notify(std::nullopt);
        return;
    }
    m_fileHolds = std::move(answered.library);
    m_tookIn = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_handed && answered.generation && m_handed->generation <= *answered.generation)
            m_handed.reset();
    }
    notify(answered.generation);
}
