/*
 * Row operations that keep no state of their own: they read rows from the model, and selection,
 * anchor and edited row from the view, then write back through their setters. Rows are passed as
 * ids and looked up when an operation runs, so an id whose file has left the list finds no row.
 * rowContextMenu ties the other operations together by binding them to a copy of the ids it was
 * opened for.
 */
#include "window/files/FileListActions.h"

#include "session/RenamePreviewViewModel.h"
#include "window/style/AlertText.h"
#include "window/ListLock.h"
#include "window/RenamerView.h"
#include "window/files/RowSelection.h"

#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace FileListActions {

namespace {

// The pointer refers into the caller's list and holds only until that list changes; null when no
// row has the id.
const RenameRow *findRow(const QList<RenameRow> &rows, const QUuid &id)
{
    const auto found = std::find_if(rows.cbegin(), rows.cend(), [&id](const RenameRow &row) { return row.id == id; });
    return found == rows.cend() ? nullptr : &*found;
}

void openEach(const QList<QUrl> &urls)
{
    // Whether the desktop could open a file is not checked: a file that is gone is the
    // desktop's to report.
    for (const QUrl &url : urls)
        QDesktopServices::openUrl(url);
}

QString countedFiles(qsizetype count)
{
    return count == 1 ? QStringLiteral("File") : QString::number(count) + QStringLiteral(" Files");
}

} // namespace

void selectRowOnClick(RenamerView &view, const QUuid &id, Qt::KeyboardModifiers modifiers)
{
    const RowSelection next =
        RowSelection{view.selectedRows(), view.fileSelectionAnchor()}.afterClick(view.model().visibleRows(), id,
                                                                                  modifiers);
    view.setFileSelectionAnchor(next.anchor);
    view.setSelectedRows(next.rows);
}

void sortByColumn(RenamePreviewViewModel &model, FileSortField field)
{
    // The sort field may be unset, and an unset one equals no field, so the click then sorts
    // ascending. With names sorted ascending, a click on the same field gives descending, and a
    // click on the other title gives ascending again.
    bool ascending = true;
    if (model.sortField() == field)
        ascending = !model.sortAscending();
    model.setSort(field, ascending);
}

QList<QUrl> fileURLs(const RenamePreviewViewModel &model, const QSet<QUuid> &ids)
{
    QList<QUrl> urls;
    if (ids.isEmpty())
        return urls;
    // Walking the rows instead of the ids gives list order, since a QSet has none, and drops ids
    // that are no longer in the list.
    for (const RenameRow &row : model.rows()) {
        if (ids.contains(row.id))
            urls.append(row.url);
    }
    return urls;
}

void openFiles(RenamerView &view, const QSet<QUuid> &ids)
{
    const QList<QUrl> urls = fileURLs(view.model(), ids);
    // The files found are counted, not the ids passed in: 20 open at once, 21 bring up the
    // question.
    if (urls.size() <= openWithoutAskingLimit) {
        openEach(urls);
        return;
    }
    // Every file starts an application of its own: a slip of the mouse should not start
    // hundreds.
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Open Files"), QString(), QMessageBox::NoButton,
                                &view);
    AlertText::setText(box, QStringLiteral("Open %1 files?").arg(urls.size()));
    AlertText::setInformativeText(box, QStringLiteral("Each file opens in its default application."));
    QPushButton *open = box->addButton(QStringLiteral("Open"), QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(open);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns before the user answers, so the lambda holds its own copy of the URLs. Cancel
    // and closing the box open nothing.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [open, urls](QAbstractButton *clicked) {
        if (clicked == open)
            openEach(urls);
    });
    box->open();
}

void revealFiles(RenamerView &view, const QSet<QUuid> &ids)
{
    // As URLs: a name in another encoding keeps its bytes on the way to the file manager.
    const QList<QUrl> files = fileURLs(view.model(), ids);
    const std::shared_ptr<FileRevealer> &revealer = view.model().environment().fileRevealer;
    // The revealer may report a failure later, when the model is already gone; the guarded pointer
    // then drops the message.
    QPointer<RenamePreviewViewModel> model(&view.model());
    if (!files.isEmpty() && revealer) {
        revealer->revealFiles(files, [model] {
            if (model)
                model->setStatusMessage(FileRevealer::failureMessage());
        });
    }
}

