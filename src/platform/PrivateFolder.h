#pragma once

#include <QByteArray>
#include <QString>

// A folder only this user can enter, for sockets and lock files that other users must
// never reach or plant: the single-instance channel lives in one.
namespace PrivateFolder {

// The folder `name` inside the user's runtime folder ($XDG_RUNTIME_DIR when it is set to
// an absolute path), else "<name>-<uid>" inside /tmp. Not created.
QByteArray runtimeFolder(const QByteArray &name);

// Makes `path` usable as a private folder: creates it with mode 0700 when missing; an
// existing one must be a real folder (not a link) owned by this user, and loses any
// access bits for group and others. Answers the reason when the folder cannot be used,
// an empty text when it can.
QString ensure(const QByteArray &path);

} // namespace PrivateFolder
