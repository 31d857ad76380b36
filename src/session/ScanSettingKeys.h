#pragma once

#include <QString>

// The preferences under which the scan options and the skip option are kept.
namespace ScanSettingKeys {

inline const QString includeSubfolders = QStringLiteral("ScanIncludeSubfolders");
inline const QString includeFolders = QStringLiteral("ScanIncludeFolders");
inline const QString foldersOnly = QStringLiteral("ScanFoldersOnly");
inline const QString skipMissingInfo = QStringLiteral("SkipFilesMissingInfo");

} // namespace ScanSettingKeys
