#pragma once

#include "UpdateCheckResult.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

// The window that tells the result of an update check: one line for what was found, a
// smaller line below it, a button that opens the new version's page in the browser when
// there is one, and the user's consent to a daily check in the background. Not modal;
// built once and reused for every result.
//
// A check the user asked for shows it at once, while the server is asked (a moving bar
// and Cancel), and the same window then turns into the result.
class UpdateResultDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UpdateResultDialog(QWidget *parent = nullptr);

    // Fills the window with the result and shows it. The checkbox shows `automaticChecks`
    // and is offered only when updates come from a feed.
    void showResult(const UpdateCheckResult &result, bool automaticChecks, bool feedConfigured);

    const UpdateCheckResult &result() const { return m_result; }
    QLabel *messageLabel() const { return m_message; }
    QLabel *detailLabel() const { return m_detail; }
    QCheckBox *automaticChecksBox() const { return m_automatic; }
    QPushButton *openPageButton() const { return m_openPage; }
    QPushButton *closeButton() const { return m_close; }
    QProgressBar *progressBar() const { return m_progress; }

signals:
    void automaticChecksToggled(bool enabled);
    // Cancel while checking.
    void cancelRequested();

private:
    UpdateCheckResult m_result;
    QLabel *m_icon = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_detail = nullptr;
    QProgressBar *m_progress = nullptr;
    QCheckBox *m_automatic = nullptr;
    QPushButton *m_openPage = nullptr;
    QPushButton *m_close = nullptr;
};
