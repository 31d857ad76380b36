#pragma once

#include "engine/FileSortField.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

class QMenu;
class QWidget;
class RenamePreviewViewModel;
class RenamerView;

// What the file list does with its rows: the click rule, sorting from the header, the
// in-place editing of new names and the row menu with the operations behind it. Each works
// on the view's presentation state and the controller's operations, so the table, the
// menu bar and the preview pane can share them.
namespace FileListActions {

// The click rule (RowSelection::afterClick) applied to the view's selection and anchor.
void selectRowOnClick(RenamerView &view, const QUuid &id, Qt::KeyboardModifiers modifiers);

// A click on a column title: the sorted column flips its order, any other column (or
// either one while the list is in manual order or sorted by a date) sorts ascending.
void sortByColumn(RenamePreviewViewModel &model, FileSortField field);

// The location of every file of the list (visible or not) whose id is in `ids`, in list
// order.
QList<QUrl> fileURLs(const RenamePreviewViewModel &model, const QSet<QUuid> &ids);

// Beyond this many files, opening them asks first.
constexpr qsizetype openWithoutAskingLimit = 20;
// Opens each file with its default application, one request each. More than
// openWithoutAskingLimit files ask first ("Open 57 files?"), in a window-modal alert.
void openFiles(RenamerView &view, const QSet<QUuid> &ids);
// Shows the files selected in the desktop's file manager (the controller's revealer).
void revealFiles(RenamerView &view, const QSet<QUuid> &ids);
// Hands the files to the preview hook of the view's parts.
void previewFiles(RenamerView &view, const QSet<QUuid> &ids);
// Removes the files from the list and takes their ids out of the selection; other
// selected rows stay selected. The ids leave the selection also when the controller
// refuses (a result is shown, files are moving).
void removeFiles(RenamerView &view, const QSet<QUuid> &ids);

// Starts typing the row's new name in place: the row becomes the selection and the
// anchor, and the view's editingNewNameID names it. Nothing while the list is locked
// (a result is shown, a rename or an undo runs): the controller would refuse the name.
void startEditingNewName(RenamerView &view, const QUuid &id);
// The editor's commit. Editing ends; then the text is stored as the file's typed name
// unless the row has no typed name yet and the text is the name the cell showed or the
// text the editor started with (a name the user did not change never becomes typed).
// `initial` is the editor's starting text.
void commitNewName(RenamerView &view, const QUuid &id, const QString &text, const QString &initial);
// The editor's cancel: editing ends, nothing else changes.
void cancelNewName(RenamerView &view, const QUuid &id);

// The row menu for the rows a right-click concerns (the clicked row, or the whole
// selection when the clicked row belongs to it); null for an empty set. The menu deletes
// itself when closed.
QMenu *rowContextMenu(RenamerView &view, const QSet<QUuid> &ids, QWidget *parent = nullptr);

} // namespace FileListActions
