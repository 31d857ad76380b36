#pragma once

#include "engine/RenameError.h"

#include <QString>

#include <optional>

namespace RenameEngine {

// The outcome of renaming or copying one item.
struct Outcome
{
    enum class Kind { renamed, copied, failed, noChange };
    Kind kind = Kind::noChange;
    QString destinationPath;           // renamed, copied
    std::optional<RenameError> error; // failed
};

// Renames (or copies) one item to `newName` inside `folder`, which need not be the item's own
// folder. An unusable name fails before anything is touched; a taken name gets a number; a
// copy never writes over anything.
Outcome renameItem(const QString &sourcePath, const QString &newName, const QString &folder, bool copy);

} // namespace RenameEngine

// The same for outside callers, as three class methods.
enum class QVRenameOutcome : qint64 { renamed = 0, copied = 1, unchanged = 2, failed = 3 };
std::optional<QVRenameOutcome> qvRenameOutcomeFromInt(qint64 value);

class QVRenameResult
{
public:
    QVRenameResult(QVRenameOutcome outcome, std::optional<QString> destinationPath,
                   std::optional<RenameEngine::RenameError> error);

    QVRenameOutcome outcome() const { return m_outcome; }
    const std::optional<QString> &destinationPath() const { return m_destinationPath; }
    const std::optional<RenameEngine::RenameError> &error() const { return m_error; }

private:
    QVRenameOutcome m_outcome;
    std::optional<QString> m_destinationPath;
    std::optional<RenameEngine::RenameError> m_error;
};

class QVRenameEngine
{
public:
    static QString sanitizedName(const QString &name);
    static QString availableDestinationPath(const QString &name, const QString &folder, const QString &sourcePath,
                                            bool isCopy);
    static QVRenameResult renameItem(const QString &sourcePath, const QString &newName, const QString &folder,
                                     bool copy);
    static QVRenameResult makeResult(const RenameEngine::Outcome &outcome, const QString &sourcePath);
};
