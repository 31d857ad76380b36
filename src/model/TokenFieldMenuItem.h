#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

// One entry of a field menu: a field to insert, or a submenu of fields.
struct TokenFieldMenuItem
{
    enum class Kind { field, group };

    Kind kind = Kind::field;
    // The field name, or the submenu's title.
    QString text;
    // Submenus only: the field names inside, in menu order.
    QStringList fieldNames;

    static TokenFieldMenuItem field(const QString &name) { return {Kind::field, name, {}}; }
    static TokenFieldMenuItem group(const QString &title, const QStringList &names) { return {Kind::group, title, names}; }

    // One `field` entry per name.
    static QList<TokenFieldMenuItem> fieldItems(const QStringList &names);

    bool operator==(const TokenFieldMenuItem &other) const = default;
};

inline size_t qHash(const TokenFieldMenuItem &item, size_t seed = 0)
{
    return qHashMulti(seed, int(item.kind), item.text, item.fieldNames);
}
