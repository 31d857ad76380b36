/*
 * Shows the controller's renamers as a flat list and passes the user's choices back. A change of
 * renamers or layout refills the rows, then puts the selection and the in-place name field back on
 * them. In the other direction a click, a typed name or the Delete key calls the controller or the
 * view, and the list follows the signals that come back. m_updating marks the changes the list
 * makes itself, so that they are not taken for clicks.
 */
#include "window/RenamerListStandIn.h"

#include "session/RenamePreviewViewModel.h"
#include "window/InlineNameField.h"
#include "window/RenamerView.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int renamerIDRole = Qt::UserRole;

} // namespace

RenamerListStandIn::RenamerListStandIn(RenamerView &view, QWidget *parent) : QListWidget(parent), m_view(view)
{
    setAccessibleName(QStringLiteral("Renamers"));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    RenamePreviewViewModel &model = view.model();
    connect(&model, &RenamePreviewViewModel::renamersChanged, this, &RenamerListStandIn::rebuild);
    connect(&model, &RenamePreviewViewModel::layoutChanged, this, &RenamerListStandIn::rebuild);
    connect(&model, &RenamePreviewViewModel::selectedRenamerChanged, this, &RenamerListStandIn::showSelection);
    connect(&view, &RenamerView::inlineEditChanged, this, &RenamerListStandIn::showInlineEdit);
    connect(this, &QListWidget::itemSelectionChanged, this, &RenamerListStandIn::userSelected);
    rebuild();
}

void RenamerListStandIn::rebuild()
{
    // Clearing and refilling can change the selection, which would otherwise reach userSelected()
    // and replace the controller's choice.
    m_updating = true;
    clear();
    const auto addRenamer = [this](const RenameSequence &renamer) {
        auto *item = new QListWidgetItem(renamer.name, this);
        // Only the height matters here: a font height of 16 gives rows 26 pixels high.
        item->setSizeHint(QSize(0, fontMetrics().height() + 10));
        item->setData(renamerIDRole, renamer.uuid);
    };
    for (const RenamePreviewViewModel::SidebarItem &entry : m_view.model().sidebarItems()) {
        if (entry.kind == RenamePreviewViewModel::SidebarItem::Kind::renamer)
            addRenamer(entry.renamer);
        else
            std::for_each(entry.renamers.cbegin(), entry.renamers.cend(), addRenamer);
    }
    m_updating = false;
    // The new rows carry neither selection nor field, so both are restored from the controller's
    // and the view's state.
    showSelection();
    showInlineEdit();
}

void RenamerListStandIn::showSelection()
{
    m_updating = true;
    const QString selected = m_view.model().selectedRenamerIDText();
    clearSelection();
    for (int i = 0; i < count(); ++i) {
        if (!selected.isEmpty() && item(i)->data(renamerIDRole).toString() == selected) {
            item(i)->setSelected(true);
            setCurrentItem(item(i));
            scrollToItem(item(i));
        }
    }
    m_updating = false;
}

void RenamerListStandIn::showInlineEdit()
{
    const std::optional<RenamerView::InlineEdit> &edit = m_view.inlineEdit();
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem *row = item(i);
        const QString id = row->data(renamerIDRole).toString();
        const bool editing = edit && edit->kind == RenamerView::InlineEdit::Kind::renamer && edit->id == id;
        QWidget *current = itemWidget(row);
        if (editing && !current) {
            QPointer<RenamerView> view(&m_view);
            // Ends the edit only while it still names this renamer: once the edit has moved from A
            // to B, a late call from A's field leaves B's alone.
            const auto finish = [view, id] {
                if (view && view->inlineEdit() == RenamerView::InlineEdit::renamer(id))
                    view->setInlineEdit(std::nullopt);
            };
            auto *field = new InlineNameField(
                row->text(),
                [view, id, finish](const QString &text) {
                    if (view)
                        view->model().renameRenamer(id, text);
                    finish();
                },
                finish);
            setItemWidget(row, field);
        } else if (!editing && current) {
            removeItemWidget(row);
        }
    }
}

void RenamerListStandIn::userSelected()
{
    if (m_updating)
        return;
    const QList<QListWidgetItem *> chosen = selectedItems();
    const std::optional<QString> id =
        chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen.first()->data(renamerIDRole).toString());
    // Applied on a later turn, never inside the list's own selection update.
    QPointer<RenamerView> view(&m_view);
    // The id is captured, not the row, since a rebuild before that turn would delete the row. With
    // the list as context, the call is dropped if the list goes first.
    QTimer::singleShot(0, this, [view, id] {
        if (view)
            view->model().selectRenamer(id);
    });
}

void RenamerListStandIn::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        // Asks about the controller's selection, which a fresh click reaches only a turn later.
        // With none selected the key is still consumed.
        if (const std::optional<QString> &selected = m_view.model().selectedRenamerID())
            m_view.confirmDeleteRenamer(*selected);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}
