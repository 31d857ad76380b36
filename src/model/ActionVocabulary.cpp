/*
 * Answers, for a given action kind, what the editor shows and starts with. The tables are
 * function-local statics built on first use, so one that draws on another, as the menus do on the
 * date names, never meets it unbuilt, and a returned reference stays valid until the program ends.
 * Formats are sequences of field tokens and literal text. A kind without a default format, menu or
 * presets gets a shared empty table, not an error. A new kind has to be entered by hand in each
 * table that should cover it.
 */
#include "model/ActionVocabulary.h"

namespace {

using T = RenameActionType;

FormatToken F(const char *name) { return FormatToken::metadata(QString::fromUtf8(name)); }
FormatToken L(const char *text) { return FormatToken::literal(QString::fromUtf8(text)); }

// Shorter than the image kind's own menu, which adds resolution, camera serial, coordinates and
// subseconds.
const QStringList &photoGroup()
{
    static const QStringList names{"Camera Make", "Camera Model", "Lens Model", "Focal Length", "Aperture",
                                   "Shutter Speed", "ISO", "Width", "Height", "Orientation", "Creator",
                                   "Copyright"};
    return names;
}

// Has no Year: in the general menu that field stands under Date & Time, while the music kind's
// menu lists it directly.
const QStringList &musicGroup()
{
    static const QStringList names{"Title", "Artist", "Album", "Genre", "Track NO", "Disk NO"};
    return names;
}

const QList<TokenFieldMenuItem> &generalMenu()
{
    static const QList<TokenFieldMenuItem> menu{
        TokenFieldMenuItem::field("File Name"),
        TokenFieldMenuItem::field("Parent Folder"),
        TokenFieldMenuItem::field("Sequence"),
        TokenFieldMenuItem::group("Date & Time", dateFieldNames()),
        TokenFieldMenuItem::group("Photo", photoGroup()),
        TokenFieldMenuItem::group("Music", musicGroup()),
        TokenFieldMenuItem::group("Folder & File", {"Grandparent Folder", "Extension"}),
    };
    return menu;
}

// The two presets that the general format shares with the music format.
FormatPreset artistAndTitle()
{
    return {"Artist and title", {F("Artist"), L(" - "), F("Title")}, "Ilse Marrow - Feeling Good", false};
}

FormatPreset trackAndTitle()
{
    return {"Track and title", {F("Track NO"), L(" "), F("Title")}, "03 Feeling Good", false};
}

// Used by both the custom and the image presets, so an edit here changes both lists.
FormatPreset photoSettings()
{
    return {"Photo settings",
            {F("File Name"), L(" "), F("Focal Length"), L(" "), F("Aperture"), L(" "), F("Shutter Speed"), L(" "),
             F("ISO")},
            "DSCF0412 35mm f1.4 1-250s ISO200",
            false};
}

} // namespace

// Feeds the Date & Time group of the general menu and the date kind's menu; a name added here
// appears in both, and in allFieldNames for those kinds.
const QStringList &dateFieldNames()
{
    static const QStringList names{"Year", "Month", "Day", "Hour", "Minute", "Second", "AM/PM"};
    return names;
}

QList<TokenFieldMenuItem> TokenFieldMenuItem::fieldItems(const QStringList &names)
{
    QList<TokenFieldMenuItem> items;
    items.reserve(names.size());
    for (const QString &name : names)
        items.append(field(name));
    return items;
}

