/*
 * Mirrors one optional message of the model in a message box. The model holds the only copy of the
 * text: its change signal leads to sync(), which opens, updates or closes the box, and closing the
 * box leads to finished(), which clears the message.
 */
#include "window/StatusAlert.h"

#include "platform/AppIdentity.h"
#include "session/RenamePreviewViewModel.h"
#include "window/style/AlertText.h"

#include <QMessageBox>

StatusAlert::StatusAlert(RenamePreviewViewModel &model, QWidget *window, Kind kind)
    : QObject(window), m_model(model), m_window(window), m_kind(kind)
{
    if (kind == Kind::status)
        connect(&model, &RenamePreviewViewModel::statusMessageChanged, this, &StatusAlert::sync);
    else
        connect(&model, &RenamePreviewViewModel::preferencesNoticeChanged, this, &StatusAlert::sync);
    sync();
}

const std::optional<QString> &StatusAlert::message() const
{
    return m_kind == Kind::status ? m_model.statusMessage() : m_model.preferencesNotice();
}

void StatusAlert::clearMessage()
{
    if (m_kind == Kind::status)
        m_model.setStatusMessage(std::nullopt);
    else
        m_model.setPreferencesNotice(std::nullopt);
}

void StatusAlert::sync()
{
    const std::optional<QString> &text = message();
    if (!text) {
        if (m_box)
            m_box->close();
        return;
    }
    // A new text while the box is open replaces the old one in place, so boxes never stack up.
    if (m_box) {
        AlertText::setInformativeText(m_box, *text);
        return;
    }
    if (!m_window || !m_window->isVisible())
        return;
    const QString title = m_kind == Kind::status ? QStringLiteral("Rename") : AppIdentity::displayName();
    auto *box = new QMessageBox(m_kind == Kind::status ? QMessageBox::NoIcon : QMessageBox::Warning, title, QString(),
                                QMessageBox::Ok, m_window);
    AlertText::setText(box, title);
    AlertText::setInformativeText(box, *text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_box = box;
    connect(box, &QDialog::finished, this, &StatusAlert::finished);
    box->open();
}

void StatusAlert::finished()
{
    // Forgotten before the message is cleared, so the sync() that clearing sets off finds neither
    // text nor box and does nothing.
    m_box = nullptr;
    if (message())
        clearMessage();
}
