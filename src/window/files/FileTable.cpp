#include "window/files/FileTable.h"

#include "session/RenamePreviewViewModel.h"
#include "window/style/Colors.h"
#include "window/files/FileListActions.h"
#include "window/files/FileRowDelegate.h"
#include "window/files/FileTableModel.h"
#include "window/files/NameColumnGauge.h"
#include "window/BackgroundTasks.h"
#include "window/common/InlineNameField.h"
#include "window/preview/QuickLookSpaceFilter.h"
#include "window/RenamerView.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int spinnerInterval = 80; // ms per step: a turn in about a second

} // namespace

FileTable::FileTable(RenamerView &view, QWidget *parent) : QTableView(parent), m_view(view)
{
    setObjectName(QStringLiteral("fileTable"));
    setAccessibleName(QStringLiteral("Files"));
    m_model = new FileTableModel(view.model(), this);
    setModel(m_model);
    m_delegate = new FileRowDelegate(*this);
    setItemDelegate(m_delegate);

    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    // The view's id set is the selection; the selection model keeps the current row only.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragDropOverwriteMode(false);
    // The table draws its own drop line, across the whole row (see paintEvent).
    setDropIndicatorShown(false);
    setDefaultDropAction(Qt::MoveAction);
    // Space previews the selected files while the table itself has the focus.
    installEventFilter(new QuickLookSpaceFilter([this] { FileListActions::previewFiles(m_view, m_view.selectedRows()); }, this));
    updateRowHeight();

    m_clock.start();
    m_spinnerTimer.setInterval(spinnerInterval);
    connect(&m_spinnerTimer, &QTimer::timeout, this, &FileTable::stepSpinner);

    // The overlay over an empty result of the filter. It stands beside the table, over its
    // viewport, rather than inside it: a table's accessible tree holds its cells alone, and
    // the message and its button must reach a screen reader too.
    m_noMatch = new QWidget(overlayHost());
    m_noMatch->setObjectName(QStringLiteral("noMatchOverlay"));
    auto *overlay = new QVBoxLayout(m_noMatch);
    overlay->setSpacing(8);
    m_noMatchText = new QLabel(m_noMatch);
    m_noMatchText->setTextFormat(Qt::PlainText);
    m_noMatchText->setAlignment(Qt::AlignCenter);
    m_noMatchText->setWordWrap(true);
    Colors::useSecondaryText(m_noMatchText);
    auto *clear = new QPushButton(QStringLiteral("Clear Filters"), m_noMatch);
    connect(clear, &QPushButton::clicked, this, [this] { m_view.model().clearFilters(); });
    overlay->addWidget(m_noMatchText);
    overlay->addWidget(clear, 0, Qt::AlignHCenter);
    m_noMatch->hide();
    m_clearFilters = clear;

    RenamePreviewViewModel &controller = view.model();
    connect(&view, &RenamerView::selectedRowsChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&view, &RenamerView::editingNewNameIDChanged, this, &FileTable::showEditingRow);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&controller, &RenamePreviewViewModel::filtersChanged, this, &FileTable::updateNoMatchOverlay);
    const auto listChanged = [this] {
        updatePendingAnimation();
        updateNoMatchOverlay();
    };
    connect(m_model, &QAbstractItemModel::layoutChanged, this, listChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, listChanged);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &FileTable::updatePendingAnimation);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &FileTable::updatePendingAnimation);
    updateNoMatchOverlay();

    // The names are measured whenever other rows or other names are shown.
    m_gauge = new NameColumnGauge(backgroundTasks(controller), this);
    connect(m_gauge, &NameColumnGauge::changed, this, &FileTable::layoutColumns);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &FileTable::measureNames);
    connect(m_model, &QAbstractItemModel::modelReset, this, &FileTable::measureNames);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &FileTable::measureNames);
    measureNames();
}

FileTable::~FileTable()
{
    // An open editor keeps what was typed, and ends while this table is whole: its
    // callbacks come back here.
    if (auto *field = qobject_cast<InlineNameField *>(newNameEditor()))
        field->commit();
    *m_alive = false;
    // The overlay lives beside the table; it goes with it.
    if (m_noMatch && m_noMatch->parentWidget() != this)
        delete m_noMatch.data();
}

