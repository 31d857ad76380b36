#include "engine/NameRules.h"

#include "platform/FileOperations.h"
#include "platform/PathText.h"
#include "platform/Text.h"

namespace RenameEngine {
namespace {

// White space without line breaks: tab and the space separators.
bool isBlankSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedOfSpaces(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankSpace(text.at(start)))
        ++start;
    while (end > start && isBlankSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString sanitizedName(const QString &name)
{
    QString out = name;
    out.replace(u'/', u':');
    out.remove(QChar(u'\0'));
    return out;
}

std::optional<UnusableName> nameProblem(const QString &proposedName, const QString &currentName)
{
    const QString s = sanitizedName(proposedName);
    const QString t = Text::trimmed(s);
    if (t.isEmpty() || t.count(u'.') == t.size())
        return UnusableName::blank;
    const bool leadingDot = s.startsWith(u'.');
    if (!leadingDot && trimmedOfSpaces(PathText::deletingPathExtension(s)).isEmpty())
        return UnusableName::blank;
    if (leadingDot && !currentName.startsWith(u'.'))
        return UnusableName::hidden;
    if (Text::utf8Length(s) > maxNameBytes)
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
