#include "window/files/FilesPane.h"

#include "session/RenamePreviewViewModel.h"
#include "window/ColumnPane.h"
#include "window/style/Colors.h"
#include "window/files/EmptyState.h"
#include "window/files/FileList.h"
#include "window/files/FileTable.h"
#include "window/files/FilesToolbar.h"
#include "window/files/FilterBar.h"
#include "window/style/Hairline.h"
#include "window/ListLock.h"
#include "window/files/LoadOverlay.h"
#include "window/preview/PreviewPaneSplit.h"
#include "window/RenamerView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFrame>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The outline drawn over the pane while files are dragged over it. It lets the mouse
// through to the pane.
class DropHighlight final : public QWidget
{
public:
    explicit DropHighlight(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("dropHighlight"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = Colors::accent(palette());
        // Stroked inside the edge: the 2-pixel line's middle runs 1 pixel in.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        painter.fillPath(shape, Colors::withOpacity(accent, 0.07));
        painter.setPen(QPen(accent, 2));
        painter.drawPath(shape);
    }
};

constexpr int dropHighlightInset = 3;

} // namespace

FilesPane::FilesPane(RenamerView &view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("filesPane"));
    setAcceptDrops(true);
    RenamePreviewViewModel &model = view.model();
    const RenamerViewParts &parts = view.parts();

    m_pages = new QStackedLayout(this);
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_emptyState = new EmptyState(view, this);
    m_pages->addWidget(m_emptyState);

    m_fileList = new FileList(view);
    m_filterBar = new FilterBar(view);
    m_fileList->setFilterBar(m_filterBar);
    m_fileList->setNotices(parts.notices ? parts.notices(view) : nullptr);
    // The list, inside the preview pane's split where there is one, and the status bar
    // under both: with the pane below the list the bar still ends the column.
    QWidget *listArea = placeList(m_fileList);
    QWidget *statusBar = parts.statusBar ? parts.statusBar(view) : nullptr;
    if (statusBar && listArea != m_fileList) {
        m_listPage = new QWidget(this);
        auto *column = new QVBoxLayout(m_listPage);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(listArea, 1);
        // A hairline, as between the list's own parts, parts the pane from the bar.
        QFrame *line = makeHairline(m_listPage);
        column->addWidget(line);
        column->addWidget(statusBar);
    } else {
        m_fileList->setStatusBar(statusBar);
        m_listPage = listArea;
    }
    m_pages->addWidget(m_listPage);

    // The result screen is the third page: while a result is shown it stands in the
    // list's place, so nothing of the list can be seen, clicked or read out under it.
    if (parts.resultView) {
        m_resultView = parts.resultView(view);
        if (m_resultView)
            m_pages->addWidget(m_resultView);
    }

    // Overlays, back to front.
    m_dropHighlight = new DropHighlight(this);
    m_dropHighlight->hide();
    m_loadOverlay = new LoadOverlay([&model] { model.cancelLoading(); }, this);
    m_loadOverlay->hide();
    // Typing into the filter is never cut short by the card: a change of the filter ends a
    // Rename waiting for names, and the card with it.
    m_loadOverlay->letKeepFocus(m_filterBar->field());

    // The toolbar stands in the column's header row, right of the title and counts.
    m_toolbar = new FilesToolbar(view);
    if (ColumnPane *column = view.detailColumn())
        column->setAccessory(m_toolbar);
    else
        m_toolbar->setParent(this);

    // Ctrl+F from anywhere in the window.
    auto *find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        // The empty state has no filter to focus.
        if (!m_listPage->isVisible())
            return;
        m_view.setFilterFocused(true);
        m_filterBar->field()->setFocus(Qt::ShortcutFocusReason);
    });

    connect(&model, &RenamePreviewViewModel::stateChanged, this, &FilesPane::refresh);
    connect(&model, &RenamePreviewViewModel::loadStatusChanged, this, &FilesPane::refreshLoadOverlay);
    connect(&view, &RenamerView::dropTargetedChanged, this, [this] {
        m_dropHighlight->setVisible(m_view.isDropTargeted());
        layOutOverlays();
    });
    refresh();
    refreshLoadOverlay();
}