QWidget *FileTable::overlayHost()
{
    return parentWidget() ? parentWidget() : this;
}

QUuid FileTable::rowID(int row) const
{
    return row >= 0 && row < m_model->rowCount() ? m_model->rowAt(row).id : QUuid();
}

bool FileTable::isRowSelected(const QUuid &id) const
{
    return m_view.selectedRows().contains(id);
}

QWidget *FileTable::newNameEditor() const
{
    return m_editorIndex.isValid() ? indexWidget(m_editorIndex) : nullptr;
}

int FileTable::spinnerStep() const
{
    return int((m_clock.elapsed() / spinnerInterval) % 12);
}

// --- layout ---------------------------------------------------------------------------------

void FileTable::updateRowHeight()
{
    verticalHeader()->setDefaultSectionSize(FileRowDelegate::rowHeight(fontMetrics()));
}

void FileTable::setTitleWidths(int name, int newName)
{
    if (m_nameTitleWidth == name && m_newNameTitleWidth == newName)
        return;
    m_nameTitleWidth = name;
    m_newNameTitleWidth = newName;
    layoutColumns();
}

void FileTable::measureNames()
{
    if (m_gauge)
        m_gauge->measure(m_model->rows(), font());
}

void FileTable::layoutColumns()
{
    // The badge column has its fixed width; the two names share the rest, each with the
    // row's inset on its outer side, by the widths of the names. Until they are measured
    // the new names, which the user reads before renaming, get the larger share.
    const int width = viewport()->width();
    const int inset = FileRowDelegate::rowInset;
    const int badge = RenamerView::badgeColumnWidth;
    const int room = std::max(0, width - badge);
    const int name = m_gauge && m_gauge->needs()
                         ? NameColumns::nameWidth(room, *m_gauge->needs(), inset + m_nameTitleWidth,
                                                  m_newNameTitleWidth + inset)
                         : inset + std::max(0, room - 2 * inset) * NameColumns::nameSharePercent / 100;
    setColumnWidth(FileTableModel::NameColumn, name);
    setColumnWidth(FileTableModel::BadgeColumn, badge);
    setColumnWidth(FileTableModel::NewNameColumn, std::max(0, width - name - badge));
    emit columnsLaidOut();
}

QString FileTable::shownText(int row, int column) const
{
    if (row < 0 || row >= m_model->rowCount())
        return {};
    return m_delegate->shownText(visualRect(m_model->index(row, column)), font(), column, m_model->rowAt(row));
}

bool FileTable::viewportEvent(QEvent *event)
{
    // The viewport narrows when the scroll bar appears, without a resize of the table.
    if (event->type() == QEvent::Resize) {
        layoutColumns();
        placeNoMatchOverlay();
        updatePendingAnimation();
    }
    return QTableView::viewportEvent(event);
}

void FileTable::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    layoutColumns();
    placeNoMatchOverlay();
}

void FileTable::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateRowHeight();
        measureNames();
    }
    if (event->type() == QEvent::ParentChange && m_noMatch && m_noMatch->parentWidget() != overlayHost()) {
        m_noMatch->setParent(overlayHost());
        updateNoMatchOverlay();
    }
}

void FileTable::moveEvent(QMoveEvent *event)
{
    QTableView::moveEvent(event);
    placeNoMatchOverlay();
}

void FileTable::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // Where dragged rows would go: a line between two rows, across all columns.
    if (m_dropLineY >= 0) {
        QPainter painter(viewport());
        painter.setPen(QPen(Colors::accent(palette()), 2));
        painter.drawLine(QPoint(FileRowDelegate::rowInset, m_dropLineY),
                         QPoint(viewport()->width() - FileRowDelegate::rowInset, m_dropLineY));
    }
    // The current row, for the keyboard, while the table has the focus.
    if (!hasFocus() || !currentIndex().isValid())
        return;
    const int row = currentIndex().row();
    const QRect rect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isRowSelected(rowID(row));
    const QColor colour = selected ? palette().color(QPalette::HighlightedText) : Colors::accent(palette());
    painter.setPen(QPen(Colors::withOpacity(colour, 0.7), 1.0));
    painter.drawRoundedRect(QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
}

