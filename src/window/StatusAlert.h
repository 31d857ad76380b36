#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

class QWidget;
class RenamePreviewViewModel;

// An alert that shows one of the controller's messages: open (window-modal, one "OK"
// button) while the message is set, its text following the message. However it is closed
// (OK, Escape, the close box) the message is set back to none; a message cleared elsewhere
// closes it; a later message opens it again.
//
// - Kind::status: the status message, in the alert titled "Rename".
// - Kind::preferences: what became of a preferences file that could not be read, in an
//   alert titled as the application (it is about the application's own file, not a rename).
class StatusAlert final : public QObject
{
    Q_OBJECT

public:
    enum class Kind { status, preferences };

    StatusAlert(RenamePreviewViewModel &model, QWidget *window, Kind kind = Kind::status);

    // The open alert, or null.
    QMessageBox *box() const { return m_box; }
    // Opens, updates or closes the alert to match the message. A message set while the
    // window is hidden waits until the window calls this when it is shown.
    void sync();

private:
    const std::optional<QString> &message() const;
    void clearMessage();
    void finished();

    RenamePreviewViewModel &m_model;
    QPointer<QWidget> m_window;
    Kind m_kind;
    QPointer<QMessageBox> m_box;
};
