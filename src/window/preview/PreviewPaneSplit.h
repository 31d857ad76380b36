#pragma once

#include <QWidget>

#include <memory>

class PreferenceNotifier;
class RenamerView;
class ResizableSplit;

// Puts the preview pane beside the file list when the area is at least 620 wide, else
// below it, with a divider the user drags. The pane is shown while "ShowPreviewPane" is
// set. Its width beside and its height below are stored apart ("PreviewPaneWidth",
// "PreviewPaneHeight"), written at the end of a drag only; every layout clamps them again
// against the space there is, so a size that no longer fits shows smaller but is kept.
//
// Takes the list and the pane as its children; whoever builds the files pane puts the
// split where the list was.
class PreviewPaneSplit final : public QWidget
{
    Q_OBJECT

public:
    PreviewPaneSplit(std::shared_ptr<PreferenceNotifier> preferences, QWidget *content, QWidget *pane,
                     QWidget *parent = nullptr);
    ~PreviewPaneSplit() override;

    // The split around the file list with the pane the view's parts build
    // (RenamerViewParts::previewPane); null, and the list left as it is, without one.
    static PreviewPaneSplit *around(RenamerView &view, QWidget *list, QWidget *parent = nullptr);

    bool isBeside() const { return m_beside; }
    bool isPaneShown() const;
    ResizableSplit *split() const { return m_split; }

signals:
    // The pane moved beside (true) or below (false) the list.
    void besideChanged(bool beside);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(bool beside);

    std::shared_ptr<PreferenceNotifier> m_preferences;
    ResizableSplit *m_split = nullptr;
    bool m_beside = true;
};
