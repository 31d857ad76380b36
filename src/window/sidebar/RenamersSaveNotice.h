#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class RenamePreviewViewModel;

// Under the renamer list while the renamers could not be saved (a full disk, a settings
// folder that cannot be written, another process holding the preferences): what failed and
// why. The controller tries again by itself with the next change, and "Try Again" asks it
// now; while another process holds the preferences the store tries until it lets go, and
// the notice has no button. The notice goes once a save succeeds.
class RenamersSaveNotice final : public QWidget
{
    Q_OBJECT

public:
    explicit RenamersSaveNotice(RenamePreviewViewModel &model, QWidget *parent = nullptr);

    QLabel *detail() const { return m_detail; }
    QPushButton *tryAgainButton() const { return m_tryAgain; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    RenamePreviewViewModel &m_model;
    QLabel *m_detail = nullptr;
    QPushButton *m_tryAgain = nullptr;
};
