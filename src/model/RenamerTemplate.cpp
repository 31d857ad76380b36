/*
 * Holds the built-in catalogue of ready-made renamers and turns a chosen one into a
 * RenameSequence. Small helpers make format tokens and actions, and buildCatalogue combines them
 * into entries that carry a function instead of finished actions, so each renamer gets actions
 * made for it alone. The catalogue is built once, on first use, and then shared; templates()
 * copies entries out of it, and makeRenamer runs an entry's function and adds a new identity. The
 * before and after texts are fixed samples, not computed from the actions, so a changed action
 * needs its sample changed by hand.
 */
#include "model/RenamerTemplate.h"

#include "model/AINaming.h"
#include "platform/Uuid.h"

namespace {

FormatToken field(const QString &name)
{
    return FormatToken::metadata(name);
}

FormatToken text(const QString &literal)
{
    return FormatToken::literal(literal);
}

RenameAction customFormat(const Format &format)
{
    // Fields other than the format stay as makeAction sets them; callers may adjust the returned
    // copy, as the dated and the pair-numbering templates do.
    RenameAction action = RenameAction::makeAction(RenameActionType::customFormat);
    action.format = format;
    return action;
}

// Lower or title case (caseSelectionType 1 or 3) of the base (0), whole name (1) or
// extension (2).
RenameAction changeCase(qint64 caseType, qint64 target)
{
    RenameAction action = RenameAction::makeAction(RenameActionType::convertCase);
    action.caseSelectionType = caseType;
    action.applyToSelection = target;
    return action;
}

RenameAction lowerCaseExtension()
{
    // By the codes above, 1 is lower case and 2 the extension, so "IMG.JPG" becomes "IMG.jpg".
    return changeCase(1, 2);
}

// Finds and replaces in the base of the name.
RenameAction replaceInBase(const QString &find, const QString &replacement, bool isRegEx, bool caseSensitive)
{
    RenameAction action = RenameAction::makeAction(RenameActionType::replace);
    action.find = find;
    action.replace = replacement;
    action.isRegEx = isRegEx;
    action.caseSensitive = caseSensitive;
    // Limited to the base, so "$" in a pattern means the end of the name before the extension; the
    // copy-number pattern of Tidy Downloads relies on that. An empty replacement deletes the
    // match.
    action.applyToSelection = 0;
    return action;
}

Format folderAndNumber()
{
    // Shared by Client Delivery and RAW + JPEG Pairs, whose actions differ only in
    // sequenceSharedByName.
    return {field(QStringLiteral("Parent Folder")), text(QStringLiteral(" ")), field(QStringLiteral("Sequence"))};
}

// Year-Month-Day, then a blank.
Format datePrefix()
{
    // The blank at the end lets callers append the next field directly. The format is returned by
    // value, so each caller extends its own copy.
    return {field(QStringLiteral("Year")), text(QStringLiteral("-")), field(QStringLiteral("Month")),
            text(QStringLiteral("-")), field(QStringLiteral("Day")), text(QStringLiteral(" "))};
}

QList<RenamerTemplate> buildCatalogue()
{
    using Group = RenamerTemplate::Group;
    // The order of the calls below is the order in which templates() offers the entries.
    // Identifiers are not checked for repeats.
    QList<RenamerTemplate> list;
    // Five of the parameters are plain strings, so the compiler can't notice a swap, for instance
    // of `before` and `after`. They are taken by value and moved into the entry.
    const auto add = [&list](QString id, Group group, QString name, QString summary, QString before, QString after,
                             bool needsAI, std::function<QList<RenameAction>()> build) {
        RenamerTemplate t;
        t.name = std::move(name);
        t.buildActions = std::move(build);
        t.id = std::move(id);
        t.group = group;
        t.summary = std::move(summary);
        t.before = std::move(before);
        t.after = std::move(after);
        t.needsAI = needsAI;
        list.append(std::move(t));
    };

    add(QStringLiteral("photos-by-date-taken"), Group::photos, QStringLiteral("Photos by Date Taken"),
        QStringLiteral("The date and time each photo was taken, from the camera."), QStringLiteral("IMG_4101.JPG"),
        QStringLiteral("2026-11-19 14.32.05.jpg"), false, [] {
            // The prefix already ends in a blank, so the time follows at once: "2026-11-19 " and
            // "14.32.05". Colons in place of the dots would give names that Windows does not
            // accept.
            Format format = datePrefix();
            format += {field(QStringLiteral("Hour")), text(QStringLiteral(".")), field(QStringLiteral("Minute")),
                       text(QStringLiteral(".")), field(QStringLiteral("Second"))};
            RenameAction dated = customFormat(format);
            dated.dateFormatType = 4;
            return QList<RenameAction>{dated, lowerCaseExtension()};
        });
    add(QStringLiteral("client-delivery"), Group::photos, QStringLiteral("Client Delivery"),
        QStringLiteral("The folder's name and a number, for sending a set of photos."),
        QStringLiteral("Smith Wedding/DSCF0412.jpg"), QStringLiteral("Smith Wedding 001.jpg"), false,
        [] { return QList<RenameAction>{customFormat(folderAndNumber()), lowerCaseExtension()}; });
    add(QStringLiteral("raw-jpeg-pairs"), Group::photos, QStringLiteral("RAW + JPEG Pairs"),
        QStringLiteral("A RAW file and its JPEG get the same number, so they stay together."),
        QStringLiteral("IMG_0001.CR3 + IMG_0001.JPG"), QStringLiteral("Trip 001.cr3 + Trip 001.jpg"), false, [] {
            RenameAction numbered = customFormat(folderAndNumber());
            // Files with the same base name share one number: IMG_0001.CR3 and IMG_0001.JPG both
            // become 001, where separate counting would split the pair into 001 and 002.
            numbered.sequenceSharedByName = true;
            return QList<RenameAction>{numbered, lowerCaseExtension()};
        });
    add(QStringLiteral("camera-and-lens"), Group::photos, QStringLiteral("Camera and Lens"),
        QStringLiteral("Which camera and lens took each photo, before its name."), QStringLiteral("DSCF0412.jpg"),
        QStringLiteral("X-T5 XF35mmF1.4 R DSCF0412.jpg"), false, [] {
            // The original name comes last and keeps photos from the same camera and lens apart.
            // There is no case action here, so the extension stays as it was.
            return RenamerTemplate::singleFormatActions(
                RenameActionType::imageFormat,
                {field(QStringLiteral("Camera Model")), text(QStringLiteral(" ")), field(QStringLiteral("Lens Model")),
                 text(QStringLiteral(" ")), field(QStringLiteral("File Name"))});
        });
    add(QStringLiteral("track-and-title"), Group::music, QStringLiteral("Track and Title"),
        QStringLiteral("The track number and song title, from the file's tags."), QStringLiteral("track3.mp3"),
        QStringLiteral("03 Feeling Good.mp3"), false, [] {
            // The tokens are joined in list order: "03", the blank, "Feeling Good". A separator
            // has to be a token of its own, as nothing is put between fields here.
            return RenamerTemplate::singleFormatActions(
                RenameActionType::musicFormat,
                {field(QStringLiteral("Track NO")), text(QStringLiteral(" ")), field(QStringLiteral("Title"))});
        });
    add(QStringLiteral("artist-title"), Group::music, QStringLiteral("Artist - Title"),
        QStringLiteral("The artist and song title, from the file's tags."), QStringLiteral("track3.mp3"),
        QStringLiteral("Ilse Marrow - Feeling Good.mp3"), false, [] {
            return RenamerTemplate::singleFormatActions(
                RenameActionType::musicFormat,
                {field(QStringLiteral("Artist")), text(QStringLiteral(" - ")), field(QStringLiteral("Title"))});
        });
    add(QStringLiteral("date-first"), Group::documents, QStringLiteral("Date First"),
        QStringLiteral("The date the file was created, before its name, so files sort by date."),
        QStringLiteral("Invoice.pdf"), QStringLiteral("2026-11-19 Invoice.pdf"), false, [] {
            // The operator appends to the temporary that datePrefix returned, and customFormat
            // copies it within the same expression, so nothing refers to the temporary afterwards.
            return QList<RenameAction>{customFormat(datePrefix() << field(QStringLiteral("File Name")))};
        });
    // The model is a local server on this machine, so "on-device" holds as it stands.
    add(QStringLiteral("describe-with-ai"), Group::documents, QStringLiteral("Describe with AI"),
        QStringLiteral("The date and a name your computer writes from what's in the file, on-device."),
        QStringLiteral("scan_0042.pdf"), QStringLiteral("2026-11-19 Residential Lease Agreement.pdf"), true,
        [] { return QList<RenameAction>{customFormat(datePrefix() << field(AINaming::tokenName()))}; });
    add(QStringLiteral("tidy-downloads"), Group::cleanUp, QStringLiteral("Tidy Downloads"),
        QStringLiteral("Removes copy numbers like (1), turns underscores into spaces, capitalizes words."),
        QStringLiteral("my_file (1).PDF"), QStringLiteral("My File.pdf"), false, [] {
            // The actions run on each other's results: "my_file (1)" loses " (1)", becomes "my
            // file", then "My File", and at last the extension PDF becomes pdf. Underscores are
            // replaced before the title case so that it meets words parted by blanks.
            return QList<RenameAction>{
                replaceInBase(QStringLiteral("\\s*\\(\\d+\\)$"), QString(), true, false),
                replaceInBase(QStringLiteral("_"), QStringLiteral(" "), false, false),
                changeCase(3, 0),
                lowerCaseExtension(),
            };
        });
    add(QStringLiteral("web-safe-names"), Group::cleanUp, QStringLiteral("Web-Safe Names"),
        QStringLiteral("Lowercase letters, numbers and hyphens only, for websites and servers."),
        QStringLiteral("Summer Photo #2.JPG"), QStringLiteral("summer-photo-2.jpg"), false, [] {
            // "Summer Photo #2.JPG" becomes "summer photo #2.jpg", then "summer-photo-2.jpg": the
            // "+" turns the run of blank and "#" into one hyphen. Trimming must come last, since
            // the replacement itself makes hyphens at the ends: "(draft) plan" gives "-draft-plan"
            // and then "draft-plan".
            return QList<RenameAction>{
                changeCase(1, 1),
                replaceInBase(QStringLiteral("[^a-z0-9]+"), QStringLiteral("-"), true, false),
                replaceInBase(QStringLiteral("^-+|-+$"), QString(), true, false),
            };
        });
    // Both the "Screenshot 2026-11-19 at 14.32.05" of other systems and GNOME's
    // "Screenshot from 2026-11-19 14-32-05" (capitalised "From" in some versions).
    add(QStringLiteral("screenshots-by-date"), Group::cleanUp, QStringLiteral("Screenshots by Date"),
        QStringLiteral("Keeps just the date and time of screenshots."),
        QStringLiteral("Screenshot 2026-11-19 at 14.32.05.png"), QStringLiteral("2026-11-19 14.32.05.png"), false,
        [] {
            // "Screenshot 2026-11-19 at 14.32.05" loses its first word and then " at ", leaving
            // "2026-11-19 14.32.05". In the GNOME form the optional group also takes "from ", and
            // the hyphens in the time stay. Matching is case-sensitive, so the brackets list the
            // accepted capitals, and "Screen Shot" with a blank matches too.
            return QList<RenameAction>{
                replaceInBase(QStringLiteral("^Screen ?[Ss]hot ([Ff]rom )?"), QString(), true, true),
                replaceInBase(QStringLiteral(" at "), QStringLiteral(" "), false, true),
            };
        });
    return list;
}

} // namespace

