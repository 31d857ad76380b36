/*
 * Converts renamers and their actions to and from QVariantMap dictionaries, with each action's
 * format nested inside as keyed-archive bytes. Writing goes from renamerDictionary through
 * actionDictionary to archiveFormatTokens; reading takes the matching path through
 * renamerFromDictionary, actionFromDictionary and unarchive. The dictionary readers gather
 * failures in a local flag and pass it to the caller's dropped only at the end. The key strings
 * stand separately in writer and reader, so a key changed in one must be changed in the other.
 */
#include "model/RenamerDictionary.h"

#include "model/ActionVocabulary.h"
#include "model/MetadataToken.h"
#include "platform/KeyedArchive.h"

#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <limits>

namespace LegacyStore {

namespace {

constexpr qint64 maxSequenceDigits = 255;
constexpr qint64 maxSequenceNumber = 1000000;

// Accepts a QString only, with no conversion: a stored number 5 gives nothing rather than the text
// 5, so the readers can count it as lost.
std::optional<QString> stringValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

// An absent value stays absent instead of becoming 0. With a bound of 255, a stored -3 becomes 0
// and 300 becomes 255.
std::optional<qint64> clamped(std::optional<qint64> value, qint64 bound)
{
    if (!value)
        return std::nullopt;
    return std::clamp(*value, qint64(0), bound);
}

// Text of ASCII digits with an optional leading sign; nothing for anything else or a value
// beyond the 64-bit range. Deliberately stricter than QString::toLongLong, which accepts
// surrounding spaces.
std::optional<qint64> parseDecimal(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Empty text and a sign on its own both end here, since neither holds a digit.
    if (i == text.size())
        return std::nullopt;
    // Accumulate as a negative number so that the smallest 64-bit value still fits.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Tested before the multiplication because signed overflow is undefined. Division cuts
        // toward zero, which makes the limit exact: for digit 8 it is -922337203685477580, and
        // that value still passes and yields lowest itself, while for digit 9 the limit is one
        // higher and the same value is refused.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The smallest value has no positive counterpart in 64 bits, so 9223372036854775808 without a
    // minus sign is refused rather than overflowing in the negation.
    if (value == lowest)
        return std::nullopt;
    return -value;
}

// An absent value leaves its key out, and reading the missing key gives an absent value again. An
// empty string that is present is still written, so the two stay distinct.
void putOptional(QVariantMap &dictionary, const char *key, const std::optional<QString> &value)
{
    if (value)
        dictionary.insert(QString::fromLatin1(key), *value);
}

void putOptional(QVariantMap &dictionary, const char *key, const std::optional<qint64> &value)
{
    if (value)
        dictionary.insert(QString::fromLatin1(key), QVariant::fromValue<qint64>(*value));
}

void putInt(QVariantMap &dictionary, const char *key, qint64 value)
{
    dictionary.insert(QString::fromLatin1(key), QVariant::fromValue<qint64>(value));
}

void putBool(QVariantMap &dictionary, const char *key, bool value)
{
    dictionary.insert(QString::fromLatin1(key), value);
}

} // namespace

std::optional<qint64> plistInt(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const qulonglong unsignedValue = value.toULongLong();
        constexpr auto largest = std::numeric_limits<qint64>::max();
        // A plain cast of a value above the signed maximum would come out negative, so it is
        // capped instead.
        return unsignedValue > qulonglong(largest) ? largest : qint64(unsignedValue);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // Converting a NaN or an out-of-range real to an integer is undefined: a NaN gives
        // nothing and a real beyond the range saturates.
        const double real = value.toDouble();
        if (std::isnan(real))
            return std::nullopt;
        // This bound is 2 to the power 63, which a double holds exactly. The largest qint64 would
        // round up to it, so a value equal to the bound is already out of range.
        if (real >= 9223372036854775808.0)
            return std::numeric_limits<qint64>::max();
        if (real <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(std::trunc(real));
    }
    case QMetaType::QString:
        return parseDecimal(value.toString());
    default:
        return std::nullopt;
    }
}

bool plistBool(const QVariant &value)
{
    // A number that is not zero; a string such as "true" is not a number.
    if (value.typeId() == QMetaType::QString)
        return false;
    // Reals are tested before plistInt can cut them to integers: 0.5 is true here, but would
    // become 0 there and read as false.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return value.toDouble() != 0.0;
    const auto number = plistInt(value);
    return number && *number != 0;
}

