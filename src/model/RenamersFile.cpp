/*
 * Converts renamers to an XML property list and back. Writing gives one array of dictionaries.
 * Reading tries that form first and otherwise takes the root as a preferences dictionary, where
 * the order and the folders sit under keys of their own and are joined to the renamers by
 * identifier. Both forms fill one result list.
 */
#include "model/RenamersFile.h"

#include "model/RenamerDictionary.h"
#include "model/RenamerStorage.h"
#include "platform/Plist.h"
#include "platform/Text.h"

#include <QHash>

namespace LegacyStore {

namespace {

const QString folderKey = QStringLiteral("Folder");

// A dictionary is a renamer when it has usable actions or a name.
bool isRenamer(const QVariantMap &dictionary)
{
    return dictionaryList(dictionary.value(QStringLiteral("Actions")))
        || dictionary.value(QStringLiteral("Name")).typeId() == QMetaType::QString;
}

} // namespace

bool PortableRenamer::operator==(const PortableRenamer &other) const
{
    // Once this test passes, both folders are present or both absent, so the last line can read
    // `other.folder` after looking at `folder` alone.
    if (!(sequence == other.sequence) || folder.has_value() != other.folder.has_value())
        return false;
    // Canonical comparison: "é" as one code point equals "e" with a combining accent.
    return !folder || Text::canonicallyEqual(*folder, *other.folder);
}

QByteArray renamersPropertyList(const QList<PortableRenamer> &renamers)
{
    QVariantList list;
    list.reserve(renamers.size());
    for (const PortableRenamer &renamer : renamers) {
        QVariantMap dictionary = renamerDictionary(renamer.sequence);
        // Only presence is tested, so a folder with an empty name still gets its key.
        if (renamer.folder)
            dictionary.insert(folderKey, *renamer.folder);
        list.append(dictionary);
    }
    return Plist::writeXml(list);
}

std::optional<QList<PortableRenamer>> portableRenamersFromPropertyList(const QByteArray &data)
{
    const auto root = Plist::read(data);
    if (!root)
        return std::nullopt;
    QList<PortableRenamer> result;
    if (const auto dictionaries = dictionaryList(*root)) {
        for (const QVariant &element : *dictionaries) {
            const QVariantMap dictionary = element.toMap();
            if (!isRenamer(dictionary))
                continue;
            // A folder value that is not text is dropped and the renamer is kept, at the top
            // level.
            const QVariant folder = dictionary.value(folderKey);
            result.append({renamerFromDictionary(dictionary),
                           folder.typeId() == QMetaType::QString ? std::optional(folder.toString()) : std::nullopt});
        }
    } else if (root->typeId() == QMetaType::QVariantMap) {
        const QVariantMap preferences = root->toMap();
        const auto dictionaries = dictionaryList(preferences.value(renamersKey));
        if (!dictionaries)
            return std::nullopt;
        QStringList order;
        // Without a usable order list, `order` stays empty and the renamers are still read.
        if (const auto stored = listOf(preferences.value(orderKey), QMetaType::QString)) {
            for (const QVariant &id : *stored)
                order.append(id.toString());
        }
        // Maps a renamer's identifier to its folder name. Keys are normalized to NFC here and in
        // the lookup below, so differently composed identifiers still match. An identifier listed
        // in two folders gets the later one, because insert replaces.
        QHash<QString, QString> folders;
        if (const auto nodes = dictionaryList(preferences.value(layoutKey))) {
            for (const QVariant &element : *nodes) {
                const auto node = layoutNodeFromDictionary(element.toMap());
                if (!node || !node->isFolder())
                    continue;
                for (const QString &id : node->renamerIDs)
                    folders.insert(Text::nfc(id), node->name);
            }
        }
        QList<RenameSequence> renamers;
        for (const QVariant &element : *dictionaries) {
            if (isRenamer(element.toMap()))
                renamers.append(renamerFromDictionary(element.toMap()));
        }
        for (const RenameSequence &renamer : orderedByUUIDOrder(renamers, order)) {
            const auto folder = folders.constFind(Text::nfc(renamer.uuid));
            result.append({renamer, folder != folders.cend() ? std::optional(*folder) : std::nullopt});
        }
    }
    // Reached with nothing by an empty array, by one whose elements all fail isRenamer, and by a
    // root that is neither form.
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

} // namespace LegacyStore
