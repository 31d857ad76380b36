#include "window/StatusAlert.h"

#include "session/RenamePreviewViewModel.h"
#include "window/style/AlertText.h"

#include <QMessageBox>

StatusAlert::StatusAlert(RenamePreviewViewModel &model, QWidget *window)
    : QObject(window), m_model(model), m_window(window)
{
    connect(&model, &RenamePreviewViewModel::statusMessageChanged, this, &StatusAlert::sync);
    sync();
}

void StatusAlert::sync()
{
    const std::optional<QString> &message = m_model.statusMessage();
    if (!message) {
        if (m_box)
            m_box->close();
        return;
    }
    if (m_box) {
        AlertText::setInformativeText(m_box, *message);
        return;
    }
    if (!m_window || !m_window->isVisible())
        return;
    auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Rename"), QString(), QMessageBox::Ok, m_window);
    AlertText::setText(box, QStringLiteral("Rename"));
    AlertText::setInformativeText(box, *message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_box = box;
    connect(box, &QDialog::finished, this, &StatusAlert::finished);
    box->open();
}

void StatusAlert::finished()
{
    m_box = nullptr;
    if (m_model.statusMessage())
        m_model.setStatusMessage(std::nullopt);
}