void previewFiles(RenamerView &view, const QSet<QUuid> &ids)
{
    if (view.parts().previewFiles)
        view.parts().previewFiles(view, fileURLs(view.model(), ids));
}

void removeFiles(RenamerView &view, const QSet<QUuid> &ids)
{
    view.model().removeFiles(ids);
    // The selection is read after the removal, so a change the model's removal makes to it is
    // kept.
    view.setSelectedRows(view.selectedRows() - ids);
}

void startEditingNewName(RenamerView &view, const QUuid &id)
{
    if (isListLocked(view.model()))
        return;
    view.setSelectedRows({id});
    view.setFileSelectionAnchor(id);
    view.setEditingNewNameID(id);
}

void commitNewName(RenamerView &view, const QUuid &id, const QString &text, const QString &initial)
{
    // Editing may have moved on to another row by the time this commit arrives; that row's editing
    // must not be ended here.
    if (view.editingNewNameID() == id)
        view.setEditingNewNameID(std::nullopt);
    // The row as it is now, also when the filter hides it meanwhile.
    const RenameRow *row = findRow(view.model().rows(), id);
    if (!row)
        return;
    // While the new name is pending, the current name counts as the shown one. For a row showing
    // "a.jpg" as its new name, committing "a.jpg" stores nothing and "b.jpg" is stored.
    const QString &shown = row->isNamePending ? row->oldName : row->newName;
    // A row that already has a typed name skips this test, so its text goes to the model even when
    // unchanged.
    if (!row->isManualName && (text == shown || text == initial))
        return;
    view.model().renameRowInline(text, id);
}

void cancelNewName(RenamerView &view, const QUuid &id)
{
    if (view.editingNewNameID() == id)
        view.setEditingNewNameID(std::nullopt);
}

// Entries depend on the rows as they are now, but their actions run later with copied ids. Editing
// needs exactly one id that is still in the list; the reset entry needs at least one typed name
// among the ids.
QMenu *rowContextMenu(RenamerView &view, const QSet<QUuid> &ids, QWidget *parent)
{
    if (ids.isEmpty())
        return nullptr;
    auto *menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<RenamerView> target(&view);
    // Each action runs on the view as long as it exists.
    const auto add = [menu, target](const QString &title, std::function<void(RenamerView &)> action) {
        // The menu is the connection's context, so the actions end with it; the guarded pointer
        // covers the view going first.
        return menu->addAction(title, menu, [target, action] {
            if (target)
                action(*target);
        });
    };

    const QList<RenameRow> &rows = view.model().rows();
    if (ids.size() == 1) {
        const QUuid id = *ids.cbegin();
        if (findRow(rows, id))
            add(QStringLiteral("Edit New Name\u2026"), [id](RenamerView &v) { startEditingNewName(v, id); });
    }
    const bool anyTyped =
        std::any_of(rows.cbegin(), rows.cend(), [&ids](const RenameRow &row) { return row.isManualName && ids.contains(row.id); });
    if (anyTyped)
        add(QStringLiteral("Use Renamer's Name"), [ids](RenamerView &v) { v.model().resetNames(ids); });
    menu->addSeparator();
    // The titles count ids: one gives "Open File", three give "Open 3 Files". The remove entry
    // below follows the same pattern.
    add(ids.size() == 1 ? QStringLiteral("Open File") : QStringLiteral("Open ") + countedFiles(ids.size()),
        [ids](RenamerView &v) { openFiles(v, ids); });
    QAction *preview = add(QStringLiteral("Preview"), [ids](RenamerView &v) { previewFiles(v, ids); });
    // Without a preview hook the entry stays in the menu, greyed out, so the menu keeps its shape.
    preview->setEnabled(bool(view.parts().previewFiles));
    add(QStringLiteral("Reveal in File Manager"), [ids](RenamerView &v) { revealFiles(v, ids); });
    menu->addSeparator();
    add(QStringLiteral("Remove ") + countedFiles(ids.size()), [ids](RenamerView &v) { removeFiles(v, ids); });
    return menu;
}

} // namespace FileListActions
