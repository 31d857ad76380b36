#pragma once

#include <QStyledItemDelegate>

class RenamerView;

// Draws the sidebar's rows and gives them their name fields.
//
// A renamer row is its name. A folder header is the folder symbol, the name and, when the
// folder holds renamers, their number in small secondary digits at the right edge; it is
// highlighted while a dragged item hovers over it (the view's dropTargetFolderID). An
// empty folder's only line is "No renamers", small and secondary.
//
// The name field (InlineNameField) is opened by the tree as a persistent editor while the
// view's inlineEdit names the row; it starts with the current name, and its commit goes
// to renameRenamer or renameFolder with the typed text. Commit and cancel both end the
// view's inline edit, which closes the field. Changes of the row's data never touch the
// field's text.
class SidebarDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit SidebarDelegate(RenamerView &view, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    // The name field handles its own keys and focus (Return, Escape, leaving it); the
    // delegate's usual filter would close it on Escape by moving the focus, which commits.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct FolderLayout
    {
        QRect background;
        QRect icon;
        QRect name;
        QRect count;
    };
    FolderLayout folderLayout(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintFolder(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintPlaceholder(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    RenamerView &m_view;
};
