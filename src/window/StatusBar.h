#pragma once

#include <QWidget>

class QLabel;
class QToolButton;
class RenamerView;

// The bar under the notices: how many files the list holds and shows, how many are
// selected, a hint when a search also hides numbered files, how many will be renamed,
// Undo Rename while a batch can be undone, and the switch of the preview pane (stored as
// "ShowPreviewPane", shared with the menu bar).
class StatusBar final : public QWidget
{
    Q_OBJECT
public:
    explicit StatusBar(RenamerView &view, QWidget *parent = nullptr);

    QLabel *fileCount() const { return m_fileCount; }
    QLabel *selection() const { return m_selection; }
    QLabel *numberingHint() const { return m_hint; }
    QLabel *changeCount() const { return m_changes; }
    QToolButton *undoButton() const { return m_undo; }
    QToolButton *previewPaneSwitch() const { return m_paneSwitch; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void refreshPaneSwitch();

    RenamerView &m_view;
    QLabel *m_fileCount = nullptr;
    QLabel *m_selection = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_changes = nullptr;
    QToolButton *m_undo = nullptr;
    QToolButton *m_paneSwitch = nullptr;
};