QList<RenamerTemplate::Group> RenamerTemplate::allGroups()
{
    // groupFromTitle searches this list, so a group left out here can't be found by its title.
    return {Group::photos, Group::music, Group::documents, Group::cleanUp};
}

QString RenamerTemplate::groupTitle(Group group)
{
    // Without a default label, compilers can warn when a new group has no title; the return after
    // the switch covers values outside the enumeration.
    switch (group) {
    case Group::photos: return QStringLiteral("Photos");
    case Group::music: return QStringLiteral("Music");
    case Group::documents: return QStringLiteral("Documents");
    case Group::cleanUp: return QStringLiteral("Clean Up");
    }
    return QString();
}

std::optional<RenamerTemplate::Group> RenamerTemplate::groupFromTitle(const QString &title)
{
    // Reverses groupTitle by comparing whole titles, case included: "Clean Up" is found, "clean
    // up" gives nothing.
    for (const Group group : allGroups()) {
        if (groupTitle(group) == title)
            return group;
    }
    return std::nullopt;
}

const QList<RenamerTemplate> &RenamerTemplate::catalogue()
{
    // A local static is initialised once, on the first call, even when threads race for it. The
    // returned reference stays valid until the program's static objects are destroyed.
    static const QList<RenamerTemplate> list = buildCatalogue();
    return list;
}

QList<RenamerTemplate> RenamerTemplate::templates(bool includeAI)
{
    QList<RenamerTemplate> offered;
    for (const RenamerTemplate &t : catalogue()) {
        // Without AI, "describe-with-ai" is left out, the one entry marked needsAI. The others
        // keep their catalogue order.
        if (includeAI || !t.needsAI)
            offered.append(t);
    }
    return offered;
}

QList<RenameAction> RenamerTemplate::singleFormatActions(RenameActionType type, const Format &format)
{
    // Only the format is set, so `type` should be one whose action uses a format; the rest stays
    // as makeAction gives it.
    RenameAction action = RenameAction::makeAction(type);
    action.format = format;
    return {action};
}

RenameSequence RenamerTemplate::makeRenamer(const RenamerTemplate &renamerTemplate)
{
    // Using a template twice gives two renamers with the same name but different identities;
    // making the name unique is left to the caller. An entry without a function gives an empty
    // action list, because calling an empty std::function would throw.
    return {renamerTemplate.name, Uuid::newString(),
            renamerTemplate.buildActions ? renamerTemplate.buildActions() : QList<RenameAction>()};
}
