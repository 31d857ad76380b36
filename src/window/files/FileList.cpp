/*
 * The constructor lays out seven items in a fixed order, with zero-height spacings standing in for
 * the three slots, and the setters pass a slot's pointer and index to fill(). Indices are the only
 * link between a slot and its place, so adding or moving an item in the constructor means changing
 * Position too.
 */
#include "window/files/FileList.h"

#include "window/files/FileListHeader.h"
#include "window/files/FileTable.h"
#include "window/style/Hairline.h"
#include "window/RenamerView.h"

#include <QFrame>
#include <QVBoxLayout>

namespace {

// Positions in the stack.
// The filter bar, its divider, the header, its divider, then the table.
enum Position { filterBarPosition = 0, tablePosition = 4 };

} // namespace

FileList::FileList(RenamerView &view, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fileList"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_table = new FileTable(view, this);
    m_header = new FileListHeader(view.model(), *m_table, this);
    m_filterBarDivider = makeHairline(this);
    m_filterBarDivider->hide();

    // Placeholders hold the slots' places until they are filled.
    m_layout->addSpacing(0);
    m_layout->addWidget(m_filterBarDivider);
    m_layout->addWidget(m_header);
    m_layout->addWidget(makeHairline(this));
    m_layout->addWidget(m_table, 1);
    m_layout->addSpacing(0);
    m_layout->addSpacing(0);
}

// Takes one item out and puts one back at the same index, so later positions stay valid: the
// notices remain at 5 and the status bar at 6. A taken layout item belongs to the caller and does
// not own its widget, hence the separate deletes. deleteLater lets a widget that is still handling
// an event finish first.
void FileList::fill(QWidget *&slot, int position, QWidget *widget)
{
    QLayoutItem *old = m_layout->takeAt(position);
    if (slot) {
        slot->hide();
        slot->deleteLater();
    }
    delete old;
    slot = widget;
    if (widget) {
        widget->setParent(this);
        m_layout->insertWidget(position, widget);
        widget->show();
    } else {
        m_layout->insertSpacing(position, 0);
    }
}

void FileList::setFilterBar(QWidget *bar)
{
    fill(m_filterBar, filterBarPosition, bar);
    m_filterBarDivider->setVisible(bar != nullptr);
}

void FileList::setNotices(QWidget *notices)
{
    fill(m_notices, tablePosition + 1, notices);
}

void FileList::setStatusBar(QWidget *bar)
{
    fill(m_statusBar, tablePosition + 2, bar);
}
