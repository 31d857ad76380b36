#pragma once

#include <QString>

// Who the application is to the desktop and to other programs. One place for the names,
// so that the program, its preferences and the private data types it puts on the
// clipboard or into a drag always agree.
namespace AppIdentity {

// The application identifier: the program's file name and the base of every private name.
inline QString id()
{
    return QStringLiteral("quorvantile");
}

// The name people see: window titles, messages, the application name.
inline QString displayName()
{
    return QStringLiteral("Quorvantile");
}

// The MIME type of one of the application's private payloads (dragged sidebar items,
// action cards, copied format tokens): "application/x-quorvantile." and the suffix,
// given without a leading dot ("action", "sidebar-item", "formattokens").
inline QString privateMimeType(const QString &suffix)
{
    return QStringLiteral("application/x-") + id() + u'.' + suffix;
}

} // namespace AppIdentity
