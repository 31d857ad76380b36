#pragma once

#include <QWidget>

class FittedLabel;
class QHBoxLayout;
class QLabel;
class QToolButton;
class RenamerView;

// The bar under the notices: how many files the list holds and shows, how many are
// selected, a hint when a search also hides numbered files, how many will be renamed,
// Undo Rename while a batch can be undone, and the switch of the preview pane (stored as
// "ShowPreviewPane", shared with the menu bar).
//
// When the bar is too narrow for all of it, the pane switch and the change count keep
// their room first, then the file count and Undo Rename; Undo Rename then shows its symbol
// alone (its title moves into its tooltip), and the texts that are left are cut with an
// ellipsis, whole in their tooltips.
class StatusBar final : public QWidget
{
    Q_OBJECT
public:
    explicit StatusBar(RenamerView &view, QWidget *parent = nullptr);

    QLabel *fileCount() const;
    QLabel *selection() const;
    QLabel *numberingHint() const;
    QLabel *changeCount() const;
    QToolButton *undoButton() const { return m_undo; }
    QToolButton *previewPaneSwitch() const { return m_paneSwitch; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void refreshPaneSwitch();
    // Shares the bar's width out by the order above.
    void fitItems();

    RenamerView &m_view;
    QHBoxLayout *m_layout = nullptr;
    FittedLabel *m_fileCount = nullptr;
    FittedLabel *m_selection = nullptr;
    FittedLabel *m_hint = nullptr;
    FittedLabel *m_changes = nullptr;
    QToolButton *m_undo = nullptr;
    QToolButton *m_paneSwitch = nullptr;
};
