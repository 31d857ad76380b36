// New names: the actions of a renamer applied one after the other to a file's name.

#include "model/RenamePlanner.h"

#include "model/FileItem.h"
#include "model/NamingRun.h"
#include "platform/PathText.h"
#include "platform/RegularExpression.h"
#include "platform/Text.h"
#include "platform/TextSearch.h"

#include <algorithm>

namespace RenamePlanner {
namespace {

struct SplitName
{
    QString base;
    QString extension;
};

// A folder is never split; files and packages split at the last dot by the path rules.
SplitName split(const QString &name, bool isFolder)
{
    if (isFolder)
        return {name, QString()};
    if (!name.contains(u'/')) {
        // The path rules for a single component, without their slash clean-up: a dot that
        // is not the first character starts the extension.
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot > 0)
            return {name.left(dot), name.mid(dot + 1)};
        return {name, QString()};
    }
    return {PathText::deletingPathExtension(name), PathText::pathExtension(name)};
}

// An empty base would leave a name that is only an extension (or nothing): a space keeps
// the later checks of the name meaningful.
QString blankSafe(const QString &base)
{
    return base.isEmpty() ? QStringLiteral(" ") : base;
}

QString evaluate(const Format &format, const RenameAction &action, const FileItem &file, const QString &base,
                 qint64 sequenceIndex, QStringList &missing)
{
    QString text;
    for (const FormatToken &token : format) {
        if (token.isLiteral())
            text += token.text;
        else
            text += tokenValue(token.text, action, file, base, sequenceIndex, missing);
    }
    return text;
}

// Which part of the name a find-and-replace or change-case action works on.
enum class Target { base, extension, whole };

Target targetOf(const RenameAction &action)
{
    switch (action.applyToSelection) {
    case 0: return Target::base;
    case 2: return Target::extension;
    default: return Target::whole;
    }
}

// Applies `change` to the chosen part of the name and puts the name together again.
template <typename Change>
QString changeTarget(const RenameAction &action, const QString &name, bool isFolder, Change change)
{
    const SplitName parts = split(name, isFolder);
    const QString base = blankSafe(parts.base);
    switch (targetOf(action)) {
    case Target::base:
        return joinedName(change(base), parts.extension);
    case Target::extension:
        return joinedName(base, change(parts.extension));
    case Target::whole:
        break;
    }
    return change(name);
}

QString regexReplaced(const QString &target, const QString &pattern, const QString &replacementTemplate,
                      bool caseSensitive, NamingRun *run)
{
    // Every name of a list asks for the same pattern: the thread remembers the last one it
    // used and goes to the shared cache only when the pattern changes.
    struct Last
    {
        QString pattern;
        bool caseSensitive = false;
        QString key;
        std::shared_ptr<const RegularExpression> expression;
    };
    thread_local Last last;
    if (!last.expression || last.caseSensitive != caseSensitive || last.pattern != pattern) {
        const QString key = (caseSensitive ? QStringLiteral("c:") : QStringLiteral("i:")) + pattern;
        std::shared_ptr<const RegularExpression> expression = regexCache().find(key);
        if (!expression) {
            expression = makeRegex(pattern, !caseSensitive);
            if (!expression)
                return target; // a pattern that does not compile changes nothing
            regexCache().insert(key, expression);
        }
        last = {pattern, caseSensitive, key, std::move(expression)};
    }
    if (run && run->hasFailed(last.key))
        return target;
    // A match that runs out of time leaves the whole target as it was, and the rest of the
    // run leaves the pattern alone.
    std::optional<QString> replaced = last.expression->replaceAll(target, replacementTemplate);
    if (!replaced) {
        if (run)
            run->markFailed(last.key);
        return target;
    }
    return *std::move(replaced);
}

QString findAndReplace(const RenameAction &action, const QString &name, bool isFolder, NamingRun *run)
{
    const QString find = action.find.value_or(QString());
    const QString replacement = action.replace.value_or(QString());
    return changeTarget(action, name, isFolder, [&](const QString &target) {
        if (find.isEmpty())
            return target;
        if (action.isRegEx)
            return regexReplaced(target, find, replacement, action.caseSensitive, run);
        return TextSearch::replacingOccurrences(target, find, replacement, !action.caseSensitive);
    });
}

QString changeCase(const RenameAction &action, const QString &name, bool isFolder)
{
    return changeTarget(action, name, isFolder, [&](const QString &target) {
        switch (action.caseSelectionType) {
        case 0: return Text::upperCase(target);
        case 1: return Text::lowerCase(target);
        case 3: return Text::capitalized(target);
        default: return Text::sentenceCase(target);
        }
    });
}

QString addAffix(const RenameAction &action, const FileItem &file, const QString &name, qint64 sequenceIndex,
                 QStringList &missing, bool prefix)
{
    const SplitName parts = split(name, file.isFolder());
    const QString base = blankSafe(parts.base);
    const QString text = evaluate(action.affixFormat(), action, file, base, sequenceIndex, missing);
    return joinedName(prefix ? text + base : base + text, parts.extension);
}

// Space characters as the platform's "whitespaces" set: Zs and the tab, not line breaks.
bool isSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedSpaces(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpace(text[start]))
        ++start;
    while (end > start && isSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString applyAction(const RenameAction &action, const FileItem &file, const QString &name, qint64 sequenceIndex,
                    QStringList &missing, NamingRun *run)
{
    const bool isFolder = file.isFolder();
    switch (action.type) {
    case RenameActionType::customFormat:
    case RenameActionType::musicFormat:
    case RenameActionType::imageFormat:
    case RenameActionType::dateFormat:
    case RenameActionType::sequence: {
        if (action.format.isEmpty())
            return name;
        const SplitName parts = split(name, isFolder);
        return joinedName(evaluate(action.format, action, file, parts.base, sequenceIndex, missing), parts.extension);
    }
    case RenameActionType::replace:
        return findAndReplace(action, name, isFolder, run);
    case RenameActionType::convertCase:
        return changeCase(action, name, isFolder);
    case RenameActionType::removeCharacters:
        return insertOrRemoveCharacters(action, name, isFolder, false);
    case RenameActionType::insertCharacters:
        return insertOrRemoveCharacters(action, name, isFolder, true);
    case RenameActionType::addPrefix:
        return addAffix(action, file, name, sequenceIndex, missing, true);
    case RenameActionType::addSuffix:
        return addAffix(action, file, name, sequenceIndex, missing, false);
    case RenameActionType::setExtension:
        return replacingExtension(action.fileExtension.value_or(QString()), name, isFolder);
    }
    return name;
}

} // namespace

NewName proposedName(const FileItem &file, const RenameSequence &renamer, qint64 index,
                     std::optional<qint64> sharedIndex, NamingRun *run)
{
    return applyActions(file, renamer.actions, index, sharedIndex, run);
}

NewName applyActions(const FileItem &file, const QList<RenameAction> &actions, qint64 index,
                     std::optional<qint64> sharedIndex, NamingRun *run)
{
    NewName result{file.currentName, {}};
    for (const RenameAction &action : actions) {
        const qint64 sequenceIndex = action.sequenceSharedByName ? sharedIndex.value_or(index) : index;
        result.name = applyAction(action, file, result.name, sequenceIndex, result.missingInfo, run);
    }
    return result;
}

QString joinedName(const QString &base, const QString &extension)
{
    if (extension.isEmpty())
        return base;
    // One allocation: every proposed name passes here.
    QString name(base.size() + 1 + extension.size(), Qt::Uninitialized);
    QChar *out = std::copy(base.cbegin(), base.cend(), name.data());
    *out++ = u'.';
    std::copy(extension.cbegin(), extension.cend(), out);
    return name;
}

QString insertOrRemoveCharacters(const RenameAction &action, const QString &name, bool isFolder, bool insert)
{
    const SplitName parts = split(name, isFolder);
    const QString base = blankSafe(parts.base);
    const QList<qsizetype> boundaries = Text::graphemeBoundaries(base);
    const qint64 c = boundaries.size() - 1;
    const qint64 position = action.sequenceStartFrom.value_or(0);
    qint64 count = insert ? 0 : action.sequenceIncrementStep.value_or(0);
    if (position < 0 || count < 0)
        return name;
    if (!insert && c < position)
        return name;

    qint64 start = std::min(position, insert ? c + 1 : c);
    if (start > 0)
        --start;
    count = std::min(count, c - start);
    if (action.removeFromEnd)
        start = insert ? c - start : c - start - count;

    const qsizetype from = boundaries[start];
    const qsizetype to = boundaries[start + count];
    const QString newBase = base.left(from) + action.replace.value_or(QString()) + base.mid(to);
    return joinedName(newBase, parts.extension);
}

QString replacingExtension(const QString &extension, const QString &name, bool isFolder)
{
    QString cleaned = trimmedSpaces(extension);
    qsizetype dots = 0;
    while (dots < cleaned.size() && cleaned[dots] == u'.')
        ++dots;
    cleaned.remove(0, dots);
    const QString base = blankSafe(isFolder ? name : PathText::deletingPathExtension(name));
    return joinedName(base, cleaned);
}

std::shared_ptr<const RegularExpression> makeRegex(const QString &pattern, bool caseInsensitive, QString *error)
{
    return RegularExpression::compile(pattern, caseInsensitive, error);
}

RegexCache &regexCache()
{
    static RegexCache cache;
    return cache;
}

} // namespace RenamePlanner
