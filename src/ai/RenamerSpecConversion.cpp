// The conversion of a renamer answer into a renamer the user could have built by hand.
#include "ai/RenamerSpec.h"

#include "ai/GeneratedText.h"
#include "model/AINaming.h"
#include "platform/Text.h"
#include "platform/Uuid.h"

#include <algorithm>

namespace {

using namespace GeneratedText;

// `fromLatin1` maps each byte to one character, so `name` must be plain Latin-1 text; the callers
// here pass ASCII literals.
FormatToken field(const char *name)
{
    return FormatToken::metadata(QString::fromLatin1(name));
}

// The separator is written even when empty, so the format keeps its shape.
QString separatorText(const QString &text)
{
    return cleaned(text, separatorLimit);
}

// Cleans, trims full stops and spaces from both ends, then drops path separators. " .jpg " becomes
// "jpg", while "tar.gz" keeps the stop in the middle. A text of nothing but stops gives an empty
// extension.
QString extensionText(const QString &text)
{
    QString result = cleaned(text, shortTextLimit);
    const auto trimmable = [](QChar c) { return c == u'.' || c == u' '; };
    qsizetype begin = 0;
    qsizetype end = result.size();
    while (begin < end && trimmable(result.at(begin)))
        ++begin;
    // Testing against `begin` stops this loop when the first one has consumed everything: for
    // "..." both end at 3 and `mid` takes zero characters.
    while (end > begin && trimmable(result.at(end - 1)))
        --end;
    result = result.mid(begin, end - begin);
    // After the trimming: "/.jpg" keeps its full stop.
    result.remove(u'/');
    result.remove(u':');
    return result;
}

// Trimming comes after the cleaning, so a name left with nothing but white space also gets the
// default name.
QString renamerName(const QString &text)
{
    const QString name = Text::trimmed(cleaned(text, renamerNameLimit));
    return name.isEmpty() ? QStringLiteral("AI Renamer") : name;
}

} // namespace

// Puts a separator between all parts. With "-" and prefix the format reads Year-Month-Day-File
// Name; with suffix it is File Name-Year-Month-Day.
RenameAction SpecDate::makeAction() const
{
    RenameAction action = RenameAction::makeAction(RenameActionType::dateFormat);
    action.dateFormatType = dateFormatType(source);
    action.yearFormat = shortYear ? 1 : 0;
    const FormatToken s = FormatToken::literal(separatorText(separator));
    Format date{field("Year"), s, field("Month"), s, field("Day")};
    // The time follows the day with the same separator, which makes the date part eleven tokens
    // instead of five.
    if (includeTime)
        date += Format{s, field("Hour"), s, field("Minute"), s, field("Second")};
    if (placement == SpecPlacement::prefix)
        action.format = date + Format{s, field("File Name")};
    else
        action.format = Format{field("File Name"), s} + date;
    return action;
}

RenameAction SpecSequence::makeAction() const
{
    RenameAction action = RenameAction::makeAction(RenameActionType::sequence);
    // Out-of-range numbers are moved to the nearest limit instead of being refused: 0 digits
    // become 1 and 20 become 12. Only the start may be 0; a step of 0 becomes 1.
    action.sequenceDigits = std::clamp<qint64>(digits, 1, 12);
    action.sequenceStartFrom = std::clamp<qint64>(start, 0, 1'000'000);
    action.sequenceIncrementStep = std::clamp<qint64>(step, 1, 1'000'000);
    const FormatToken s = FormatToken::literal(separatorText(separator));
    if (placement == SpecPlacement::prefix)
        action.format = {field("Sequence"), s, field("File Name")};
    else
        action.format = {field("File Name"), s, field("Sequence")};
    return action;
}

// The order of the blocks is the order of the actions, and it differs from the schema's: removal
// and insertion come before date, sequence, prefix and suffix, and the case change is last. Moving
// a block changes the renamer that is built.
RenameSequence RenamerSpec::makeRenamer() const
{
    QList<RenameAction> actions;
    const auto make = [](RenameActionType type) { return RenameAction::makeAction(type); };

    if (contentBasedName && contentBasedName->enabled) {
        RenameAction action = make(RenameActionType::customFormat);
        action.format = {FormatToken::metadata(AINaming::tokenName())};
        actions.append(action);
    }
    if (findReplace) {
        // A search text with nothing usable left drops the whole action, whereas an empty
        // replacement is kept because it deletes the match.
        if (const std::optional<QString> find = cleanedLiteral(findReplace->find)) {
            RenameAction action = make(RenameActionType::replace);
            action.find = *find;
            action.replace = cleaned(findReplace->replaceWith, literalLimit);
            action.isRegEx = findReplace->isRegex;
            action.caseSensitive = findReplace->caseSensitive;
            action.applyToSelection = applyToSelection(findReplace->scope);
            actions.append(action);
        }
    }
    // Expressed as an ordinary replacement of one space; the regex and case settings stay as
    // `makeAction` left them.
    if (spaceReplacement) {
        RenameAction action = make(RenameActionType::replace);
        action.find = QStringLiteral(" ");
        action.replace = cleaned(spaceReplacement->replacement, shortTextLimit);
        action.applyToSelection = applyToSelection(spaceReplacement->scope);
        actions.append(action);
    }
    if (removeCharacters) {
        RenameAction action = make(RenameActionType::removeCharacters);
        // A removal stores its count in the step field and its position in the start field, which
        // a sequence action uses for its numbering.
        action.sequenceIncrementStep = std::clamp<qint64>(removeCharacters->count, 1, 10'000);
        action.sequenceStartFrom = std::clamp<qint64>(removeCharacters->position, 1, 10'000);
        action.removeFromEnd = removeCharacters->fromEnd;
        actions.append(action);
    }
    if (insertCharacters) {
        if (const std::optional<QString> text = cleanedLiteral(insertCharacters->text)) {
            RenameAction action = make(RenameActionType::insertCharacters);
            // The inserted text goes into `replace`; position and direction use the same fields as
            // a removal.
            action.replace = *text;
            action.sequenceStartFrom = std::clamp<qint64>(insertCharacters->position, 1, 10'000);
            action.removeFromEnd = insertCharacters->fromEnd;
            actions.append(action);
        }
    }
    if (date)
        actions.append(date->makeAction());
    if (sequence)
        actions.append(sequence->makeAction());
    if (addPrefix) {
        if (const std::optional<QString> text = cleanedLiteral(addPrefix->text)) {
            RenameAction action = make(RenameActionType::addPrefix);
            action.prefix = *text;
            actions.append(action);
        }
    }
    if (addSuffix) {
        if (const std::optional<QString> text = cleanedLiteral(addSuffix->text)) {
            RenameAction action = make(RenameActionType::addSuffix);
            action.suffix = *text;
            actions.append(action);
        }
    }
    if (setExtension) {
        // Added even when empty: an empty extension removes the file's extension.
        RenameAction action = make(RenameActionType::setExtension);
        // The text is assigned without an emptiness test, unlike the prefix and suffix above.
        action.fileExtension = extensionText(setExtension->extensionText);
        actions.append(action);
    }
    if (caseChange) {
        RenameAction action = make(RenameActionType::convertCase);
        action.caseSelectionType = caseSelectionType(caseChange->style);
        action.applyToSelection = applyToSelection(caseChange->scope);
        actions.append(action);
    }
    return RenameSequence{renamerName(name), Uuid::newString(), actions};
}