QByteArray archiveFormatTokens(const Format &tokens)
{
    QList<KeyedArchive::Element> elements;
    elements.reserve(tokens.size());
    for (const FormatToken &token : tokens) {
        // The element kind alone tells a literal from a field with the same text, so both must
        // keep their own form for the format to read back unchanged.
        elements.append(token.isLiteral()
                            ? KeyedArchive::Element::string(token.text)
                            : KeyedArchive::Element::object(QString::fromLatin1(MetadataToken::className), token.text));
    }
    return KeyedArchive::writeArray(elements);
}

namespace {

// Missing or empty data gives the empty format and leaves failed alone, since there was nothing to
// lose; bytes that cannot be read set it. The flag is never cleared, so a caller can pass one that
// already holds earlier failures.
Format unarchive(const std::optional<QByteArray> &data, bool *failed)
{
    if (!data || data->isEmpty())
        return {};
    const auto elements = KeyedArchive::readArray(*data, {QString::fromLatin1(MetadataToken::className)});
    if (!elements) {
        *failed = true;
        return {};
    }
    Format tokens;
    tokens.reserve(elements->size());
    for (const KeyedArchive::Element &element : *elements) {
        switch (element.kind) {
        case KeyedArchive::Element::Kind::string:
            tokens.append(FormatToken::literal(element.text));
            break;
        case KeyedArchive::Element::Kind::object:
            // An object without a value still becomes a field, with empty text, so the tokens
            // after it keep their positions.
            tokens.append(FormatToken::metadata(element.value.value_or(QString())));
            break;
        case KeyedArchive::Element::Kind::other:
            tokens.append(FormatToken::literal(QString()));
            break;
        }
    }
    return tokens;
}

} // namespace

// Drops the failure flag, so the result does not tell an unreadable archive from an empty one.
// actionFromDictionary needs that difference and calls unarchive directly.
Format unarchiveFormatTokens(const std::optional<QByteArray> &data)
{
    bool failed = false;
    return unarchive(data, &failed);
}

// Optional fields without a value get no key, while the flags, the plain integers and the format
// are written even when false, 0 or empty.
QVariantMap actionDictionary(const RenameAction &action)
{
    QVariantMap d;
    putOptional(d, "Name", action.name);
    d.insert(QStringLiteral("CustomFormat"), archiveFormatTokens(action.format));
    putInt(d, "Type", RenameActionTypes::rawValue(action.type));
    putOptional(d, "Find", action.find);
    putOptional(d, "Replace", action.replace);
    putBool(d, "IsRegEx", action.isRegEx);
    putBool(d, "CaseSensitive", action.caseSensitive);
    putInt(d, "ApplyToSelection", action.applyToSelection);
    putInt(d, "CaseSelectionType", action.caseSelectionType);
    putInt(d, "YearFormat", action.yearFormat);
    putInt(d, "MonthFormat", action.monthFormat);
    putInt(d, "DayFormat", action.dayFormat);
    putInt(d, "HourFormat", action.hourFormat);
    putInt(d, "MinuteFormat", action.minuteFormat);
    putInt(d, "SecondFormat", action.secondFormat);
    putInt(d, "DateFormatType", action.dateFormatType);
    putOptional(d, "SequenceDigits", action.sequenceDigits);
    putOptional(d, "SequenceIncrementStep", action.sequenceIncrementStep);
    putOptional(d, "SequenceStartFrom", action.sequenceStartFrom);
    putOptional(d, "Prefix", action.prefix);
    putOptional(d, "Suffix", action.suffix);
    putOptional(d, "Extension", action.fileExtension);
    putBool(d, "DeleteFromEnd", action.removeFromEnd);
    putBool(d, "SequenceSharedByName", action.sequenceSharedByName);
    return d;
}