namespace RenameActionTypes {

QString title(RenameActionType type)
{
    switch (type) {
    case T::customFormat: return QStringLiteral("Custom Format");
    case T::replace: return QStringLiteral("Find & Replace");
    case T::musicFormat: return QStringLiteral("Music Tags");
    case T::imageFormat: return QStringLiteral("Image Info");
    case T::dateFormat: return QStringLiteral("Date");
    case T::convertCase: return QStringLiteral("Change Case");
    case T::sequence: return QStringLiteral("Sequence Number");
    case T::removeCharacters: return QStringLiteral("Remove Characters");
    case T::addPrefix: return QStringLiteral("Add Prefix");
    case T::addSuffix: return QStringLiteral("Add Suffix");
    case T::setExtension: return QStringLiteral("Set Extension");
    case T::insertCharacters: return QStringLiteral("Insert Characters");
    }
    // Reached only by a value outside the kinds above. As the switch has no default label, a
    // compiler can warn when a new kind lacks a title.
    return {};
}

const QList<RenameActionType> &addActionOrder()
{
    // Holds each of the twelve kinds that title() names exactly once. Nothing checks this, so a
    // kind left out here is simply missing from the list.
    static const QList<RenameActionType> order{
        T::customFormat, T::replace,   T::musicFormat,  T::imageFormat,  T::dateFormat,       T::sequence,
        T::convertCase,  T::addPrefix, T::addSuffix,    T::setExtension, T::removeCharacters, T::insertCharacters,
    };
    return order;
}

bool usesTokenFormat(RenameActionType type)
{
    switch (type) {
    case T::customFormat:
    case T::musicFormat:
    case T::imageFormat:
    case T::dateFormat:
    case T::sequence:
        return true;
    // Add Prefix and Add Suffix land here although fieldMenu gives them fields: their text is
    // joined to a name instead of replacing it. The kinds that return true are the same five that
    // have a non-empty defaultFormat, so the two switches have to change together.
    default:
        return false;
    }
}

const Format &defaultFormat(RenameActionType type)
{
    static const Format custom{F("File Name")};
    // With the tags used in the preset examples this reads "03.Feeling Good - Ilse Marrow - Wild
    // Is the Wind".
    static const Format music{F("Track NO"), L("."), F("Title"), L(" - "), F("Artist"), L(" - "), F("Album")};
    static const Format image{F("File Name"), L(" "), F("Width"), L("x"), F("Height")};
    static const Format date{F("Year"), L("-"), F("Month"), L("-"), F("Day"), L(" "), F("File Name")};
    static const Format sequence{F("Sequence"), L("_"), F("File Name")};
    static const Format none;
    switch (type) {
    case T::customFormat: return custom;
    case T::musicFormat: return music;
    case T::imageFormat: return image;
    case T::dateFormat: return date;
    case T::sequence: return sequence;
    default: return none;
    }
}

const QList<TokenFieldMenuItem> &fieldMenu(RenameActionType type)
{
    static const auto music = TokenFieldMenuItem::fieldItems(
        {"File Name", "Title", "Artist", "Album", "Genre", "Track NO", "Disk NO", "Year"});
    static const auto image = TokenFieldMenuItem::fieldItems(
        {"File Name", "Width", "Height", "Orientation", "Width DPI", "Height DPI", "Camera Make", "Camera Model",
         "Camera Serial", "Lens Model", "Focal Length", "Aperture", "Shutter Speed", "ISO", "Creator", "Copyright",
         "Latitude", "Longitude", "Subseconds Original", "Subseconds Digitized"});
    // File Name first, then the seven date fields: eight entries without groups.
    static const auto date = TokenFieldMenuItem::fieldItems(QStringList{"File Name"} + dateFieldNames());
    static const auto sequence = TokenFieldMenuItem::fieldItems({"File Name", "Sequence"});
    static const QList<TokenFieldMenuItem> none;
    switch (type) {
    case T::customFormat:
    case T::addPrefix:
    case T::addSuffix:
        return generalMenu();
    case T::musicFormat: return music;
    case T::imageFormat: return image;
    case T::dateFormat: return date;
    case T::sequence: return sequence;
    default: return none;
    }
}

// Flattens one level, which is as deep as these menus go. The general menu gives 3 plain fields,
// then 7 date, 12 photo, 6 music and 2 folder names: 30 in all. A group's own title is not among
// them.
QStringList allFieldNames(RenameActionType type)
{
    QStringList names;
    for (const TokenFieldMenuItem &item : fieldMenu(type)) {
        if (item.kind == TokenFieldMenuItem::Kind::field)
            names.append(item.text);
        else
            names.append(item.fieldNames);
    }
    return names;
}

// The example texts are fixed strings, not computed from the formats, so a changed format needs
// its example changed by hand. The last value is true in exactly those presets whose format holds
// date fields: "Camera and lens" has true in the custom list, where it starts with the date, and
// false in the image list, where it starts with the file name.
const QList<FormatPreset> &presets(RenameActionType type)
{
    static const QList<FormatPreset> custom{
        {"Date and time",
         {F("Year"), L("-"), F("Month"), L("-"), F("Day"), L(" "), F("Hour"), L("."), F("Minute"), L("."), F("Second")},
         "2026-11-19 14.32.05",
         true},
        {"Date and name",
         {F("Year"), L("-"), F("Month"), L("-"), F("Day"), L(" "), F("File Name")},
         "2026-11-19 IMG_4101",
         true},
        {"Folder and number", {F("Parent Folder"), L(" "), F("Sequence")}, "Lisbon Trip 001", false},
        {"Camera and lens",
         {F("Year"), L("-"), F("Month"), L("-"), F("Day"), L(" "), F("Camera Model"), L(" "), F("Lens Model")},
         "2026-11-19 X-T5 XF35mmF1.4 R",
         true},
        photoSettings(),
        artistAndTitle(),
        trackAndTitle(),
    };
    static const QList<FormatPreset> music{
        artistAndTitle(),
        trackAndTitle(),
        {"Album and track",
         {F("Album"), L(" "), F("Track NO"), L(" "), F("Title")},
         "Wild Is the Wind 03 Feeling Good",
         false},
    };
    static const QList<FormatPreset> image{
        {"Camera and lens",
         {F("File Name"), L(" "), F("Camera Model"), L(" "), F("Lens Model")},
         "DSCF0412 X-T5 XF35mmF1.4 R",
         false},
        photoSettings(),
        {"Size", {F("File Name"), L(" "), F("Width"), L("x"), F("Height")}, "DSCF0412 6240x4160", false},
    };
    static const QList<FormatPreset> none;
    switch (type) {
    case T::customFormat: return custom;
    case T::musicFormat: return music;
    case T::imageFormat: return image;
    default: return none;
    }
}

} // namespace RenameActionTypes
