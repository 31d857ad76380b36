/*
 * Renames or copies a single item and offers the same operation to outside callers, first as a
 * class with static methods and then as C functions. A request passes down from C strings to
 * RenameEngine::renameItem(), which checks the name, plans a free destination and only then
 * touches the disk. The outcome travels back up through makeResult() and is finally copied into
 * strings allocated with malloc(), which the C caller must give back through the free functions
 * here.
 */
#include "engine/RenameFacade.h"

#include "engine/DestinationPlanner.h"
#include "engine/RenameEngine.h"
#include "engine/UnusableNameError.h"
#include "engine/qv_rename.h"
#include "platform/FileOperations.h"
#include "platform/PathText.h"

#include <cstdlib>
#include <cstring>

namespace RenameEngine {

Outcome renameItem(const QString &sourcePath, const QString &newName, const QString &folder, bool copy)
{
    auto &ops = FileOperations::system();
    const QString currentName = PathText::lastPathComponent(sourcePath);
    const QString sanitized = sanitizedName(newName);
    // The check looks at the name as typed, while the sanitized form is what gets planned and what
    // the error reports.
    if (const auto problem = nameProblem(newName, currentName))
        return {Outcome::Kind::failed, {}, RenameError::unusableName(UnusableNameError{currentName, sanitized, *problem}.text())};
    const PlannedDestination planned = availableDestination(sanitized, folder, sourcePath, copy, &ops);
    if (planned.problem)
        return {Outcome::Kind::failed, {},
                RenameError::unusableName(UnusableNameError{currentName, sanitized, *planned.problem}.text())};
    if (copy) {
        // copyItem() returns 0 for success and otherwise a code that is treated as errno. Whether
        // the source exists is asked after the failure, so that ENOENT can be told apart as a
        // refused name or a vanished item.
        if (const int rc = ops.copyItem(sourcePath, planned.path))
            return {Outcome::Kind::failed, {}, RenameError::system(rc, sourcePath, planned.path, ops.exists(sourcePath))};
        return {Outcome::Kind::copied, planned.path, std::nullopt};
    }
    // The comparison is exact text, so changing a.txt to A.txt is not "no change" and goes on to
    // moveItem(), which handles case-only changes.
    if (planned.path == sourcePath)
        return {Outcome::Kind::noChange, {}, std::nullopt};
    if (const auto error = moveItem(sourcePath, planned.path, ops))
        return {Outcome::Kind::failed, {}, *error};
    return {Outcome::Kind::renamed, planned.path, std::nullopt};
}

} // namespace RenameEngine

// The bounds repeat the enum's values 0 to 3 and must grow with it: 2 gives unchanged, 4 gives
// nullopt.
std::optional<QVRenameOutcome> qvRenameOutcomeFromInt(qint64 value)
{
    if (value < 0 || value > 3)
        return std::nullopt;
    return QVRenameOutcome(value);
}

QVRenameResult::QVRenameResult(QVRenameOutcome outcome, std::optional<QString> destinationPath,
                               std::optional<RenameEngine::RenameError> error)
    : m_outcome(outcome)
    , m_destinationPath(std::move(destinationPath))
    , m_error(std::move(error))
{
}

QString QVRenameEngine::sanitizedName(const QString &name)
{
    return RenameEngine::sanitizedName(name);
}

QString QVRenameEngine::availableDestinationPath(const QString &name, const QString &folder, const QString &sourcePath,
                                                 bool isCopy)
{
    return RenameEngine::availableDestination(name, folder, sourcePath, isCopy).path;
}

QVRenameResult QVRenameEngine::renameItem(const QString &sourcePath, const QString &newName, const QString &folder,
                                          bool copy)
{
    return makeResult(RenameEngine::renameItem(sourcePath, newName, folder, copy), sourcePath);
}

// The two enums number their values differently: failed is 2 and noChange 3 in Outcome::Kind, but
// unchanged is 2 and failed 3 in QVRenameOutcome. A cast would swap them, hence the switch. An
// unchanged item reports its source path as destination, although the Outcome leaves that empty.
QVRenameResult QVRenameEngine::makeResult(const RenameEngine::Outcome &outcome, const QString &sourcePath)
{
    using Kind = RenameEngine::Outcome::Kind;
    switch (outcome.kind) {
    case Kind::renamed:
        return {QVRenameOutcome::renamed, outcome.destinationPath, std::nullopt};
    case Kind::copied:
        return {QVRenameOutcome::copied, outcome.destinationPath, std::nullopt};
    case Kind::noChange:
        return {QVRenameOutcome::unchanged, sourcePath, std::nullopt};
    case Kind::failed:
        break;
    }
    return {QVRenameOutcome::failed, std::nullopt, outcome.error};
}

// The C interface.
namespace {

QString fromC(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The extra byte takes the terminating zero that QByteArray keeps after its data: "é.txt" is 5
// characters, 6 bytes in UTF-8 and 7 allocated. The result is null when malloc() fails.
char *toC(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    char *out = static_cast<char *>(std::malloc(size_t(utf8.size()) + 1));
    if (out)
        std::memcpy(out, utf8.constData(), size_t(utf8.size()) + 1);
    return out;
}

} // namespace

extern "C" {

char *qv_sanitized_name(const char *name)
{
    return toC(QVRenameEngine::sanitizedName(fromC(name)));
}

char *qv_available_destination(const char *name, const char *folder, const char *source_path, int is_copy)
{
    return toC(QVRenameEngine::availableDestinationPath(fromC(name), fromC(folder), fromC(source_path), is_copy != 0));
}

// A failure fills only error_text and the other outcomes only destination_path; the unused pointer
// stays null. The caller owns both strings and releases them with qv_rename_result_free().
qv_rename_result qv_rename_item(const char *source_path, const char *new_name, const char *folder, int copy)
{
    const QVRenameResult result = QVRenameEngine::renameItem(fromC(source_path), fromC(new_name), fromC(folder), copy != 0);
    qv_rename_result out{int(result.outcome()), nullptr, nullptr};
    if (result.destinationPath())
        out.destination_path = toC(*result.destinationPath());
    if (result.error())
        out.error_text = toC(result.error()->text());
    return out;
}

// Frees the strings but not the struct, which belongs to the caller. Clearing the pointers makes a
// second call on the same struct do nothing.
void qv_rename_result_free(qv_rename_result *result)
{
    if (!result)
        return;
    std::free(result->destination_path);
    std::free(result->error_text);
    result->destination_path = nullptr;
    result->error_text = nullptr;
}

// For the strings returned by qv_sanitized_name() and qv_available_destination(); it matches the
// malloc() in toC(), and null is allowed.
void qv_free(char *text)
{
    std::free(text);
}

} // extern "C"
