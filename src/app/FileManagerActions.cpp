/*
 * Produces the Nautilus script and the Thunar action and installs them into per-user folders. For
 * Thunar the existing uca.xml is read, merged as text by mergeThunarAction() and, only if the
 * merge changed something, backed up and then written. The merge touches no files, so it can be
 * run on bytes alone. Errors travel as text, with an empty string meaning success, and every step
 * stops at the first one.
 */
#include "FileManagerActions.h"

#include "platform/ChosenFile.h"
#include "platform/WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cerrno>
#include <sys/stat.h>

namespace FileManagerActions {

namespace {

const QString ucaHeader = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n");
const QString ucaFooter = QStringLiteral("</actions>\n");

QString folderFromEnvironment(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // Only an absolute value is taken. Unset, empty or relative ones fall back: XDG_DATA_HOME=data
    // gives .local/share under the home folder.
    return value.startsWith(u'/') ? value : QDir::homePath() + u'/' + fallback;
}

// Thunar's actions of one user fill a few kilobytes.
constexpr qsizetype maxActionsFileSize = 16 * 1024 * 1024;

// Where one element of the document stands, in characters of its text.
struct Span
{
    qsizetype start = -1;
    qsizetype end = -1;
};

// Permission bits as the system takes them.
mode_t modeOf(QFile::Permissions permissions)
{
    // Built bit by bit from the table, so flags outside it, such as Qt's ReadUser, are dropped.
    // ReadOwner and WriteOwner together give 0600.
    mode_t mode = 0;
    const std::pair<QFile::Permission, mode_t> bits[] = {
        {QFile::ReadOwner, S_IRUSR}, {QFile::WriteOwner, S_IWUSR}, {QFile::ExeOwner, S_IXUSR},
        {QFile::ReadGroup, S_IRGRP}, {QFile::WriteGroup, S_IWGRP}, {QFile::ExeGroup, S_IXGRP},
        {QFile::ReadOther, S_IROTH}, {QFile::WriteOther, S_IWOTH}, {QFile::ExeOther, S_IXOTH}};
    for (const auto &[permission, bit] : bits) {
        if (permissions.testFlag(permission))
            mode |= bit;
    }
    return mode;
}

// Returns the writer's reason, which callers test for emptiness: empty means written.
QString writeAll(const QString &path, const QByteArray &content, QFile::Permissions permissions)
{
    return WholeFileWriter::write(path, content, modeOf(permissions)).reason;
}

} // namespace

QByteArray nautilusScript()
{
    return "#!/bin/sh\n"
           "# Rename with Quorvantile: Nautilus runs this in the folder it shows, with the\n"
           "# selected files as arguments (bare names, which may start with a dash).\n"
           "exec quorvantile --service -- \"$@\"\n";
}

// The id comes from the same constant the merge searches for, so a later run finds this element
// again. Changing any text here makes the next install replace the user's installed action.
QByteArray thunarAction()
{
    return QByteArray("<action>\n"
                      "\t<icon>quorvantile</icon>\n"
                      "\t<name>Rename with Quorvantile</name>\n"
                      "\t<submenu></submenu>\n"
                      "\t<unique-id>") +
           thunarUniqueId +
           "</unique-id>\n"
           "\t<command>quorvantile --service -- %F</command>\n"
           "\t<description>Rename the selected files and folders with Quorvantile</description>\n"
           "\t<range>*</range>\n"
           "\t<patterns>*</patterns>\n"
           "\t<directories/>\n"
           "\t<audio-files/>\n"
           "\t<image-files/>\n"
           "\t<other-files/>\n"
           "\t<text-files/>\n"
           "\t<video-files/>\n"
           "</action>";
}

// Works in two passes: the XML reader only finds offsets, then the original text is edited at
// them. Writing the document out again through an XML writer could alter the user's other actions
// and spacing.
Merge mergeThunarAction(const QByteArray &uca)
{
    Merge merge;
    const QString ours = QString::fromUtf8(thunarAction());
    if (uca.trimmed().isEmpty()) {
        merge.content = (ucaHeader + ours + u'\n' + ucaFooter).toUtf8();
        merge.changed = true;
        return merge;
    }
    // Bytes that do not decode are refused, since encoding the text again would write replacement
    // characters over them.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(uca);
    if (decoder.hasError()) {
        merge.error = QStringLiteral("the file is not UTF-8");
        return merge;
    }

    // Finds our action and the end of the root element; the offsets the reader gives are
    // those just after each tag.
    QXmlStreamReader reader(text);
    // The whole root, the second-level action being read, and the first action that carries our
    // id.
    Span root;
    Span action;
    Span found;
    int depth = 0;
    bool inUniqueId = false;
    QString uniqueId;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1) {
                if (reader.name() != QLatin1String("actions")) {
                    merge.error = QStringLiteral("the file does not hold Thunar's actions");
                    return merge;
                }
                // Searches backwards from the tag's end. A raw '<' cannot stand inside a
                // well-formed tag, so the nearest one opens it.
                root.start = text.lastIndexOf(u'<', reader.characterOffset() - 1);
            } else if (depth == 2 && reader.name() == QLatin1String("action")) {
                action.start = text.lastIndexOf(QStringLiteral("<action"), reader.characterOffset() - 1);
                // Cleared for each action, so one without an id cannot inherit that of the action
                // before it.
                uniqueId.clear();
            } else if (depth == 3 && reader.name() == QLatin1String("unique-id")) {
                inUniqueId = true;
            }
            break;
        case QXmlStreamReader::Characters:
            // Appended, as the reader may deliver one element's text in several pieces.
            if (inUniqueId)
                uniqueId += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            // The depth is lowered only at the end of this case, so here it is still that of the
            // element being closed: 3 for unique-id, 2 for action, 1 for the root.
            if (depth == 3)
                inUniqueId = false;
            // The first match wins; the test on found.start keeps a later action with the same id
            // from moving the span.
            if (depth == 2 && reader.name() == QLatin1String("action") && found.start < 0 &&
                uniqueId.trimmed() == QLatin1String(thunarUniqueId)) {
                found = {action.start, reader.characterOffset()};
            }
            if (depth == 1)
                root.end = reader.characterOffset();
            --depth;
            break;
        default:
            break;
        }
    }
    // Checked before any edit, because offsets from a broken document cannot be relied on. The
    // root's end stays -1 if its end tag was never reached.
    if (reader.hasError() || root.end < 0) {
        merge.error = QStringLiteral("the file is not well-formed XML: ") + reader.errorString();
        return merge;
    }

    QString result = text;
    if (found.start >= 0) {
        // When the span already holds exactly our text, this leaves the text as it was.
        result.replace(found.start, found.end - found.start, ours);
    } else {
        // The search runs back from the root's end. A hit before root.start, for instance in a
        // leading comment, does not count; it means the root has no end tag of its own.
        const qsizetype close = text.lastIndexOf(QStringLiteral("</actions"), root.end);
        if (close >= root.start && close >= 0) {
            // Ours goes on a line of its own before the end tag.
            const QString before = close > 0 && text.at(close - 1) != u'\n' ? QStringLiteral("\n") : QString();
            // For <actions></actions> the character before the end tag is '>', so a line break
            // goes in first. After a line that already ends in a break none is added.
            result.insert(close, before + ours + u'\n');
        } else {
            // An empty root written as <actions/>.
            result.replace(root.start, root.end - root.start, QStringLiteral("<actions>\n") + ours + QStringLiteral("\n</actions>"));
        }
    }
    merge.content = result.toUtf8();
    // Compared as bytes with the input, so the installer can skip both the backup and the write.
    merge.changed = merge.content != uca;
    return merge;
}

