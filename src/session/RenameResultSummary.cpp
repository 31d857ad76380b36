/*
 * Turns a finished summary into the text the user reads: a report built from the failures and a
 * phrase for the place built from the moves. Both methods only read the summary's fields and work
 * on path text, without looking at the disk. They don't depend on each other and can be called in
 * any order.
 */
#include "session/RenameResultSummary.h"

#include "platform/PathText.h"
#include "platform/Text.h"

QString RenameResultSummary::failureReport() const
{
    QStringList lines;
    lines.reserve(failures.size());
    for (const Failure &failure : failures) {
        QString line = failure.folder + u'/' + failure.name;
        if (!failure.originalName.isEmpty())
            line += QStringLiteral(" (should be named \u201C") + failure.originalName + QStringLiteral("\u201D)");
        lines.append(line + QStringLiteral(": ") + failure.reason);
    }
    return lines.join(u'\n');
}

std::optional<QString> RenameResultSummary::locationPhrase() const
{
    // Distinct destination folders, compared in composed form so that one folder written
    // with decomposed accents is not counted twice.
    QStringList folders;
    for (const FileMove &move : operations) {
        const QString folder = Text::nfc(PathText::standardizing(PathText::deletingLastPathComponent(move.to)));
        if (!folders.contains(folder))
            folders.append(folder);
    }
    if (folders.isEmpty())
        return std::nullopt;

    // Only the shortest path can contain all the others. On a tie the first is kept, and since
    // neither of two equally long folders lies below the other, the phrase falls through to the
    // count.
    qsizetype shortestIndex = 0;
    qsizetype shortestLength = Text::graphemeCount(folders.first());
    for (qsizetype i = 1; i < folders.size(); ++i) {
        const qsizetype length = Text::graphemeCount(folders[i]);
        if (length < shortestLength) {
            shortestLength = length;
            shortestIndex = i;
        }
    }
    const QString &shortest = folders[shortestIndex];
    const QString quoted = QStringLiteral("\u201C") + PathText::lastPathComponent(shortest) + QStringLiteral("\u201D");
    if (folders.size() == 1)
        return QStringLiteral("in ") + quoted;

    // "/a/Photos 2024" must not count as a subfolder of "/a/Photos": compare against the
    // path followed by a slash.
    const QString prefix = shortest.endsWith(u'/') ? shortest : shortest + u'/';
    bool allBelow = true;
    for (qsizetype i = 0; i < folders.size() && allBelow; ++i) {
        if (i != shortestIndex && !folders[i].startsWith(prefix))
            allBelow = false;
    }
    // "/a/Photos" with "/a/Photos/Raw" ends here, while "/a/Photos" with "/b/Raw" gives "in 2
    // folders".
    if (allBelow)
        return QStringLiteral("in ") + quoted + QStringLiteral(" and its subfolders");
    return QStringLiteral("in %1 folders").arg(folders.size());
}
