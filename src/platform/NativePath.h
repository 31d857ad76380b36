#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Paths as the kernel sees them: bytes. Nearly every path is UTF-8 and is held as text,
// but a name written by another system in another encoding is not, and decoding it would
// damage it. These helpers keep such paths exact inside a file URL.
//
// Only the percent-encoded form of a URL keeps those bytes: build URLs with toUrl (or
// QUrl::fromLocalFile for text) and read them back with fromUrl, never through
// QUrl::path() and setPath().
namespace NativePath {

// A file URL for an absolute path given as bytes.
QUrl toUrl(const QByteArray &path);
// The file URL of an absolute path given as text: the same URL as QUrl::fromLocalFile,
// made with less work.
QUrl fileUrl(const QString &path);
// The exact bytes of a file URL's path.
QByteArray fromUrl(const QUrl &url);
// The bytes as text; undecodable bytes show as U+FFFD.
QString displayText(const QByteArray &path);
bool isValidUtf8(const QByteArray &bytes);
// The length of the longest run of leading components of an absolute path that are each
// valid UTF-8 (the folders that can be held as text); the whole length for a valid path.
qsizetype decodableFolderLength(const QByteArray &path);

// Doubled "/" collapsed, "." and ".." resolved as text, a trailing "/" dropped; ".."
// above the root stays at the root. Relative paths are made absolute first.
QByteArray standardizing(const QByteArray &path);
// Symbolic links followed, component by component, on a standardized absolute path.
// The part from the first component that does not exist is kept as it is; a loop of
// links stops resolving and keeps the path reached.
QByteArray resolvingSymlinks(const QByteArray &path);

// The identity text of a path: standardized, links resolved, exact text (no Unicode
// normalisation). A path that is not valid UTF-8 gives "bytes:" followed by the path
// with "%" and every byte outside valid UTF-8 percent-escaped; no decodable path's key
// starts that way, so two different files never share a key.
QString identityKey(const QByteArray &path);
// The same for a path already standardized with its links resolved.
QString identityKeyOfResolved(const QByteArray &resolved);

} // namespace NativePath
