#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QMimeData;

// A renamer or a sidebar folder dragged within the sidebar.
//
// It travels under the private type "application/x-quorvantile.sidebar-item" as the UTF-8
// bytes of "renamer:" or "folder:" and the identifier, nothing more. Beside it goes a
// second private type holding a token made at random once per process: the sidebar
// takes a drop only when the token is its own, so items dragged from another running
// copy of the program, or made up by another program, are never taken for ours.
struct SidebarDragItem
{
    enum class Kind { renamer, folder };
    Kind kind = Kind::renamer;
    QString id; // a renamer's uuid or a sidebar folder's id

    static SidebarDragItem renamer(const QString &id) { return {Kind::renamer, id}; }
    static SidebarDragItem folder(const QString &id) { return {Kind::folder, id}; }

    // "renamer:" or "folder:" and the id, as UTF-8.
    QByteArray payload() const;
    // The item of a payload: the rest after "renamer:" or "folder:", unchanged and also
    // when empty; none for bytes that are not UTF-8 or text without either prefix.
    static std::optional<SidebarDragItem> fromPayload(const QByteArray &payload);

    // The drag's data: the payload and this process's token.
    QMimeData *toMimeData() const;
    // The item of a drag's data when it carries this process's token; none otherwise.
    static std::optional<SidebarDragItem> fromMimeData(const QMimeData *data);
    // Whether the data comes from a drag of this process (the private type and our token).
    static bool isOwnDrag(const QMimeData *data);

    static QString mimeType();
    static QString tokenMimeType();
    // The random token of this process, the same on every call.
    static QByteArray processToken();

    bool operator==(const SidebarDragItem &) const = default;
};
