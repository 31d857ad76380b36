/*
 * Builds the row of symbol buttons under the tree and ties them to the view and its model. Adding
 * goes through a menu, while the other two buttons call the view, which handles the confirmation
 * and the AI sheet. refresh reads the selection and the AI availability from the model, at the
 * start and on the signal for either, so the bar keeps no copy of them.
 */
#include "window/sidebar/SidebarBottomBar.h"

#include "session/RenamePreviewViewModel.h"
#include "window/RenamerView.h"
#include "window/sidebar/SidebarMenus.h"
#include "window/style/SymbolIcons.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace {

// Each symbol sits in a frame 24 wide and 20 high.
QToolButton *symbolButton(const QString &symbol, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(SymbolIcons::icon(symbol));
    button->setIconSize(QSize(16, 16));
    // The frame plus 4 px each way for the button's own edge: 28 by 24.
    button->setFixedSize(QSize(24, 20) + QSize(4, 4));
    button->setAutoRaise(true);
    button->setToolTip(help);
    // A button with a symbol alone has no text to read out, so the tool tip serves as its name as
    // well.
    button->setAccessibleName(help);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

} // namespace

SidebarBottomBar::SidebarBottomBar(RenamerView &view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("sidebarBottomBar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *layout = new QHBoxLayout(this);
    // One pixel more at the top for the divider.
    layout->setContentsMargins(8, 5, 8, 4);
    layout->setSpacing(2);

    m_add = symbolButton(QStringLiteral("plus"), QStringLiteral("Add renamer or folder"), this);
    // A press opens the menu at once, so no click handler is needed.
    m_add->setPopupMode(QToolButton::InstantPopup);
    // The menu shows no arrow beside the symbol.
    m_add->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    m_add->setMenu(SidebarMenus::addMenu(view, m_add));

    m_remove = symbolButton(QStringLiteral("minus"), QStringLiteral("Remove selected renamer"), this);
    connect(m_remove, &QToolButton::clicked, this, [this] {
        // The selection is read at the click, not when the bar is built. The test covers the case
        // of none, for which there is no ID to pass on.
        if (const std::optional<QString> &selected = m_view.model().selectedRenamerID())
            m_view.confirmDeleteRenamer(*selected);
    });

    m_ai = symbolButton(QStringLiteral("sparkles"), QStringLiteral("Create a renamer with AI"), this);
    connect(m_ai, &QToolButton::clicked, this, [this] { m_view.setShowAIAssist(true); });

    layout->addWidget(m_add);
    layout->addWidget(m_remove);
    // Pushes the AI button to the far end; the first two stay where they are when it comes or
    // goes.
    layout->addStretch(1);
    layout->addWidget(m_ai);

    RenamePreviewViewModel &model = view.model();
    connect(&model, &RenamePreviewViewModel::selectedRenamerChanged, this, &SidebarBottomBar::refresh);
    connect(&model, &RenamePreviewViewModel::isAIAvailableChanged, this, &SidebarBottomBar::refresh);
    refresh();
}

void SidebarBottomBar::refresh()
{
    m_remove->setEnabled(m_view.model().selectedRenamerID().has_value());
    m_ai->setVisible(m_view.model().isAIAvailable());
}

void SidebarBottomBar::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // The divider along the top edge.
    QPainter painter(this);
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.15f);
    painter.setPen(line);
    // Drawn in row 0, within the top margin, and so clear of the buttons.
    painter.drawLine(0, 0, width(), 0);
}
