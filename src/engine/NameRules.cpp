#include "engine/NameRules.h"

#include "platform/FileOperations.h"
#include "platform/PathText.h"
#include "platform/Text.h"

#include <algorithm>

namespace RenameEngine {
namespace {

// White space without line breaks: tab and the space separators.
bool isBlankSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QString sanitizedName(const QString &name)
{
    // Nearly every name is fine as it is: one pass, and the text is shared, not copied.
    if (!name.contains(u'/') && !name.contains(QChar(u'\0')))
        return name;
    QString out = name;
    out.replace(u'/', u':');
    out.remove(QChar(u'\0'));
    return out;
}

std::optional<UnusableName> nameProblem(const QString &proposedName, QStringView currentName)
{
    const QString s = sanitizedName(proposedName);
    // Most names start and end with a visible ASCII character: nothing to trim, no copy.
    auto visibleAscii = [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; };
    QString trimmedCopy;
    QStringView t = s;
    if (s.isEmpty() || !visibleAscii(s.front()) || !visibleAscii(s.back())) {
        trimmedCopy = Text::trimmed(s);
        t = trimmedCopy;
    }
    if (t.isEmpty() || std::all_of(t.begin(), t.end(), [](QChar c) { return c == u'.'; }))
        return UnusableName::blank;
    const bool leadingDot = s.startsWith(u'.');
    if (!leadingDot) {
        // The name has no slash after sanitizing: its stem is all before its last dot.
        const qsizetype dot = s.lastIndexOf(u'.');
        const QStringView stem = dot > 0 ? QStringView(s).left(dot) : QStringView(s);
        if (std::all_of(stem.begin(), stem.end(), isBlankSpace))
            return UnusableName::blank;
    }
    if (leadingDot && !currentName.startsWith(u'.'))
        return UnusableName::hidden;
    // A UTF-16 unit is at most three bytes of UTF-8.
    if (s.size() * 3 > maxNameBytes && Text::utf8Length(s) > maxNameBytes)
        return UnusableName::tooLong;
    return std::nullopt;
}

QString comparisonKey(const QString &path, bool caseSensitive)
{
    const QString standardized = PathText::standardizing(path);
    return caseSensitive ? standardized : Text::lower(standardized);
}

bool volumeIsCaseSensitive(const QString &folder, FileOperations &ops)
{
    return ops.folderIsCaseSensitive(folder);
}

bool volumeIsCaseSensitive(const QString &folder)
{
    return volumeIsCaseSensitive(folder, FileOperations::system());
}

bool isSameItem(const QString &a, const QString &b, FileOperations &ops)
{
    return ops.isSameItem(a, b);
}

bool isSameItem(const QString &a, const QString &b)
{
    return isSameItem(a, b, FileOperations::system());
}

bool isHidden(const QString &path)
{
    return PathText::lastPathComponent(path).startsWith(u'.');
}

QString numberedPath(int number, const QString &extension, const QString &stem, const QString &folder)
{
    QString name = stem + u' ' + QString::number(number);
    if (!extension.isEmpty())
        name += u'.' + extension;
    return PathText::appendingPathComponent(folder, name);
}

} // namespace RenameEngine
