#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

class QWidget;
class RenamePreviewViewModel;

// The alert "Rename" that shows the controller's status message: open (window-modal, one
// "OK" button) while a message is set, its text following the message. However it is
// closed (OK, Escape, the close box) the message is set back to none; a message cleared
// elsewhere closes it; a later message opens it again.
class StatusAlert final : public QObject
{
    Q_OBJECT

public:
    StatusAlert(RenamePreviewViewModel &model, QWidget *window);

    // The open alert, or null.
    QMessageBox *box() const { return m_box; }
    // Opens, updates or closes the alert to match the message. A message set while the
    // window is hidden waits until the window calls this when it is shown.
    void sync();

private:
    void finished();

    RenamePreviewViewModel &m_model;
    QPointer<QWidget> m_window;
    QPointer<QMessageBox> m_box;
};
