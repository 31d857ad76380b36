#pragma once

#include "model/RenameAction.h"
#include "model/RenameSequence.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class FileItem;
class NamingRun;
struct ImageProperties;
class RegexCache;
class RegularExpression;

// The computation of one file's new name: the text of every field for one file and one
// action, and the actions of a renamer applied one after the other. Pure work on values:
// nothing here touches the disk, and nothing fails. A step that cannot apply leaves the
// name as it was; a field without a value gives its stand-in text and adds its label to the
// file's list of missing information.
namespace RenamePlanner {

// The most digits a sequence number is padded to.
inline constexpr qint64 maxSequenceDigits = 255;

// ---- Missing information -------------------------------------------------------------
// An ordered list of labels, each once, in the order first met.

bool hasMissingLabel(const QStringList &missing, const QString &label);
// Appends the label unless the list already holds it.
void addMissingLabel(QStringList &missing, const QString &label);

// ---- Field values --------------------------------------------------------------------

// The text of the field `fieldName` for `file` under `action`. `fileNameValue` is what
// "File Name" stands for (the base of the name produced so far). Unknown names give empty
// text and no label.
QString tokenValue(const QString &fieldName, const RenameAction &action, const FileItem &file,
                   const QString &fileNameValue, qint64 sequenceIndex, QStringList &missing);

// The file's date for the action's date source: 1 modified, 2 added, 4 the photo's capture
// date (falling back to the creation date, with the label "Date Taken"), anything else
// created. No date adds "Date".
std::optional<QDateTime> dateForAction(const RenameAction &action, const FileItem &file, QStringList &missing);

QString yearText(const RenameAction &action, const FileItem &file, QStringList &missing);
// "Month", "Day", "Hour", "Minute", "Second" or "AM/PM" in the form the action chooses.
QString dateComponentText(const QString &fieldName, const RenameAction &action, const FileItem &file,
                          QStringList &missing);

// The date written with a Unicode date pattern in en_US_POSIX and the current time zone.
QString formattedDate(const QDateTime &date, const QString &format);

// Decimal text, "0"s put in front up to `digits` characters (limited to 0...255).
QString paddedNumber(qint64 number, qint64 digits);

// A real number rounded to one decimal: "4" for 4.0, "4.3" for 4.25, "0" for 0.04.
// Nothing for a value that is not finite or whose whole number does not fit 64 bits.
std::optional<QString> numberText(double value);
// An exposure: "1-250s" for 1/250 s, "0.3s", "2s". Nothing when numberText gives nothing.
std::optional<QString> shutterSpeedText(double seconds);
// "Square", "Landscape" or "Portrait", turned by EXIF orientations 5 to 8. Nothing without
// both pixel sizes.
std::optional<QString> orientationText(const ImageProperties &properties);

// For the preview pane: the field's text with "File Name" standing for the base of the
// file's current name (the whole name of a folder) and sequence index 0, and whether any
// label was added.
struct DisplayValue
{
    QString text;
    bool missingInfo = false;
};
DisplayValue tokenValueForDisplay(const QString &fieldName, const RenameAction &action, const FileItem &file);

struct DisplayDate
{
    std::optional<QDateTime> date;
    bool missingInfo = false;
};
DisplayDate dateForDisplay(const RenameAction &action, const FileItem &file);

// ---- New names ---------------------------------------------------------------------------

struct NewName
{
    QString name;
    QStringList missingInfo;

    bool operator==(const NewName &) const = default;
};

// The file's new name under the renamer. `index` is the file's position; `sharedIndex`,
// when given, the index shared by files with the same name (used by actions that share
// their sequence by name). `run`, when given, is the computation this name belongs to: a
// regular expression that ran out of time on an earlier name of it is not tried again.
NewName proposedName(const FileItem &file, const RenameSequence &renamer, qint64 index,
                     std::optional<qint64> sharedIndex = std::nullopt, NamingRun *run = nullptr);
NewName applyActions(const FileItem &file, const QList<RenameAction> &actions, qint64 index,
                     std::optional<qint64> sharedIndex = std::nullopt, NamingRun *run = nullptr);

// base + "." + extension, or the base alone when the extension is empty.
QString joinedName(const QString &base, const QString &extension);
// Inserts or removes user-perceived characters of the base (see the action's position,
// count, text and direction fields).
QString insertOrRemoveCharacters(const RenameAction &action, const QString &name, bool isFolder, bool insert);
// The name with the given extension (trimmed of spaces, leading dots removed; empty
// removes it). A folder keeps its whole name as base.
QString replacingExtension(const QString &extension, const QString &name, bool isFolder);

// Compiles a pattern; nothing (and the reason in `error`) for a bad one.
std::shared_ptr<const RegularExpression> makeRegex(const QString &pattern, bool caseInsensitive,
                                                   QString *error = nullptr);
// The process-wide cache of compiled patterns, keyed "c:" (case-sensitive) or "i:" followed
// by the pattern.
RegexCache &regexCache();

} // namespace RenamePlanner
