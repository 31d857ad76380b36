#pragma once

#include "model/FormatPreset.h"
#include "model/FormatToken.h"
#include "model/RenameActionType.h"

#include <QString>
#include <QUuid>

#include <optional>

// One step of a renamer: a flat record that serves every kind of action. Each kind reads
// its own subset of the fields, and some fields serve two kinds.
struct RenameAction
{
    // Identity in memory only; every made action gets a fresh one, copies keep it.
    QUuid id = QUuid::createUuid();
    std::optional<QString> name;
    RenameActionType type = RenameActionType::customFormat;
    Format format;
    std::optional<QString> find;
    std::optional<QString> replace;
    bool isRegEx = false;
    bool caseSensitive = false;
    qint64 applyToSelection = 1;
    qint64 caseSelectionType = 0;
    qint64 yearFormat = 0;
    qint64 monthFormat = 0;
    qint64 dayFormat = 0;
    qint64 hourFormat = 0;
    qint64 minuteFormat = 0;
    qint64 secondFormat = 0;
    qint64 dateFormatType = 0;
    std::optional<qint64> sequenceDigits = 3;
    std::optional<qint64> sequenceIncrementStep = 1;
    std::optional<qint64> sequenceStartFrom = 1;
    std::optional<QString> prefix;
    std::optional<QString> suffix;
    std::optional<QString> fileExtension;
    bool removeFromEnd = false;
    bool sequenceSharedByName = false;

    // A new action of a kind: its title as name, its default format, every other field at
    // its starting value, a fresh id. The only factory of new actions.
    static RenameAction makeAction(RenameActionType type);

    // Sets the preset's format; a photo-taken preset also reads the date taken, and a
    // format with date fields starts its date parts over. Other fields stay.
    void applyPreset(const FormatPreset &preset);

    // What an addPrefix or addSuffix action adds: the format, or while that is empty, the
    // plain prefix (addPrefix) or suffix (every other kind) of older renamers as a literal.
    Format affixFormat() const;

    // The same action with U+0000 taken out of every text: no file name can hold it, and
    // the property lists that keep renamers cannot either (the text would end there).
    // Texts are cleaned where they enter a renamer.
    RenameAction withoutNulCharacters() const;

    // Equal when every field but `id` is equal (texts by canonical equivalence).
    bool operator==(const RenameAction &other) const;
};
