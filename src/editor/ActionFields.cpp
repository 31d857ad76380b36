/*
 * Translates between the stored fields of an action and what the editors' controls show. Texts and
 * counts come in pairs, one function for showing and one for storing, and the token functions do
 * the same for formats. The date rows are worked out from the kind and its tokens alone, and the
 * option lists pair each shown text with the number stored for it. Nothing here keeps state apart
 * from those constant lists.
 */
#include "editor/ActionFields.h"

#include "model/ActionVocabulary.h"
#include "model/AINaming.h"
#include "platform/Text.h"

#include <algorithm>

namespace ActionFields {

QString shownText(const std::optional<QString> &stored)
{
    return stored.value_or(QString());
}

// Undoes shownText: an absent text is shown as empty, and an empty field is stored as absent
// again, so the two cannot be told apart in the editor.
std::optional<QString> storedText(const QString &shown)
{
    if (shown.isEmpty())
        return std::nullopt;
    return shown;
}

qint64 shownCount(const std::optional<qint64> &stored, qint64 maximum)
{
    // With a maximum of 1000000, a stored -5 shows as 0 and a stored 2000000 as 1000000; the
    // stored value itself stays as it was until the user edits the field.
    return std::clamp<qint64>(stored.value_or(0), 0, maximum);
}

std::optional<qint64> storedCount(qint64 value, qint64 maximum)
{
    // A 0 is stored as 0 and not as absent, although shownCount shows both alike.
    return std::clamp<qint64>(value, 0, maximum);
}

Format editedTokens(const RenameAction &action)
{
    if (action.type == RenameActionType::addPrefix || action.type == RenameActionType::addSuffix)
        return action.affixFormat();
    return action.format;
}

void setEditedTokens(RenameAction &action, const Format &tokens)
{
    // The plain text is dropped even when `tokens` is empty; otherwise removing the last token
    // would bring it back through editedTokens. Kinds other than the two affix kinds keep both
    // `prefix` and `suffix` untouched.
    action.format = tokens;
    if (action.type == RenameActionType::addPrefix)
        action.prefix.reset();
    else if (action.type == RenameActionType::addSuffix)
        action.suffix.reset();
}

QList<TokenFieldMenuItem> fieldMenu(RenameActionType type, bool aiAvailable)
{
    QList<TokenFieldMenuItem> items = RenameActionTypes::fieldMenu(type);
    // A kind without fields of its own keeps an empty menu, even while AI naming is available.
    if (aiAvailable && !items.isEmpty())
        items.append(TokenFieldMenuItem::field(AINaming::tokenName()));
    return items;
}

RenameAction withPreset(const RenameAction &action, const FormatPreset &preset)
{
    RenameAction changed = action;
    changed.applyPreset(preset);
    return changed;
}

bool hasDateOptions(RenameActionType type)
{
    switch (type) {
    case RenameActionType::customFormat:
    case RenameActionType::dateFormat:
    case RenameActionType::addPrefix:
    case RenameActionType::addSuffix:
        return true;
    default:
        return false;
    }
}

DateOptionRows dateOptionRows(RenameActionType type, const Format &tokens)
{
    if (!hasDateOptions(type))
        return {};
    // Literal text that happens to read "Year" does not count, because the token has to be a
    // metadata token as well.
    const auto uses = [&tokens](const QString &field) {
        return std::any_of(tokens.cbegin(), tokens.cend(), [&field](const FormatToken &token) {
            return token.isMetadata() && Text::canonicallyEqual(token.text, field);
        });
    };
    const bool isDate = type == RenameActionType::dateFormat;
    const bool anyDateField = std::any_of(dateFieldNames().cbegin(), dateFieldNames().cend(), uses);
    DateOptionRows rows;
    rows.shown = isDate || anyDateField;
    if (!rows.shown)
        return rows;
    // A Date action without tokens gets year, month and day but no time; an Hour field adds the
    // time row. Other kinds get a part only when its own field is present.
    rows.year = isDate || uses(QStringLiteral("Year"));
    rows.month = isDate || uses(QStringLiteral("Month"));
    rows.day = isDate || uses(QStringLiteral("Day"));
    rows.time = uses(QStringLiteral("Hour"));
    return rows;
}

const Options &applyToOptions()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const Options options{{QStringLiteral("Name only"), 0},
                                 {QStringLiteral("Name and extension"), 1},
                                 {QStringLiteral("Extension only"), 2}};
    return options;
}

const Options &caseOptions()
{
    static const Options options{{QStringLiteral("ABC"), 0},
                                 {QStringLiteral("abc"), 1},
                                 {QStringLiteral("Abc"), 2},
                                 {QStringLiteral("Abc Abc"), 3}};
    return options;
}

const Options &positionOptions()
{
    static const Options options{{QStringLiteral("from start"), 0}, {QStringLiteral("from end"), 1}};
    return options;
}

const Options &dateSourceOptions()
{
    // The second number is the stored value and not the place in the list: "Photo taken" is at
    // index 3 but is stored as 4, so a picker must go by value.
    static const Options options{{QStringLiteral("Created"), 0},
                                 {QStringLiteral("Modified"), 1},
                                 {QStringLiteral("Added"), 2},
                                 {QStringLiteral("Photo taken"), 4}};
    return options;
}

const Options &yearOptions()
{
    static const Options options{{QStringLiteral("YYYY"), 0}, {QStringLiteral("YY"), 1}};
    return options;
}

const Options &monthOptions()
{
    static const Options options{{QStringLiteral("MM"), 0}, {QStringLiteral("M"), 1}, {QStringLiteral("Name"), 2}};
    return options;
}

const Options &dayOptions()
{
    static const Options options{{QStringLiteral("DD"), 0},
                                 {QStringLiteral("D"), 1},
                                 {QStringLiteral("Mon"), 2},
                                 {QStringLiteral("Monday"), 3}};
    return options;
}

const Options &hourOptions()
{
    static const Options options{{QStringLiteral("HH"), 0},
                                 {QStringLiteral("H"), 1},
                                 {QStringLiteral("hh (12-hour)"), 2},
                                 {QStringLiteral("h (12-hour)"), 3}};
    return options;
}

} // namespace ActionFields
