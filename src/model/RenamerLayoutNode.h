#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One entry of the sidebar: a folder of renamers (one level deep) or a renamer at the
// top level.
struct RenamerLayoutNode
{
    enum class Kind { folder, renamer };

    Kind kind = Kind::renamer;
    // The folder's own identity, or the renamer's uuid.
    QString id;
    // Folders only.
    QString name;
    QStringList renamerIDs;

    static RenamerLayoutNode folder(const QString &id, const QString &name, const QStringList &renamerIDs)
    {
        return {Kind::folder, id, name, renamerIDs};
    }
    static RenamerLayoutNode renamer(const QString &id) { return {Kind::renamer, id, {}, {}}; }

    bool isFolder() const { return kind == Kind::folder; }
    bool isRenamer() const { return kind == Kind::renamer; }

    bool operator==(const RenamerLayoutNode &other) const;
};

using RenamerLayout = QList<RenamerLayoutNode>;
