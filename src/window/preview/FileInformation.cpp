/*
 * Gathers what is known of one file into titled lists of labelled values. make builds one date
 * formatter, collects the fields the renamer reads, and then uses their labels to keep the same
 * information out of the photo, music and date lists that follow. Labels are thus the link between
 * the sections and must be spelled alike wherever the same information is named. previewNeeds
 * stands apart from this path: it names the metadata to load for an item, and the other functions
 * show what the item already holds.
 */
#include "window/preview/FileInformation.h"

#include "model/AINaming.h"
#include "model/ActionVocabulary.h"
#include "model/FileKind.h"
#include "model/RenamePlanner.h"
#include "platform/DateText.h"
#include "platform/PathText.h"

#include <QLocale>
#include <QTimeZone>

namespace FileInformation {

namespace {

// The first field with a label wins; a later one is dropped even if it has a value and the first
// has none.
void addOnce(QList<Field> &fields, Field field)
{
    for (const Field &existing : std::as_const(fields)) {
        if (existing.label == field.label)
            return;
    }
    fields.append(std::move(field));
}

// Prefixes and suffixes get their tokens from affixFormat(), not from the format field. Types not
// listed give an empty format, so the caller's loop passes over them.
Format tokensOf(const RenameAction &action)
{
    switch (action.type) {
    case RenameActionType::customFormat:
    case RenameActionType::musicFormat:
    case RenameActionType::imageFormat:
    case RenameActionType::dateFormat:
    case RenameActionType::sequence:
        return action.format;
    case RenameActionType::addPrefix:
    case RenameActionType::addSuffix:
        return action.affixFormat();
    default:
        return {};
    }
}

// The labels must equal those make passes to addDate, or a date the renamer uses would be listed a
// second time under "Dates". An unlisted number counts as the creation date.
QString dateSourceLabel(qint64 dateFormatType)
{
    switch (dateFormatType) {
    case 2:
        return QStringLiteral("Added");
    case 1:
        return QStringLiteral("Modified");
    case MetadataFields::dateFormatTypePhotoTaken:
        return QStringLiteral("Photo taken");
    default:
        return QStringLiteral("Created");
    }
}

} // namespace

QList<Field> usedByRenamerFields(const std::optional<RenameSequence> &renamer, const FileItem &item,
                                 const DateFormat &formatDate)
{
    QList<Field> fields;
    if (!renamer)
        return fields;
    for (const RenameAction &action : renamer->actions) {
        for (const FormatToken &token : tokensOf(action)) {
            if (!token.isMetadata())
                continue;
            const QString &name = token.text;
            if (name == u"File Name" || name == u"Sequence")
                continue;
            // Handled before the general lookup: without a generated name there is no field at
            // all, rather than one marked as lacking a value.
            if (name == AINaming::tokenName()) {
                if (item.aiName)
                    addOnce(fields, {name, *item.aiName, std::nullopt});
                continue;
            }
            // In a music format "Year" is a field of its own, looked up like the other music
            // tokens. In other actions it may count as a date token and is then labelled by the
            // date's source.
            const bool musicYear = name == u"Year" && action.type == RenameActionType::musicFormat;
            if (MetadataFields::dateTokenNames().contains(name) && !musicYear) {
                const RenamePlanner::DisplayDate shown = RenamePlanner::dateForDisplay(action, item);
                // The label names the source of the date, not the token, so several date tokens in
                // one action end as one field with the full date. With dateFormatType 1 that is a
                // single "Modified".
                Field field{dateSourceLabel(action.dateFormatType), std::nullopt, std::nullopt};
                if (shown.missingInfo) {
                    // The capture date was missing; the name falls back to the creation date.
                    if (shown.date)
                        field.standIn = QStringLiteral("Created, ") + formatDate(*shown.date);
                } else if (shown.date) {
                    field.value = formatDate(*shown.date);
                }
                addOnce(fields, std::move(field));
                continue;
            }
            const RenamePlanner::DisplayValue shown = RenamePlanner::tokenValueForDisplay(name, action, item);
            Field field{name, std::nullopt, std::nullopt};
            if (shown.missingInfo) {
                if (!shown.text.isEmpty())
                    field.standIn = shown.text;
            } else {
                // Text that is not marked as missing is kept as the value even when it is empty.
                field.value = shown.text;
            }
            addOnce(fields, std::move(field));
        }
    }
    return fields;
}

QList<Field> metadataFields(RenameActionType type, const QSet<QString> &usedLabels, const FileItem &item)
{
    QList<Field> fields;
    // Made from the type alone, so the settings of the user's own actions play no part in these
    // values.
    const RenameAction action = RenameAction::makeAction(type);
    for (const QString &name : RenameActionTypes::allFieldNames(type)) {
        if (name == u"File Name" || usedLabels.contains(name))
            continue;
        if (name == u"Disk NO" && !(item.audioTags && item.audioTags->diskNumber))
            continue;
        const RenamePlanner::DisplayValue shown = RenamePlanner::tokenValueForDisplay(name, action, item);
        if (!shown.missingInfo && !shown.text.isEmpty())
            addOnce(fields, {name, shown.text, std::nullopt});
    }
    return fields;
}

QList<Section> make(const FileItem &item, const std::optional<RenameSequence> &renamer, const QString &locale,
                    const QString &zoneId)
{
    // Both defaults are settled once and copied into the formatter, so all dates in the result use
    // the same locale and zone.
    const QString localeName = locale.isEmpty() ? QLocale().name() : locale;
    const QString zone = zoneId.isEmpty() ? QString::fromUtf8(QTimeZone::systemTimeZoneId()) : zoneId;
    const DateFormat formatDate = [localeName, zone](const QDateTime &date) {
        return DateText::mediumDateTime(date, localeName, zone);
    };

    // Must come first, since its labels filter the other sections. Photo and music fields are not
    // checked against each other, so a label can appear in both.
    const QList<Field> used = usedByRenamerFields(renamer, item, formatDate);
    QSet<QString> usedLabels;
    for (const Field &field : used)
        usedLabels.insert(field.label);

    const QList<Field> photo = item.imageProperties
                                   ? metadataFields(RenameActionType::imageFormat, usedLabels, item)
                                   : QList<Field>();
    const QList<Field> music = item.audioTags ? metadataFields(RenameActionType::musicFormat, usedLabels, item)
                                              : QList<Field>();

    QList<Field> dates;
    // If the renamer uses the modification date, "Modified" is already taken and skipped here. If
    // it wants a missing capture date, only "Photo taken" is taken, so "Created" is still listed
    // although its date stands in above.
    const auto addDate = [&](const QString &label, const std::optional<QDateTime> &date) {
        if (usedLabels.contains(label) || !date || !date->isValid())
            return;
        addOnce(dates, {label, formatDate(*date), std::nullopt});
    };
    addDate(QStringLiteral("Photo taken"),
            item.imageProperties ? item.imageProperties->dateTaken : std::optional<QDateTime>());
    addDate(QStringLiteral("Created"), item.dateCreated);
    addDate(QStringLiteral("Modified"), item.dateModified);
    // addDate knows nothing of distantPast(), so that date has to be kept out here.
    if (item.dateAdded != FileItem::distantPast())
        addDate(QStringLiteral("Added"), item.dateAdded);

    QList<Section> sections;
    const auto addSection = [&sections](const QString &title, const QList<Field> &fields) {
        if (!fields.isEmpty())
            sections.append({title, fields});
    };
    // The order of these calls is the order of the sections.
    addSection(QStringLiteral("Used by This Renamer"), used);
    addSection(QStringLiteral("Photo"), photo);
    addSection(QStringLiteral("Music"), music);
    addSection(QStringLiteral("Dates"), dates);
    return sections;
}

MetadataNeeds previewNeeds(const FileItem &item, const std::optional<RenameSequence> &renamer)
{
    MetadataNeeds needs = renamer ? neededMetadata(*renamer) : MetadataNeeds();
    // Depends on the extension and not on the renamer, so photo and music details can be loaded
    // with no renamer chosen.
    switch (FileKinds::forExtension(PathText::pathExtension(item.path()), item.isDirectory)) {
    case FileKind::audio:
    case FileKind::video:
        needs.insert(MetadataNeed::audioTags);
        break;
    case FileKind::image:
        needs.insert(MetadataNeed::imageProperties);
        break;
    default:
        break;
    }
    // Comes last, to take out what neededMetadata may have put in. A generated name the item
    // already has is still shown by usedByRenamerFields.
    needs.remove(MetadataNeed::aiName);
    return needs;
}

} // namespace FileInformation