QString installNautilusScript(const QString &dataFolder)
{
    const QString folder = dataFolder + QStringLiteral("/nautilus/scripts");
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create ") + folder;
    const QString path = folder + u'/' + QLatin1String(nautilusScriptName);
    // These flags make 0755: Nautilus runs the script as a program, so it needs the execute bits.
    return writeAll(path, nautilusScript(),
                    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                        QFile::ReadOther | QFile::ExeOther);
}

// The order matters: the path is checked before it is read, the merge must succeed before anything
// is written, and the backup must be in place before uca.xml is replaced. A failure at any of
// these steps leaves the old uca.xml as it was.
QString installThunarAction(const QString &configFolder)
{
    const QString folder = configFolder + QStringLiteral("/Thunar");
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create ") + folder;
    const QString path = folder + QStringLiteral("/uca.xml");
    // Another user's link at the name is neither read into the backup nor written through.
    if (const WholeFileWriter::Result refused = WholeFileWriter::check(path); refused.refusedLink)
        return path + QStringLiteral(": ") + refused.reason;
    // Read without waiting on a pipe and never without bound; a missing file is a new one.
    const ChosenFile::Contents contents = ChosenFile::read(path, maxActionsFileSize);
    if (contents.failure == ChosenFile::Failure::notRegular)
        return path + QStringLiteral(": not a regular file");
    if (contents.failure == ChosenFile::Failure::tooLarge)
        return path + QStringLiteral(": the file is too large");
    if (contents.failure == ChosenFile::Failure::unreadable && contents.error != ENOENT)
        return path + QStringLiteral(": ") + contents.errorText;
    const QByteArray existing = contents.bytes;
    // Never opened; it only serves to ask for the current permissions.
    const QFile file(path);
    const Merge merge = mergeThunarAction(existing);
    if (!merge.error.isEmpty())
        return path + QStringLiteral(": ") + merge.error;
    if (!merge.changed)
        return {};
    // The backup gets the permissions of the original, so the copy is no more widely readable than
    // the file itself.
    if (!existing.isEmpty()) {
        const QString backup = path + QStringLiteral(".bak");
        if (const QString error = writeAll(backup, existing, file.permissions()); !error.isEmpty())
            return backup + QStringLiteral(": ") + error;
    }
    // A new or empty file gets 0600; one with content keeps its permissions.
    const QFile::Permissions permissions =
        existing.isEmpty() ? QFile::ReadOwner | QFile::WriteOwner : file.permissions();
    if (const QString error = writeAll(path, merge.content, permissions); !error.isEmpty())
        return path + QStringLiteral(": ") + error;
    return {};
}

QString userDataFolder()
{
    return folderFromEnvironment("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString userConfigFolder()
{
    return folderFromEnvironment("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

} // namespace FileManagerActions
