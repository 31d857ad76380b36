#include "editor/ActionCardHeader.h"

#include "window/style/Colors.h"
#include "window/style/SymbolIcons.h"
#include "window/style/TextStyles.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

ActionCardHeader::ActionCardHeader(const QString &title, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("actionCardHeader"));
    setToolTip(QStringLiteral("Drag to reorder, or right-click for Move Up / Move Down"));
    setCursor(Qt::OpenHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_handle = new QLabel(this);
    m_handle->setObjectName(QStringLiteral("dragHandle"));
    const QColor handleColor = Colors::withOpacity(Colors::secondaryText(palette()), 0.6);
    m_handle->setPixmap(SymbolIcons::icon(QStringLiteral("line.3.horizontal"), handleColor).pixmap(16, 16));
    m_handle->setAccessibleName(QStringLiteral("Reorder this action"));
    row->addWidget(m_handle);

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("actionTitle"));
    TextStyles::apply(m_title, TextStyle::headline);
    row->addWidget(m_title);
    row->addStretch(1);

    m_delete = new QToolButton(this);
    m_delete->setObjectName(QStringLiteral("deleteAction"));
    m_delete->setIcon(SymbolIcons::icon(QStringLiteral("trash"), Colors::secondaryText(palette())));
    m_delete->setAutoRaise(true);
    m_delete->setToolTip(QStringLiteral("Remove this action"));
    m_delete->setAccessibleName(QStringLiteral("Remove this action"));
    m_delete->setCursor(Qt::ArrowCursor);
    // Return and Enter press the focused button as Space does, as they do buttons elsewhere
    // on the desktop; a tool button takes only Space.
    m_delete->installEventFilter(this);
    row->addWidget(m_delete);

    m_menu = new QMenu(this);
}

void ActionCardHeader::setTitle(const QString &title)
{
    if (m_title->text() != title)
        m_title->setText(title);
}

void ActionCardHeader::setActionNumber(qsizetype number)
{
    const QString reorder = QStringLiteral("Reorder action %1").arg(number);
    // Each change is announced to assistive technology: only when it is one.
    if (m_handle->accessibleName() != reorder)
        m_handle->setAccessibleName(reorder);
    const QString remove = QStringLiteral("Remove action %1").arg(number);
    if (m_delete->accessibleName() != remove)
        m_delete->setAccessibleName(remove);
}

QString ActionCardHeader::title() const
{
    return m_title->text();
}

bool ActionCardHeader::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_delete || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QWidget::eventFilter(watched, event);
    // Pressed on the key's release, as Space presses it. A held key's repeat that Qt does
    // not mark as one still presses it, at its release; the question that follows holds the
    // key back from then on (HeldKeys), so that its repeats never answer "Delete".
    if (!key->isAutoRepeat()) {
        if (event->type() == QEvent::KeyPress) {
            m_delete->setDown(true);
        } else if (m_delete->isDown()) {
            m_delete->setDown(false);
            m_delete->click();
        }
    }
    return true;
}

void ActionCardHeader::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressedAt = event->position().toPoint();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ActionCardHeader::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if ((event->position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    m_pressedAt.reset();
    // The drag runs its own loop; the card stays alive through it (cards are only ever
    // deleted later), and this header may be moved elsewhere when it returns.
    if (m_startDrag)
        m_startDrag();
}

void ActionCardHeader::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressedAt.reset();
    QWidget::mouseReleaseEvent(event);
}

void ActionCardHeader::contextMenuEvent(QContextMenuEvent *event)
{
    m_menu->popup(event->globalPos());
    event->accept();
}
