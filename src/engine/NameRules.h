#pragma once

#include <QString>

#include <optional>

class FileOperations;

// Name checks and path tests of the rename engine.
namespace RenameEngine {

// The longest usable name, in UTF-8 bytes.
inline constexpr qsizetype maxNameBytes = 255;

// Why a proposed name cannot be used; the ordinals are stored.
enum class UnusableName { blank = 0, hidden = 1, tooLong = 2 };

// A name with every "/" turned into ":" and every U+0000 removed: neither can be part of a
// file name on Linux.
QString sanitizedName(const QString &name);

// Whether a proposed name can be given to a file now called `currentName`.
std::optional<UnusableName> nameProblem(const QString &proposedName, QStringView currentName);

// The text under which two paths are the same destination: the standardized path, lower-cased
// (locale-independent full mapping) when the folder is case-insensitive, else exact text.
// Exact text because NFC and NFD spellings are different files on ext4 and on exFAT.
QString comparisonKey(const QString &path, bool caseSensitive);

bool volumeIsCaseSensitive(const QString &folder, FileOperations &ops);
bool volumeIsCaseSensitive(const QString &folder);
bool isSameItem(const QString &a, const QString &b, FileOperations &ops);
bool isSameItem(const QString &a, const QString &b);
// A name that starts with a dot is hidden.
bool isHidden(const QString &path);

// "Photo 2.jpg", "README 2" joined to the folder.
QString numberedPath(int number, const QString &extension, const QString &stem, const QString &folder);

} // namespace RenameEngine