void FileTable::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
}

void FileTable::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

// --- the overlay of an empty filter result -----------------------------------------------------

void FileTable::updateNoMatchOverlay()
{
    const RenamePreviewViewModel &controller = m_view.model();
    const bool shown = m_model->rowCount() == 0 && controller.hasActiveFilter();
    if (shown) {
        const QString &text = controller.filterText();
        m_noMatchText->setText(text.isEmpty() ? QStringLiteral("No files match the current filter")
                                              : QStringLiteral("No files match \u201C") + text + QStringLiteral("\u201D"));
        placeNoMatchOverlay();
        m_noMatch->raise();
    }
    m_noMatch->setVisible(shown);
}

void FileTable::placeNoMatchOverlay()
{
    if (!m_noMatch)
        return;
    QWidget *host = m_noMatch->parentWidget();
    const QRect area(viewport()->mapTo(host, QPoint(0, 0)), viewport()->size());
    const int width = std::max(0, std::min(area.width() - 24, 420));
    // A short text on one line; a long one wraps within the table.
    m_noMatchText->setFixedWidth(std::min(m_noMatchText->fontMetrics().horizontalAdvance(m_noMatchText->text()) + 2, width));
    m_noMatch->adjustSize();
    const QSize size = m_noMatch->size().boundedTo(area.size());
    m_noMatch->setGeometry(QRect(area.x() + (area.width() - size.width()) / 2,
                                 area.y() + (area.height() - size.height()) / 2, size.width(), size.height()));
}

// --- pending names ----------------------------------------------------------------------------

QList<int> FileTable::pendingRowsInSight() const
{
    QList<int> pending;
    const int count = m_model->rowCount();
    if (count == 0 || !isVisible())
        return pending;
    const int first = std::max(0, rowAt(0));
    const int lastInSight = rowAt(viewport()->height() - 1);
    const int last = lastInSight < 0 ? count - 1 : lastInSight;
    for (int row = first; row <= last; ++row) {
        if (m_model->rowAt(row).isNamePending)
            pending.append(row);
    }
    return pending;
}

void FileTable::updatePendingAnimation()
{
    if (pendingRowsInSight().isEmpty())
        m_spinnerTimer.stop();
    else if (!m_spinnerTimer.isActive())
        m_spinnerTimer.start();
}

void FileTable::stepSpinner()
{
    const QList<int> pending = pendingRowsInSight();
    for (int row : pending)
        viewport()->update(visualRect(m_model->index(row, FileTableModel::BadgeColumn)));
    if (pending.isEmpty())
        m_spinnerTimer.stop();
}

// --- the editor ------------------------------------------------------------------------------

void FileTable::showEditingRow()
{
    const std::optional<QUuid> &editing = m_view.editingNewNameID();
    if (m_editorIndex.isValid()) {
        if (editing && rowID(m_editorIndex.row()) == *editing)
            return;
        // Another row is edited now, or none: this editor ends without its commit.
        QWidget *editor = indexWidget(m_editorIndex);
        const bool hadFocus = editor && editor->hasFocus();
        if (auto *field = qobject_cast<InlineNameField *>(editor))
            field->cancel();
        const QPersistentModelIndex closing = std::exchange(m_editorIndex, QPersistentModelIndex());
        closePersistentEditor(closing);
        if (hadFocus)
            setFocus(Qt::OtherFocusReason);
    }
    if (!editing)
        return;
    const int row = m_model->rowOf(*editing);
    if (row < 0) {
        // A row the table does not show has no cell to edit.
        m_view.setEditingNewNameID(std::nullopt);
        return;
    }
    const QModelIndex index = m_model->index(row, FileTableModel::NewNameColumn);
    scrollTo(index);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_editorIndex = index;
    openPersistentEditor(index);
}

// --- mouse ----------------------------------------------------------------------------------

