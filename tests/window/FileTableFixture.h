#pragma once

#include "WindowFixture.h"
#include "engine/RenamePreview.h"
#include "window/files/FileList.h"
#include "window/files/FileListHeader.h"
#include "window/files/FileTable.h"
#include "window/files/FileTableModel.h"

#include <QScrollBar>

// The main window with its file list on a real controller and a real folder of files,
// sorted by name so that the rows stand in a known order.
struct TableFixture : WindowFixture
{
    FileTable *table = nullptr;

    explicit TableFixture(const QStringList &names = {QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                                       QStringLiteral("c.txt"), QStringLiteral("d.txt"),
                                                       QStringLiteral("e.txt")})
    {
        if (!names.isEmpty()) {
            makeFiles(folder(), names);
            list.load(folder());
        }
        model().setSort(FileSortField::name, true);
        list.t.runner->runAll();
        open();
        table = window->findChild<FileTable *>();
        if (!table)
            qWarning("no file table in the window");
    }

    QString folder() const { return list.path(QStringLiteral("files")); }
    FileTableModel &tableModel() { return *table->fileModel(); }
    FileList &fileList() { return *window->findChild<FileList *>(); }

    QUuid id(int row) { return model().visibleRows().at(row).id; }
    QSet<QUuid> ids(std::initializer_list<int> rows)
    {
        QSet<QUuid> result;
        for (int row : rows)
            result.insert(id(row));
        return result;
    }
    // The old names of the selected rows, in visible order.
    QStringList selectedNames()
    {
        QStringList names;
        for (const RenameRow &row : model().visibleRows()) {
            if (view().selectedRows().contains(row.id))
                names.append(row.oldName);
        }
        return names;
    }
    QPoint cell(int row, int column = FileTableModel::NameColumn)
    {
        return table->visualRect(tableModel().index(row, column)).center();
    }
    void click(int row, Qt::KeyboardModifiers modifiers = {}, int column = FileTableModel::NameColumn)
    {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, cell(row, column));
    }
    // A real double-click: Qt delivers press, release, double-click, release.
    void doubleClick(int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, cell(row, column));
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, modifiers, cell(row, column));
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(table, Qt::Key(key), modifiers);
    }
    // Shows these rows with their names still being computed, as the later ranges of a
    // preview show, while the names of an edit wait in the runner (settle() brings them).
    void showNamesPending(const QList<int> &rows)
    {
        model().addAction(RenameActionType::addSuffix);
        QList<RenameRow> shown = model().rows();
        for (int row : rows) {
            for (const FileItem &item : model().session().items) {
                if (item.id == shown.at(row).id)
                    shown[row] = RenamePreview::pendingRows(std::span<const FileItem>(&item, 1)).first();
            }
        }
        ControllerTestAccess::setRows(model(), shown);
        QApplication::processEvents();
    }
    // Runs every scan and name computation the controller has queued, and the timers
    // that are due.
    void settle()
    {
        list.t.runner->runAll();
        QApplication::processEvents();
    }
};
