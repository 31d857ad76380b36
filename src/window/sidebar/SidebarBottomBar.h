#pragma once

#include <QWidget>

class QToolButton;
class RenamerView;

// The bar under the renamer list: "+" opens the add menu (New Renamer, New Folder, New
// Renamer from Template…), "−" deletes the selected renamer after the confirmation and is
// enabled only while a renamer is selected, and at the far end the AI button opens the
// AI assist sheet; it is there only while the controller has a language model, and
// appears or goes as that changes while the program runs.
class SidebarBottomBar final : public QWidget
{
    Q_OBJECT

public:
    explicit SidebarBottomBar(RenamerView &view, QWidget *parent = nullptr);

    QToolButton *addButton() const { return m_add; }
    QToolButton *removeButton() const { return m_remove; }
    QToolButton *aiButton() const { return m_ai; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    RenamerView &m_view;
    QToolButton *m_add = nullptr;
    QToolButton *m_remove = nullptr;
    QToolButton *m_ai = nullptr;
};
