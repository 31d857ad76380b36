/*
 * Turns the state of one file row into the value its new-name cell is drawn from. newNameCell()
 * tests the states from the strongest to the weakest and returns at the first that holds, so a
 * later branch can rely on the earlier ones having failed. The sentences for skipped files come
 * from the helpers above it, which serve the tooltip and the screen reader text alike. Nothing
 * here changes the row, and the path of the file is read only for the undecodable case.
 */
#include "window/common/NewNameCell.h"

#include "platform/NativePath.h"
#include "window/common/JoinedList.h"

QString missingInfoText(const QStringList &labels)
{
    return QStringLiteral("This file has no ") + joinedList(labels, QStringLiteral("or")) + u'.';
}

QString unusableNameReason(RenameEngine::UnusableName problem)
{
    switch (problem) {
    case RenameEngine::UnusableName::blank:
        return QStringLiteral("This name would be blank, so the file will be skipped.");
    case RenameEngine::UnusableName::hidden:
        return QStringLiteral("This name starts with a dot, which would hide the file, so it will be skipped.");
    // Leaves the switch for the return below, which also gives the function a result on each path.
    // A new enumerator without its own case would get the text about length too.
    case RenameEngine::UnusableName::tooLong: break;
    }
    return QStringLiteral("This name is longer than Linux allows (255 bytes), so the file will be skipped.");
}

std::optional<QString> undecodablePathReason(const RenameRow &row)
{
    // Only a row that keeps its name holds a refused name here; the path is read only then.
    if (!row.rejectedName || row.nameProblem || row.isSkippedForMissingInfo || row.isNamePending
        || *row.rejectedName == row.newName || row.willRename())
        return std::nullopt;
    const QByteArray path = NativePath::fromUrl(row.url);
    if (NativePath::isValidUtf8(path))
        return std::nullopt;
    // Without a slash lastIndexOf() gives -1, so the name starts at 0 and is the whole path. For
    // "/a/b.txt" the last slash is at 2 and the name is "b.txt".
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    if (!NativePath::isValidUtf8(name))
        return QStringLiteral("This name is not UTF-8 text, so the file can\u2019t be renamed safely and will be "
                              "skipped.");
    return QStringLiteral("A folder above this file has a name that is not UTF-8 text, so the file can\u2019t be "
                          "renamed safely and will be skipped.");
}

NewNameCell newNameCell(const RenameRow &row, bool editing)
{
    using Tone = NewNameCell::Tone;
    NewNameCell cell;
    if (editing) {
        cell.state = NewNameCell::State::editing;
        // A pending row has no computed name to start from yet, so typing starts from the present
        // one. Editing is tested first so that the editor also opens on pending and skipped rows.
        cell.text = row.isNamePending ? row.oldName : row.newName;
        return cell;
    }
    if (row.isNamePending) {
        cell.state = NewNameCell::State::pending;
        cell.text = QStringLiteral("Calculating\u2026");
        cell.tone = Tone::secondary;
        cell.accessibleText = cell.text;
        return cell;
    }
    if (row.isSkippedForMissingInfo) {
        const QString missing = missingInfoText(row.missingInfo);
        cell.state = NewNameCell::State::skippedForMissingInfo;
        // A refused name that is empty shows as it is: an empty struck-through name.
        cell.text = row.rejectedName ? *row.rejectedName : row.newName;
        cell.tone = Tone::secondary;
        cell.struck = true;
        cell.marker = QStringLiteral("minus.circle");
        cell.markerTone = Tone::secondary;
        cell.toolTip = cell.markerToolTip = missing + QStringLiteral(" It will be skipped.");
        cell.accessibleText = QStringLiteral("Skipped. ") + missing;
        return cell;
    }
    const std::optional<QString> undecodable = undecodablePathReason(row);
    if (row.nameProblem || undecodable) {
        // undecodablePathReason() gives nothing for a row with a nameProblem, so exactly one of
        // the two is set here and the dereference of nameProblem holds.
        const QString reason = undecodable ? *undecodable : unusableNameReason(*row.nameProblem);
        cell.state = NewNameCell::State::unusable;
        // A missing or empty refused name gets a placeholder, because an empty text struck through
        // would leave nothing to see beside the marker.
        cell.text = row.rejectedName && !row.rejectedName->isEmpty() ? *row.rejectedName : QStringLiteral("(blank name)");
        cell.tone = Tone::secondary;
        cell.struck = true;
        cell.marker = QStringLiteral("exclamationmark.triangle.fill");
        cell.markerTone = Tone::orange;
        cell.toolTip = cell.markerToolTip = reason;
        cell.accessibleText = QStringLiteral("Skipped. ") + reason;
        return cell;
    }

    cell.state = NewNameCell::State::name;
    cell.text = row.newName;
    cell.accessibleText = row.newName;
    const bool willRename = row.willRename();
    cell.medium = willRename;
    // This branch does not return: a duplicate can still get a marker below. The tooltip set here
    // belongs to the text, the marker brings its own.
    if (row.isDuplicate) {
        cell.tone = Tone::orange;
        cell.toolTip = QStringLiteral("This name was already taken, so a number was added");
    } else {
        cell.tone = willRename ? Tone::primary : Tone::faint;
    }
    // A typed name takes precedence over the missing-information marker.
    if (row.isManualName) {
        cell.marker = QStringLiteral("pencil");
        cell.markerTone = Tone::accent;
        cell.markerToolTip =
            QStringLiteral("You typed this name. Right-click and choose Use Renamer's Name to switch back.");
        cell.markerAccessibleText = QStringLiteral("Typed by hand");
    } else if (!row.missingInfo.isEmpty()) {
        const QString missing = missingInfoText(row.missingInfo);
        cell.marker = QStringLiteral("questionmark.circle");
        cell.markerTone = Tone::orange;
        cell.markerToolTip = missing + QStringLiteral(" The new name uses a stand-in.");
        cell.markerAccessibleText = missing;
    }
    return cell;
}
