#pragma once

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class EmptyState;
class FileList;
class FilesToolbar;
class FilterBar;
class LoadOverlay;
class QMimeData;
class QStackedLayout;
class RenamerView;

// The files column's content, one page at a time: the file list with its filter bar,
// notices and status bar; the empty state while the list is empty and no result is
// shown; the result screen while a rename's result is shown. Which page shows is decided
// here alone, on every change of the controller. Over the page lie the drop highlight
// while files are dragged over, and the load overlay while files are scanned or names
// computed. Its toolbar goes into the column's header row, its counts into the column's
// subtitle.
//
// Files dragged in from other applications are added when they are local files and the
// list is not locked; other addresses are left out, and a drag with none left is refused.
class FilesPane final : public QWidget
{
    Q_OBJECT

public:
    explicit FilesPane(RenamerView &view, QWidget *parent = nullptr);
    ~FilesPane() override;

    EmptyState *emptyState() const { return m_emptyState; }
    FileList *fileList() const { return m_fileList; }
    FilterBar *filterBar() const { return m_filterBar; }
    FilesToolbar *toolbar() const;
    LoadOverlay *loadOverlay() const { return m_loadOverlay; }
    QWidget *dropHighlight() const { return m_dropHighlight; }
    // The result screen of RenamerViewParts::resultView; null without one.
    QWidget *resultView() const { return m_resultView; }

    // The local files among dragged addresses.
    static QList<QUrl> localFiles(const QList<QUrl> &urls);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QWidget *placeList(FileList *list);
    void refresh();
    void refreshLoadOverlay();
    void layOutOverlays();
    bool acceptsDrop(const QMimeData *data) const;

    RenamerView &m_view;
    QStackedLayout *m_pages = nullptr;
    EmptyState *m_emptyState = nullptr;
    QWidget *m_listPage = nullptr;
    FileList *m_fileList = nullptr;
    FilterBar *m_filterBar = nullptr;
    QPointer<FilesToolbar> m_toolbar;
    QWidget *m_resultView = nullptr;
    LoadOverlay *m_loadOverlay = nullptr;
    QWidget *m_dropHighlight = nullptr;
};
