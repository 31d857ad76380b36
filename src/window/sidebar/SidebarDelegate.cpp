/*
 * Draws the sidebar's rows and makes the field for renaming them in place. Renamers are left to
 * the standard painting, while folders and placeholders are painted here. folderLayout is used
 * both for painting a folder and for placing its field, so the field lies over the name it
 * replaces. The field's callbacks send the new name to the model and end the view's inline edit,
 * so the usual route through setModelData is left empty.
 */
#include "window/sidebar/SidebarDelegate.h"

#include "session/RenamePreviewViewModel.h"
#include "window/style/Colors.h"
#include "window/common/InlineNameField.h"
#include "window/RenamerView.h"
#include "window/sidebar/SidebarModel.h"
#include "window/style/TextStyles.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

constexpr int rowPadding = 10;       // above and below the text, together
constexpr int headerHPadding = 4;    // the header's highlight, inside the row
constexpr int headerVPadding = 1;
constexpr int headerRadius = 5;
constexpr int iconSize = 16;
constexpr int gap = 6;

// Gives an empty text for zero and for a row without a count; folderLayout then reserves no room
// for it.
QString countText(const QModelIndex &index)
{
    const int count = index.data(SidebarModel::CountRole).toInt();
    return count > 0 ? QString::number(count) : QString();
}

} // namespace

SidebarDelegate::SidebarDelegate(RenamerView &view, QObject *parent) : QStyledItemDelegate(parent), m_view(view) {}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The base class supplies the width; the height is replaced below.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (SidebarModel::kindOf(index) == SidebarModel::Kind::placeholder) {
        const QFontMetrics caption(TextStyles::font(TextStyle::caption, option.font));
        size.setHeight(caption.height() + rowPadding - 2);
    } else {
        // The text decides unless the symbol needs more: a font height of 17 gives max(27, 24) =
        // 27, one of 12 gives max(22, 24) = 24.
        size.setHeight(std::max(option.fontMetrics.height() + rowPadding, iconSize + 8));
    }
    return size;
}

void SidebarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    switch (SidebarModel::kindOf(index)) {
    case SidebarModel::Kind::renamer: {
        // The option is const, so the elision is set on a copy.
        QStyleOptionViewItem plain = option;
        plain.textElideMode = Qt::ElideRight;
        QStyledItemDelegate::paint(painter, plain, index);
        return;
    }
    case SidebarModel::Kind::folder: paintFolder(painter, option, index); return;
    case SidebarModel::Kind::placeholder: paintPlaceholder(painter, option, index); return;
    }
}

SidebarDelegate::FolderLayout SidebarDelegate::folderLayout(const QStyleOptionViewItem &option,
                                                            const QModelIndex &index) const
{
    // Works inwards from the row's edges, with the name getting what symbol and count leave. A row
    // from x = 0 to 199 has its background at 0 to 195 and the inner part at 4 to 191. The symbol
    // takes 4 to 19, a count 12 wide starts at 179, and the name runs from 26 to 173, 148 wide;
    // without a count it runs to 191.
    FolderLayout layout;
    layout.background = option.rect.adjusted(0, headerVPadding, -headerHPadding, -headerVPadding);
    const QRect inner = layout.background.adjusted(headerHPadding, 0, -headerHPadding, 0);
    layout.icon = QRect(inner.left(), inner.center().y() - iconSize / 2 + 1, iconSize, iconSize);
    const QString count = countText(index);
    int countWidth = 0;
    if (!count.isEmpty()) {
        const QFontMetrics caption(TextStyles::font(TextStyle::caption, option.font));
        countWidth = caption.horizontalAdvance(count);
        layout.count = QRect(inner.right() - countWidth, inner.top(), countWidth, inner.height());
    }
    const int nameLeft = layout.icon.right() + 1 + gap;
    const int nameRight = count.isEmpty() ? inner.right() : layout.count.left() - gap;
    // The + 1 is there because QRect's right edge is the last pixel inside. In a very narrow row
    // the width stops at 0 instead of going negative.
    layout.name = QRect(nameLeft, inner.top(), std::max(0, nameRight - nameLeft + 1), inner.height());
    return layout;
}