FilesPane::~FilesPane()
{
    // The list below may still talk to the controller as it goes (an editor that ends);
    // its signals must not reach this pane any more.
    disconnect(&m_view.model(), nullptr, this, nullptr);
    disconnect(&m_view, nullptr, this, nullptr);
    // The toolbar lives in the column's header; it goes with the pane.
    delete m_toolbar.data();
}

FilesToolbar *FilesPane::toolbar() const
{
    return m_toolbar.data();
}

QWidget *FilesPane::placeList(FileList *list)
{
    // The preview pane's place: with RenamerViewParts::previewPane set, the split that
    // shows the preview pane beside or below the list is made here around the list and
    // returned in its stead. The pane shows what this returns whenever the list is shown.
    if (PreviewPaneSplit *split = PreviewPaneSplit::around(m_view, list, this))
        return split;
    return list;
}

void FilesPane::refresh()
{
    const RenamePreviewViewModel &model = m_view.model();
    const bool result = model.lastResult().has_value();
    // The one place that decides which page shows. A shown result keeps the list's layout
    // (without a result screen of its own, the list), also when the list is empty.
    QWidget *page = m_listPage;
    if (result && m_resultView)
        page = m_resultView;
    else if (model.rows().isEmpty() && !result)
        page = m_emptyState;
    if (m_pages->currentWidget() != page) {
        const bool hadFocus = isAncestorOf(QApplication::focusWidget());
        m_pages->setCurrentWidget(page);
        // The page is raised as it comes up; the overlays go back on top of it.
        layOutOverlays();
        // Focus that was on the page going away stays in the pane.
        if (hadFocus && !isAncestorOf(QApplication::focusWidget()))
            page->setFocus(Qt::OtherFocusReason);
    }
    if (ColumnPane *column = m_view.detailColumn())
        column->setSubtitle(FilesToolbar::subtitle(model));
}

void FilesPane::refreshLoadOverlay()
{
    const std::optional<RenamePreviewViewModel::LoadStatus> &status = m_view.model().loadStatus();
    if (status)
        m_loadOverlay->setStatus(*status);
    if (m_loadOverlay->isVisible() != status.has_value()) {
        m_loadOverlay->setVisible(status.has_value());
        layOutOverlays();
    }
}

void FilesPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutOverlays();
}

void FilesPane::layOutOverlays()
{
    m_dropHighlight->setGeometry(rect().adjusted(dropHighlightInset, dropHighlightInset, -dropHighlightInset,
                                                 -dropHighlightInset));
    m_dropHighlight->raise();
    m_loadOverlay->setGeometry(rect());
    m_loadOverlay->raise();
}

QList<QUrl> FilesPane::localFiles(const QList<QUrl> &urls)
{
    QList<QUrl> local;
    for (const QUrl &url : urls) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            local.append(url);
    }
    return local;
}

bool FilesPane::acceptsDrop(const QMimeData *data) const
{
    return data && data->hasUrls() && !isListLocked(m_view.model()) && !localFiles(data->urls()).isEmpty();
}

void FilesPane::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_view.setDropTargeted(true);
}

void FilesPane::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptsDrop(event->mimeData())) {
        event->ignore();
        m_view.setDropTargeted(false);
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FilesPane::dragLeaveEvent(QDragLeaveEvent *event)
{
    QWidget::dragLeaveEvent(event);
    m_view.setDropTargeted(false);
}

void FilesPane::dropEvent(QDropEvent *event)
{
    m_view.setDropTargeted(false);
    // Checked again: a result may have appeared while the drag hovered.
    if (!acceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    m_view.model().addFiles(localFiles(event->mimeData()->urls()));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
