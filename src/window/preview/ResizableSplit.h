#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class ResizableSplitHandle;

// Two widgets side by side (horizontal) or stacked, the second at a chosen size, divided by
// a 1-pixel line that the user drags. The line lies inside a band 9 pixels thick that takes
// the drag and shows the resize cursor, reaching 4 pixels over each neighbour.
//
// At every layout the second child's size is `fit` of the size being dragged, else of the
// chosen size; the first child takes the rest. A drag moves by the pointer's global
// position and writes the chosen size once, when the button is released; resizing the
// split never writes it. The children stay the same widgets when the direction changes.
class ResizableSplit final : public QWidget
{
    Q_OBJECT

public:
    // Maps a proposed size of the second child and the split's length along its axis to
    // the size used.
    using Fit = std::function<double(double proposed, double available)>;

    ResizableSplit(QWidget *first, QWidget *second, QWidget *parent = nullptr);

    void setHorizontal(bool horizontal);
    bool isHorizontal() const { return m_horizontal; }
    // Where the chosen size is read from and written to at the end of a drag.
    void setChosen(std::function<double()> read, std::function<void(double)> write);
    void setFit(Fit fit);
    void setShowsSecond(bool shows);
    bool showsSecond() const { return m_showsSecond; }

    QWidget *first() const { return m_first; }
    QWidget *second() const { return m_second; }
    // The band that takes the drag (hidden while the second child is not shown).
    QWidget *handle() const;
    // The size the second child was last given.
    int secondSize() const { return m_fitted; }
    bool isDragging() const { return m_dragged.has_value(); }

    // Lays the children out again (the chosen size changed elsewhere).
    void relayout();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class ResizableSplitHandle;
    void dragTo(double delta);
    void endDrag();

    QWidget *m_first = nullptr;
    QWidget *m_second = nullptr;
    ResizableSplitHandle *m_handle = nullptr;
    bool m_horizontal = true;
    bool m_showsSecond = true;
    std::function<double()> m_readChosen;
    std::function<void(double)> m_writeChosen;
    Fit m_fit;
    int m_fitted = 0;
    std::optional<double> m_dragged;
    std::optional<double> m_sizeAtDragStart;
};