void SidebarDelegate::paintFolder(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const FolderLayout layout = folderLayout(option, index);
    const QString folderID = SidebarModel::idOf(index);
    // The view paints its other rows with the same painter, so font, pen and render hint are put
    // back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The highlight marks the folder that a drag would drop into; no selection is drawn for
    // folders here.
    if (m_view.dropTargetFolderID() == folderID) {
        QPainterPath path;
        path.addRoundedRect(QRectF(layout.background), headerRadius, headerRadius);
        painter->fillPath(path, Colors::withOpacity(Colors::accent(option.palette), 0.25));
    }
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    icon.paint(painter, layout.icon, Qt::AlignCenter,
               option.state & QStyle::State_Enabled ? QIcon::Normal : QIcon::Disabled);

    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    // Shortened to the width folderLayout left, so a long name ends in an ellipsis before the
    // count.
    const QString name = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, layout.name.width());
    painter->drawText(layout.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);

    const QString count = countText(index);
    if (!count.isEmpty()) {
        painter->setFont(TextStyles::font(TextStyle::caption, option.font));
        painter->setPen(Colors::secondaryText(option.palette));
        painter->drawText(layout.count, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, count);
    }
    painter->restore();
}

void SidebarDelegate::paintPlaceholder(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // Fills in the row's text and symbol, from which the style works out the text's place. The
    // placeholder so lines up with rows that the style paints itself.
    initStyleOption(&opt, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    painter->save();
    painter->setFont(TextStyles::font(TextStyle::caption, option.font));
    painter->setPen(Colors::secondaryText(option.palette));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
    painter->restore();
}

QWidget *SidebarDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const SidebarModel::Kind kind = SidebarModel::kindOf(index);
    // A placeholder stands for no renamer or folder, so there is nothing to rename.
    if (kind == SidebarModel::Kind::placeholder)
        return nullptr;
    const QString id = SidebarModel::idOf(index);
    // Names the row by kind and ID and not by its index, which could be out of date by the time
    // the callbacks run.
    const RenamerView::InlineEdit edit =
        kind == SidebarModel::Kind::folder ? RenamerView::InlineEdit::folder(id) : RenamerView::InlineEdit::renamer(id);
    // The callbacks may run after the view is gone; the pointer is then null and they do nothing.
    QPointer<RenamerView> view(&m_view);
    const auto finish = [view, edit] {
        // Clears the edit only if it is still this one. Otherwise a field that closes late would
        // end an edit begun on another row.
        if (view && view->inlineEdit() == edit)
            view->setInlineEdit(std::nullopt);
    };
    const auto commit = [view, edit, finish](const QString &text) {
        if (view) {
            if (edit.kind == RenamerView::InlineEdit::Kind::folder)
                view->model().renameFolder(edit.id, text);
            else
                view->model().renameRenamer(edit.id, text);
        }
        // The edit ends after the rename, and finish tests the view again in case the rename led
        // to its end.
        finish();
    };
    // The field gets both callbacks: commit renames and then ends the edit, finish ends it without
    // renaming.
    auto *field = new InlineNameField(index.data().toString(), commit, finish, parent);
    field->setObjectName(QStringLiteral("sidebarNameField"));
    return field;
}

void SidebarDelegate::setEditorData(QWidget *, const QModelIndex &) const
{
    // The field starts with the name it was made with and keeps what the user typed, also
    // while the library changes under it.
}

void SidebarDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // Commits go to the controller from the field's own callback.
}

bool SidebarDelegate::eventFilter(QObject *, QEvent *)
{
    // The base class would treat Tab, Return, Escape and a loss of focus as its own signals to
    // commit or close the editor. Returning false without calling it leaves these events to the
    // field, whose callbacks do that work.
    return false;
}

void SidebarDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    if (SidebarModel::kindOf(index) == SidebarModel::Kind::folder) {
        // Beside the folder symbol, in the name's place.
        const FolderLayout layout = folderLayout(option, index);
        // Reaches 2 px further left than the name, for the field's own frame, and stays 2 px
        // inside the row's height.
        editor->setGeometry(layout.name.adjusted(-2, 2, 0, -2));
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // Runs the field to near the row's right edge, whatever width the style gives the text, so
    // there is room to type a longer name.
    text.setRight(option.rect.right() - headerHPadding);
    editor->setGeometry(text.adjusted(2, 2, 0, -2));
}