void FileTable::clickRow(int row, Qt::KeyboardModifiers modifiers)
{
    const QUuid id = rowID(row);
    if (id.isNull())
        return;
    FileListActions::selectRowOnClick(m_view, id, modifiers);
}

void FileTable::mousePressEvent(QMouseEvent *event)
{
    m_pressedRow = -1;
    m_deferredClick = false;
    m_dragStarted = false;
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    m_pressedRow = index.row();
    m_pressPosition = event->position().toPoint();
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    // A plain press on one of several selected rows may start dragging them all: the
    // click counts when the button comes up without a drag.
    if (modifiers == Qt::NoModifier && isRowSelected(rowID(index.row())) && m_view.selectedRows().size() > 1) {
        m_deferredClick = true;
        return;
    }
    clickRow(index.row(), event->modifiers());
}

void FileTable::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_pressedRow < 0 || m_dragStarted)
        return;
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    if (!(m_model->flags(m_model->index(m_pressedRow, 0)) & Qt::ItemIsDragEnabled) ||
        !isRowSelected(rowID(m_pressedRow)))
        return;
    m_dragStarted = true;
    startDrag(Qt::MoveAction);
}

void FileTable::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_deferredClick && !m_dragStarted &&
        indexAt(event->position().toPoint()).row() == m_pressedRow)
        clickRow(m_pressedRow, Qt::NoModifier);
    m_deferredClick = false;
    m_pressedRow = -1;
}

void FileTable::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double-click arrives as this event, not as a press: it runs
    // the click rule like the first, and then the double-click's action.
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    m_deferredClick = false;
    m_pressedRow = -1;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    clickRow(index.row(), event->modifiers());
    const QUuid id = rowID(index.row());
    if (index.column() == FileTableModel::NewNameColumn)
        FileListActions::startEditingNewName(m_view, id);
    else
        FileListActions::openFiles(m_view, {id});
}

// --- keys -----------------------------------------------------------------------------------

