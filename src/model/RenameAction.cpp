#include "model/RenameAction.h"

#include "platform/Text.h"

namespace {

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