// Reads each field on its own, so one unreadable value costs that field and not the whole action.
RenameAction actionFromDictionary(const QVariantMap &d, bool *dropped)
{
    bool lost = false;
    const auto value = [&d](const char *key) { return d.value(QString::fromLatin1(key)); };
    const auto text = [&](const char *key) {
        const QVariant stored = value(key);
        const auto result = stringValue(stored);
        // An invalid variant means that the key is absent, which is no loss; a value that is
        // present but not a string is.
        lost = lost || (stored.isValid() && !result);
        return result;
    };
    const auto storedInt = [&](const char *key) {
        const QVariant stored = value(key);
        const auto result = plistInt(stored);
        lost = lost || (stored.isValid() && !result);
        return result;
    };
    const auto integer = [&](const char *key) { return storedInt(key).value_or(0); };
    const auto flag = [&](const char *key) { return plistBool(value(key)); };

    RenameAction action;
    // The type is settled before the format because the fallback for an empty format depends on
    // it.
    const auto raw = storedInt("Type");
    action.type = raw ? RenameActionTypes::fromRawValue(*raw).value_or(RenameActionType::customFormat)
                      : RenameActionType::customFormat;

    const QVariant format = value("CustomFormat");
    // A value of another type must be noted here: unarchive is then given nothing and would take
    // the format for a missing one.
    lost = lost || (format.isValid() && format.typeId() != QMetaType::QByteArray);
    action.format = unarchive(format.typeId() == QMetaType::QByteArray ? std::optional(format.toByteArray())
                                                                        : std::nullopt,
                              &lost);
    // Covers a missing key, an unreadable archive and a stored empty format alike, so for a type
    // that uses tokens an empty format does not survive a write and a read.
    if (action.format.isEmpty() && RenameActionTypes::usesTokenFormat(action.type))
        action.format = RenameActionTypes::defaultFormat(action.type);

    action.name = text("Name");
    action.find = text("Find");
    action.replace = text("Replace");
    action.isRegEx = flag("IsRegEx");
    action.caseSensitive = flag("CaseSensitive");
    action.applyToSelection = integer("ApplyToSelection");
    action.caseSelectionType = integer("CaseSelectionType");
    action.yearFormat = integer("YearFormat");
    action.monthFormat = integer("MonthFormat");
    action.dayFormat = integer("DayFormat");
    action.hourFormat = integer("HourFormat");
    action.minuteFormat = integer("MinuteFormat");
    action.secondFormat = integer("SecondFormat");
    action.dateFormatType = integer("DateFormatType");
    // Clamping comes after the loss check, so a stored 400 becomes 255 digits without being
    // reported as lost.
    action.sequenceDigits = clamped(storedInt("SequenceDigits"), maxSequenceDigits);
    action.sequenceIncrementStep = clamped(storedInt("SequenceIncrementStep"), maxSequenceNumber);
    action.sequenceStartFrom = clamped(storedInt("SequenceStartFrom"), maxSequenceNumber);
    action.prefix = text("Prefix");
    action.suffix = text("Suffix");
    action.fileExtension = text("Extension");
    action.removeFromEnd = flag("DeleteFromEnd");
    action.sequenceSharedByName = flag("SequenceSharedByName");
    if (lost && dropped)
        *dropped = true;
    return action;
}

// Name and UUID are written even when empty, unlike the optional texts of an action.
QVariantMap renamerDictionary(const RenameSequence &renamer)
{
    QVariantList actions;
    actions.reserve(renamer.actions.size());
    for (const RenameAction &action : renamer.actions)
        actions.append(actionDictionary(action));
    return {
        {QStringLiteral("Name"), renamer.name},
        {QStringLiteral("UUID"), renamer.uuid},
        {QStringLiteral("Actions"), actions},
    };
}

// A missing or non-string UUID becomes an empty string. No new identity is made here, so a caller
// that needs one has to supply it.
RenameSequence renamerFromDictionary(const QVariantMap &dictionary, bool *dropped)
{
    bool lost = false;
    const auto text = [&](const QString &key) {
        const QVariant stored = dictionary.value(key);
        const auto result = stringValue(stored);
        lost = lost || (stored.isValid() && !result);
        return result.value_or(QString());
    };
    RenameSequence renamer;
    renamer.name = text(QStringLiteral("Name"));
    renamer.uuid = text(QStringLiteral("UUID"));
    const QVariant actions = dictionary.value(QStringLiteral("Actions"));
    // One element that is not a dictionary makes the whole list unusable: the renamer then has no
    // actions and the loss is noted. An absent key also gives no actions, but counts as no loss.
    if (const auto dictionaries = dictionaryList(actions)) {
        renamer.actions.reserve(dictionaries->size());
        // Each action adds to the same flag, so a loss in any of them is reported for the whole
        // renamer. The element types were checked by dictionaryList, so toMap has a real
        // dictionary to return.
        for (const QVariant &element : *dictionaries)
            renamer.actions.append(actionFromDictionary(element.toMap(), &lost));
    } else {
        lost = lost || actions.isValid();
    }
    if (lost && dropped)
        *dropped = true;
    return renamer;
}

std::optional<QVariantList> dictionaryList(const QVariant &value)
{
    return listOf(value, QMetaType::QVariantMap);
}

// An empty list has no element that could fail the test and comes back as an empty list, not as
// nothing, so a renamer stored without actions reads without loss.
std::optional<QVariantList> listOf(const QVariant &value, int elementType)
{
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QVariantList list = value.toList();
    // A list with any element of another type is not used at all.
    for (const QVariant &element : list) {
        if (element.typeId() != elementType)
            return std::nullopt;
    }
    return list;
}

} // namespace LegacyStore