bool FileTable::event(QEvent *event)
{
    // Delete and F2 belong to the table while it has the focus, even where the window
    // gives the same keys to a command (the menu's Remove Selected acts on no editor).
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_F2)) {
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

bool FileTable::navigate(QKeyEvent *event)
{
    CursorAction action;
    switch (event->key()) {
    case Qt::Key_Up: action = MoveUp; break;
    case Qt::Key_Down: action = MoveDown; break;
    case Qt::Key_Home: action = MoveHome; break;
    case Qt::Key_End: action = MoveEnd; break;
    case Qt::Key_PageUp: action = MovePageUp; break;
    case Qt::Key_PageDown: action = MovePageDown; break;
    default: return false;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    // Home and End go to the first and last row (in a table they would stay in the row).
    const int column = std::max(0, currentIndex().column());
    QModelIndex next;
    if (action == MoveHome || action == MoveEnd)
        next = m_model->index(action == MoveHome ? 0 : m_model->rowCount() - 1, column);
    else
        next = moveCursor(action, modifiers);
    if (!next.isValid())
        return true;
    selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
    scrollTo(next);
    // Ctrl moves the current row alone; otherwise the row is selected as a click there
    // would, Shift extending from the anchor.
    if (modifiers != Qt::ControlModifier)
        clickRow(next.row(), modifiers & Qt::ShiftModifier);
    return true;
}

void FileTable::keyPressEvent(QKeyEvent *event)
{
    // Keys the editor of a new name leaves alone are not the table's: Delete there
    // removes no file.
    if (QWidget *editor = newNameEditor(); editor && editor->hasFocus()) {
        event->ignore();
        return;
    }
    if (navigate(event)) {
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && modifiers == Qt::NoModifier) {
        m_view.removeSelectedFiles();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F2 && modifiers == Qt::NoModifier) {
        if (currentIndex().isValid())
            FileListActions::startEditingNewName(m_view, rowID(currentIndex().row()));
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        QSet<QUuid> all;
        all.reserve(m_model->rowCount());
        for (const RenameRow &row : m_model->rows())
            all.insert(row.id);
        m_view.setSelectedRows(all);
        event->accept();
        return;
    }
    // Typing a name's first letters finds its row; the selection follows.
    const int before = currentIndex().row();
    QTableView::keyPressEvent(event);
    const int after = currentIndex().row();
    if (after >= 0 && after != before && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        clickRow(after, {});
}

// --- the row menu ----------------------------------------------------------------------------

void FileTable::contextMenuEvent(QContextMenuEvent *event)
{
    QModelIndex index;
    QPoint at;
    if (event->reason() == QContextMenuEvent::Mouse) {
        index = indexAt(event->pos());
        at = event->globalPos();
    } else {
        index = currentIndex();
        at = viewport()->mapToGlobal(visualRect(index).center());
    }
    event->accept();
    if (!index.isValid())
        return;
    const QUuid id = rowID(index.row());
    const QSet<QUuid> ids = isRowSelected(id) ? m_view.selectedRows() : QSet<QUuid>{id};
    if (QMenu *menu = FileListActions::rowContextMenu(m_view, ids, this))
        menu->popup(at);
}

// --- dragging rows ---------------------------------------------------------------------------

bool FileTable::acceptsRowDrag(const QMimeData *data) const
{
    return data && data->hasFormat(FileTableModel::rowsMimeType) && !m_view.model().hasActiveFilter();
}

void FileTable::startDrag(Qt::DropActions)
{
    QModelIndexList indexes;
    const QSet<QUuid> &selected = m_view.selectedRows();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (selected.contains(m_model->rowAt(row).id))
            indexes.append(m_model->index(row, 0));
    }
    QMimeData *data = m_model->mimeData(indexes);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // A small label of what moves.
    const QString text = indexes.size() == 1 ? m_model->rowAt(indexes.first().row()).oldName
                                             : QString::number(indexes.size()) + QStringLiteral(" files");
    const QFontMetrics metrics(font());
    const QString shown = metrics.elidedText(text, Qt::ElideMiddle, 240);
    QPixmap label(QSize(metrics.horizontalAdvance(shown) + 16, metrics.height() + 8) * devicePixelRatioF());
    label.setDevicePixelRatio(devicePixelRatioF());
    label.fill(Qt::transparent);
    {
        QPainter painter(&label);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(QPointF(0, 0), QSizeF(label.size()) / devicePixelRatioF());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Colors::withOpacity(Colors::accent(palette()), 0.85));
        painter.drawRoundedRect(box, 6, 6);
        painter.setPen(palette().color(QPalette::HighlightedText));
        painter.drawText(box, Qt::AlignCenter, shown);
    }
    drag->setPixmap(label);
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void FileTable::dragEnterEvent(QDragEnterEvent *event)
{
    // Files dragged in from elsewhere are for the pane around the table.
    if (event->source() != this || !acceptsRowDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    QTableView::dragEnterEvent(event);
}

void FileTable::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() != this || !acceptsRowDrag(event->mimeData())) {
        event->ignore();
        setDropLine(-1);
        return;
    }
    QTableView::dragMoveEvent(event);
    // The rows go above or below the row under the pointer (never onto it), or after the
    // last row when the pointer is under the rows.
    int y = -1;
    if (event->isAccepted()) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (!index.isValid()) {
            const int last = m_model->rowCount() - 1;
            y = last < 0 ? 0 : rowViewportPosition(last) + rowHeight(last);
        } else {
            // The half of the row decides, as it does for the drop (rows take no drops).
            const QRect row = visualRect(index);
            y = event->position().y() < row.center().y() ? row.top() : row.bottom() + 1;
        }
        y = std::clamp(y, 1, std::max(1, viewport()->height() - 1));
    }
    setDropLine(y);
}

void FileTable::dragLeaveEvent(QDragLeaveEvent *event)
{
    QTableView::dragLeaveEvent(event);
    setDropLine(-1);
}

void FileTable::dropEvent(QDropEvent *event)
{
    setDropLine(-1);
    if (event->source() != this || !acceptsRowDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    QTableView::dropEvent(event);
}

void FileTable::setDropLine(int y)
{
    if (y == m_dropLineY)
        return;
    m_dropLineY = y;
    viewport()->update();
}
