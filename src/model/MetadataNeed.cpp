/*
 * Works out, from a renamer's actions, which slow reads its files need before names can be
 * computed. Field names in each action's format are matched against fixed name sets, and the
 * findings are gathered in a set, so repeated needs collapse. The renamer versions build on the
 * per-action versions: neededMetadata unites the results of all actions, while needsFileStatus
 * stops at the first action that needs it.
 */
#include "model/MetadataNeed.h"

#include <algorithm>

#include "model/AINaming.h"
#include "platform/Text.h"

namespace MetadataFields {

const QSet<QString> &audioTokenNames()
{
    static const QSet<QString> names = {
        QStringLiteral("Title"), QStringLiteral("Artist"),   QStringLiteral("Album"),
        QStringLiteral("Genre"), QStringLiteral("Track NO"), QStringLiteral("Disk NO"),
    };
    return names;
}

const QSet<QString> &imageTokenNames()
{
    static const QSet<QString> names = {
        QStringLiteral("Width"),        QStringLiteral("Height"),
        QStringLiteral("Width DPI"),    QStringLiteral("Height DPI"),
        QStringLiteral("Camera Make"),  QStringLiteral("Camera Model"),
        QStringLiteral("Creator"),      QStringLiteral("Latitude"),
        QStringLiteral("Longitude"),    QStringLiteral("Subseconds Original"),
        QStringLiteral("Subseconds Digitized"), QStringLiteral("Lens Model"),
        QStringLiteral("Focal Length"), QStringLiteral("Aperture"),
        QStringLiteral("Shutter Speed"), QStringLiteral("ISO"),
        QStringLiteral("Orientation"),  QStringLiteral("Camera Serial"),
        QStringLiteral("Copyright"),
    };
    return names;
}

const QSet<QString> &dateTokenNames()
{
    static const QSet<QString> names = {
        QStringLiteral("Year"),   QStringLiteral("Month"),  QStringLiteral("Day"),
        QStringLiteral("Hour"),   QStringLiteral("Minute"), QStringLiteral("Second"),
        QStringLiteral("AM/PM"),
    };
    return names;
}

} // namespace MetadataFields

// The name sets are in form C; field names compare by canonical equivalence.
static bool isIn(const QSet<QString> &names, const FormatToken &token)
{
    // Normalising the token first lets a name written with decomposed characters match; literal
    // text never matches, even when it reads "Width".
    return token.isMetadata() && names.contains(Text::nfc(token.text));
}

bool usesPhotoTakenDate(const RenameAction &action)
{
    if (action.dateFormatType != MetadataFields::dateFormatTypePhotoTaken)
        return false;
    // A date action needs no date field in its format, so its tokens are not searched.
    if (action.type == RenameActionType::dateFormat)
        return true;
    for (const FormatToken &token : action.format) {
        if (isIn(MetadataFields::dateTokenNames(), token))
            return true;
    }
    return false;
}

MetadataNeeds neededMetadata(const RenameAction &action)
{
    MetadataNeeds needs;
    if (action.type == RenameActionType::imageFormat)
        needs.insert(MetadataNeed::imageProperties);
    if (action.type == RenameActionType::musicFormat)
        needs.insert(MetadataNeed::audioTags);
    // Normalised once, on the first call, and kept for the life of the process.
    static const QString aiName = Text::nfc(AINaming::tokenName());
    for (const FormatToken &token : action.format) {
        if (!token.isMetadata())
            continue;
        // The tests are independent, so one format holding "Artist" and "Width" asks for both tags
        // and photo properties.
        if (isIn(MetadataFields::audioTokenNames(), token))
            needs.insert(MetadataNeed::audioTags);
        if (isIn(MetadataFields::imageTokenNames(), token))
            needs.insert(MetadataNeed::imageProperties);
        if (Text::nfc(token.text) == aiName)
            needs.insert(MetadataNeed::aiName);
    }
    // Date fields are in neither name set above: with the photo as date source, "Year" asks for
    // photo properties only through this test.
    if (usesPhotoTakenDate(action))
        needs.insert(MetadataNeed::imageProperties);
    return needs;
}

MetadataNeeds neededMetadata(const RenameSequence &renamer)
{
    MetadataNeeds needs;
    for (const RenameAction &action : renamer.actions)
        needs.unite(neededMetadata(action));
    return needs;
}

bool needsFileStatus(const RenameAction &action)
{
    if (action.type == RenameActionType::dateFormat)
        return true;
    // The date source is not tested: "Year" gives true for the photo's date too, because the
    // creation date may have to stand in.
    return std::any_of(action.format.cbegin(), action.format.cend(), [](const FormatToken &token) {
        return token.isMetadata() && isIn(MetadataFields::dateTokenNames(), token);
    });
}

bool needsFileStatus(const RenameSequence &renamer)
{
    return std::any_of(renamer.actions.cbegin(), renamer.actions.cend(),
                       [](const RenameAction &action) { return needsFileStatus(action); });
}
