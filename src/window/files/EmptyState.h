#pragma once

#include <QWidget>

class QPushButton;
class RenamerView;

// What the files pane shows while the list is empty: a picture, "Add files, or drop them
// here" and an "Add Files…" button that opens the view's Add Files panel.
class EmptyState final : public QWidget
{
    Q_OBJECT

public:
    explicit EmptyState(RenamerView &view, QWidget *parent = nullptr);

    QPushButton *addButton() const { return m_add; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_add = nullptr;
};
