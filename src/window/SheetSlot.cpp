/*
 * Keeps one dialog in step with a requested flag; closing by the user or by the owner ends in
 * finished(), which reports only the user's.
 */
#include "window/SheetSlot.h"

#include <QDialog>
#include <QTimer>

SheetSlot::SheetSlot(QObject *parent) : QObject(parent) {}

void SheetSlot::setPresented(bool presented)
{
    if (presented == m_wanted)
        return;
    m_wanted = presented;
    if (!presented) {
        if (m_dialog) {
            m_closing = true;
            m_dialog->close();
            m_closing = false;
        }
        return;
    }
    QDialog *dialog = m_factory ? m_factory() : nullptr;
    if (!dialog) {
        // Both conditions are tested again because the owner may have changed the flag before this
        // turn.
        QTimer::singleShot(0, this, [this] {
            if (m_wanted && !m_dialog) {
                m_wanted = false;
                emit dismissed();
            }
        });
        return;
    }
    m_dialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, &SheetSlot::finished);
    dialog->open();
}

void SheetSlot::finished()
{
    if (QDialog *dialog = m_dialog) {
        m_dialog = nullptr;
        dialog->disconnect(this);
    }
    const bool byUser = !m_closing && m_wanted;
    // Reset before the signal, so an owner answering with setPresented(false) returns at once.
    m_wanted = false;
    if (byUser)
        emit dismissed();
}
