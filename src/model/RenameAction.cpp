/*
 * Creates, compares and cleans the record of one rename step, and resolves the text that a prefix
 * or suffix step adds. A step starts in makeAction with the default format of its kind;
 * applyPreset may later replace that format and reset the date choices that go with it.
 * affixFormat prefers the format to the plain texts, so these count only while the format is
 * empty. No state is shared between steps: each method works on its own record or on a copy.
 */
#include "model/RenameAction.h"

#include "model/ActionVocabulary.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

// Absent and empty are different here: no text against "" is unequal, while two absent texts are
// equal.
bool equalText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || Text::canonicallyEqual(*a, *b);
}

} // namespace

bool RenameAction::operator==(const RenameAction &o) const
{
    return equalText(name, o.name) && type == o.type && format == o.format && equalText(find, o.find)
        && equalText(replace, o.replace) && isRegEx == o.isRegEx && caseSensitive == o.caseSensitive
        && applyToSelection == o.applyToSelection && caseSelectionType == o.caseSelectionType
        && yearFormat == o.yearFormat && monthFormat == o.monthFormat && dayFormat == o.dayFormat
        && hourFormat == o.hourFormat && minuteFormat == o.minuteFormat && secondFormat == o.secondFormat
        && dateFormatType == o.dateFormatType && sequenceDigits == o.sequenceDigits
        && sequenceIncrementStep == o.sequenceIncrementStep && sequenceStartFrom == o.sequenceStartFrom
        && equalText(prefix, o.prefix) && equalText(suffix, o.suffix) && equalText(fileExtension, o.fileExtension)
        && removeFromEnd == o.removeFromEnd && sequenceSharedByName == o.sequenceSharedByName;
}

RenameAction RenameAction::withoutNulCharacters() const
{
    // The copy keeps the id, so the result still stands for the same step, and absent texts stay
    // absent.
    RenameAction cleaned = *this;
    const auto clean = [](std::optional<QString> &text) {
        if (text)
            text = Text::withoutNul(*text);
    };
    clean(cleaned.name);
    clean(cleaned.find);
    clean(cleaned.replace);
    clean(cleaned.prefix);
    clean(cleaned.suffix);
    clean(cleaned.fileExtension);
    for (FormatToken &token : cleaned.format)
        token.text = Text::withoutNul(token.text);
    return cleaned;
}

RenameAction RenameAction::makeAction(RenameActionType type)
{
    RenameAction action;
    action.name = RenameActionTypes::title(type);
    action.type = type;
    action.format = RenameActionTypes::defaultFormat(type);
    return action;
}

void RenameAction::applyPreset(const FormatPreset &preset)
{
    format = preset.tokens;
    if (preset.photoTaken)
        dateFormatType = 4;
    const auto isDateField = [](const FormatToken &token) {
        if (!token.isMetadata())
            return false;
        for (const QString &name : dateFieldNames()) {
            if (Text::canonicallyEqual(token.text, name))
                return true;
        }
        return false;
    };
    // One date field in the format is enough to reset all six choices, including those of fields
    // the format lacks.
    if (std::any_of(format.cbegin(), format.cend(), isDateField))
        yearFormat = monthFormat = dayFormat = hourFormat = minuteFormat = secondFormat = 0;
}

Format RenameAction::affixFormat() const
{
    if (!format.isEmpty())
        return format;
    // An absent or empty text ends as an empty format, which evaluates to no added text.
    const std::optional<QString> &text = type == RenameActionType::addPrefix ? prefix : suffix;
    if (text && !text->isEmpty())
        return {FormatToken::literal(*text)};
    return {};
}
