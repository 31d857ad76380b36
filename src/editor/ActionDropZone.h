#pragma once

#include <QWidget>

class RenamerInspectorView;

// The thin strip above each action card and below the last one, onto which a dragged
// card is dropped. Its index is the place in the list (as it is before the move) where
// the dropped action goes. While a drag is over it, it shows a capsule in the accent
// colour. The list around it follows the drag (ActionDropArea); what it takes and what a
// drop does is the inspector's to decide.
class ActionDropZone final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int height = 10;

    ActionDropZone(RenamerInspectorView &inspector, int index, QWidget *parent = nullptr);

    int index() const { return m_index; }
    // The zone's place changes as actions come and go around it.
    void setIndex(int index);
    bool isHighlighted() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RenamerInspectorView &m_inspector;
    int m_index;
};
