#include "window/common/InlineNameField.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

InlineNameField::InlineNameField(const QString &initial, std::function<void(const QString &)> onCommit,
                                 std::function<void()> onCancel, QWidget *parent)
    : QLineEdit(parent), m_initial(initial), m_onCommit(std::move(onCommit)), m_onCancel(std::move(onCancel))
{
    setFrame(false);
    setAccessibleName(QStringLiteral("Name"));
    setPlaceholderText(QStringLiteral("Name"));
}

InlineNameField::~InlineNameField()
{
    stopWatchingClicks();
}

void InlineNameField::commit()
{
    if (m_finished)
        return;
    m_finished = true;
    stopWatchingClicks();
    if (m_onCommit)
        m_onCommit(text());
}

void InlineNameField::cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    stopWatchingClicks();
    if (m_onCancel)
        m_onCancel();
}

bool InlineNameField::event(QEvent *event)
{
    // Return and Escape belong to the field while it edits, not to a default button or a
    // shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void InlineNameField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        commit();
        return;
    case Qt::Key_Escape:
        event->accept();
        cancel();
        return;
    default: break;
    }
    QLineEdit::keyPressEvent(event);
}

void InlineNameField::showEvent(QShowEvent *event)
{
    QLineEdit::showEvent(event);
    if (m_setUpQueued)
        return;
    m_setUpQueued = true;
    // Set up on the next turn of the event loop, once the owner has placed the field.
    QTimer::singleShot(0, this, &InlineNameField::setUp);
}

void InlineNameField::setUp()
{
    if (m_finished)
        return;
    setText(m_initial);
    selectAll();
    setFocus(Qt::OtherFocusReason);
    m_didAppear = true;
    qApp->installEventFilter(this);
    m_watchingClicks = true;
}

void InlineNameField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (!m_didAppear)
        return;
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    commit();
}

bool InlineNameField::eventFilter(QObject *watched, QEvent *event)
{
    // A click anywhere outside the field ends the editing, also on a widget that takes
    // no focus (the empty part of a list, a label).
    if (event->type() == QEvent::MouseButtonPress && m_didAppear && !m_finished && watched->isWidgetType()) {
        auto *target = static_cast<QWidget *>(watched);
        const bool inField = target == this || isAncestorOf(target);
        const bool inPopup = target->window()->windowType() == Qt::Popup;
        if (!inField && !inPopup)
            commit();
    }
    return false;
}

void InlineNameField::stopWatchingClicks()
{
    if (!m_watchingClicks)
        return;
    m_watchingClicks = false;
    qApp->removeEventFilter(this);
}
