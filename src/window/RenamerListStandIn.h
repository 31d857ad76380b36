#pragma once

#include <QListWidget>

class RenamerView;

// Stands in for the renamer sidebar until the real one is built: every renamer in sidebar
// order (folders flattened), the controller's selection shown, a click selecting through
// the controller one loop turn later, Delete asking to delete the selected renamer, and
// the in-place name field while the view's inline edit names a listed renamer.
class RenamerListStandIn final : public QListWidget
{
    Q_OBJECT

public:
    explicit RenamerListStandIn(RenamerView &view, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void showSelection();
    void showInlineEdit();
    void userSelected();

    RenamerView &m_view;
    bool m_updating = false;
};
