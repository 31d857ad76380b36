#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Path-string rules on plain text, in the manner of the classic path-string API:
// nothing here touches the file system or resolves links.
namespace PathText {

// "/a/b.txt" -> "b.txt"; "a/b/" -> "b"; "/" -> "/"; "" -> "".
QString lastPathComponent(const QString &path);
// "/a/b.txt" -> "/a"; "/a" -> "/"; "a" -> ""; "/" -> "/".
QString deletingLastPathComponent(const QString &path);
// The text after the last dot of the last component. A component whose only dot is its
// first character (".env") has no extension; "a." has the extension "".
QString pathExtension(const QString &path);
// True when the last component has an extension in the sense above (also "a.").
bool hasPathExtension(const QString &path);
// The path without its extension and the dot before it ("a.b.txt" -> "a.b", "a." -> "a").
QString deletingPathExtension(const QString &path);
// "a" + "b" -> "a/b"; "a/" + "b" -> "a/b"; "" + "b" -> "b"; "/" + "b" -> "/b".
QString appendingPathComponent(const QString &path, const QString &component);
// "a" + "txt" -> "a.txt"; an empty extension leaves the path as it is.
QString appendingPathExtension(const QString &path, const QString &extension);
// Doubled "/" collapsed, "." and ".." resolved as text, a trailing "/" dropped (but "/" stays).
// ".." above the root of an absolute path stays at the root.
QString standardizing(const QString &path);
// The components of a path; an absolute path starts with "/".
QStringList pathComponents(const QString &path);
// The name of `path` when the path is plainly `folder`'s text, one slash and a name:
// ("/a/b.txt", "/a") -> "b.txt"; ("/b", "/") -> "b"; nothing for "/a//b.txt", "/a/b/" or a path
// in another folder. A view into `path`: no copy, for checks made once per file.
std::optional<QStringView> nameDirectlyIn(QStringView path, QStringView folder);

} // namespace PathText
