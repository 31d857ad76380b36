#pragma once

#include <QAbstractItemModel>
#include <QString>

#include <memory>
#include <vector>

class RenamePreviewViewModel;

// The sidebar's tree over the controller's sidebarItems: top-level renamers and folders,
// each folder holding its renamers, or the one line "No renamers" while it is empty.
//
// The tree follows the library by inserting, moving, removing and updating rows, never by
// a reset: a reset would close an open name field without committing it and forget which
// folders are expanded. Rows keep their identity (a renamer's uuid, a folder's id) across
// changes, so the selection, the expansion and open editors stay with their items.
//
// Folder rows and the placeholder line take no selection; renamers do. Drag and drop is
// the sidebar's own (SidebarTree); the model only offers the drag's data.
class SidebarModel final : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum class Kind { renamer, folder, placeholder };

    enum Role {
        KindRole = Qt::UserRole + 1, // Kind, as int
        IDRole,                      // a renamer's uuid or a folder's id; empty for the placeholder
        CountRole,                   // a folder's number of renamers
        FolderIDRole,                // the folder a row belongs to (its own id for a folder row)
    };

    explicit SidebarModel(RenamePreviewViewModel &controller, QObject *parent = nullptr);
    ~SidebarModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The one column is "Renamers" (screen readers read the hidden header too).
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    // Drops are handled by the view, which knows where the line was drawn.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    static Kind kindOf(const QModelIndex &index);
    static QString idOf(const QModelIndex &index);

    // The row of a renamer, wherever it is; of a folder header.
    QModelIndex renamerIndex(const QString &renamerID) const;
    QModelIndex folderIndex(const QString &folderID) const;

    // Brings the rows up to the controller's sidebar; called on every change of its
    // renamers or layout. Emits aboutToSync first and synced after, around all row
    // signals of one update.
    void sync();

signals:
    void aboutToSync();
    void synced();

private:
    struct Node
    {
        Kind kind = Kind::renamer;
        QString id;
        QString name;
        int count = 0;
        Node *parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
    };
    struct Wanted
    {
        Kind kind;
        QString id;
        QString name;
        int count = 0;
        QList<Wanted> children;
    };

    Node *nodeOf(const QModelIndex &index) const;
    const std::vector<std::unique_ptr<Node>> &childrenOf(const Node *node) const;
    int rowOf(const Node *node) const;
    QModelIndex indexOf(const Node *node) const;
    QList<Wanted> wantedRows() const;
    void syncList(const QModelIndex &parentIndex, Node *parentNode, const QList<Wanted> &wanted);
    std::unique_ptr<Node> makeNode(const Wanted &wanted, Node *parent) const;

    RenamePreviewViewModel &m_controller;
    std::vector<std::unique_ptr<Node>> m_rows;
};
