#pragma once

#include "model/FormatToken.h"
#include "model/RenameAction.h"
#include "model/RenameActionType.h"
#include "model/TokenFieldMenuItem.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// How the action editors show the fields of an action and how they store what the user
// set: the rules shared by every card, kept apart from the widgets.
namespace ActionFields {

// The range of a count or position ("Start:", "Step:", "Remove:", "Position:").
inline constexpr qint64 countMaximum = 1'000'000;

// An optional text as a field shows it: empty when absent.
QString shownText(const std::optional<QString> &stored);
// What a text field stores: absent for empty text, else the text as it is.
std::optional<QString> storedText(const QString &shown);

// An optional count as a number field shows it: 0 when absent, clamped to 0...maximum.
qint64 shownCount(const std::optional<qint64> &stored, qint64 maximum);
// What a number field stores: always present, clamped to 0...maximum.
std::optional<qint64> storedCount(qint64 value, qint64 maximum);

// The tokens a kind's format editor edits: the affix tokens for Add Prefix and Add
// Suffix (the plain text of older renamers while the format is empty), else the format.
Format editedTokens(const RenameAction &action);
// Stores edited tokens. For Add Prefix the plain prefix, for every other kind the plain
// suffix is dropped at the same time, so that older text never comes back once edited.
void setEditedTokens(RenameAction &action, const Format &tokens);

// The Add Field menu of a kind: its fields, then "AI Name" while a language model answers.
QList<TokenFieldMenuItem> fieldMenu(RenameActionType type, bool aiAvailable);

// Applies a ready-made format to the action (its date source and date parts follow).
RenameAction withPreset(const RenameAction &action, const FormatPreset &preset);

// Which rows the date options show for the tokens of an action.
struct DateOptionRows
{
    bool shown = false; // the "Date:" row, and the grid at all
    bool year = false;  // the pickers of the "Format:" row
    bool month = false;
    bool day = false;
    bool time = false; // the "Time:" row

    bool format() const { return year || month || day; }
    bool operator==(const DateOptionRows &) const = default;
};

// The kinds whose editor has date options: Custom Format, Date, Add Prefix, Add Suffix.
bool hasDateOptions(RenameActionType type);
// The rows for these tokens: nothing without date fields, except for the Date kind, which
// always shows its source and all three date parts. Only field tokens count.
DateOptionRows dateOptionRows(RenameActionType type, const Format &tokens);

// The options of the editors' pickers: the texts shown and the values stored.
using Options = QList<QPair<QString, qint64>>;
const Options &applyToOptions();    // applyToSelection
const Options &caseOptions();       // caseSelectionType
const Options &positionOptions();   // removeFromEnd, as 0 and 1
const Options &dateSourceOptions(); // dateFormatType
const Options &yearOptions();
const Options &monthOptions();
const Options &dayOptions();
const Options &hourOptions();

} // namespace ActionFields
