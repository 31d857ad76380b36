#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <optional>

class QMimeData;
class QScrollArea;
class RenamerInspectorView;

// The list of action cards as the place a dragged card is dropped: the one target of the
// drag over the whole list, which finds the drop zone under the pointer, and the list's
// scrolling while a card is dragged. Near the list's top or bottom edge the list scrolls
// on its own, faster the nearer the pointer comes; the wheel scrolls it too. So every
// place of a renamer longer than the column can be reached in one drag.
//
// The zone is found again wherever the list moves under a pointer that stands still, and
// the drop goes to the zone under the pointer when it is released.
class ActionDropArea final : public QObject
{
    Q_OBJECT

public:
    // The strip along the top and bottom edges in which the list scrolls on its own.
    static constexpr int edge = 36;

    ActionDropArea(RenamerInspectorView &inspector, QScrollArea *scroll, QWidget *content);

    // A card of this list is being dragged: the wheel scrolls the list until dragEnded.
    void dragStarted();
    void dragEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The zone under a point of the list's content.
    std::optional<int> zoneAt(QPoint contentPoint) const;
    // Follows the drag to a global point; true when a zone is under it.
    bool follow(QPoint globalPoint, const QMimeData *data, const QObject *source);
    void leave();
    bool takeWheel(QEvent *event);
    void scrollBy(int pixels);
    void autoScroll();
    // How far the list scrolls per step at the pointer: negative up, 0 outside the edges.
    int autoScrollStep() const;

    RenamerInspectorView &m_inspector;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QTimer m_autoScroll;
    bool m_dragging = false;
    bool m_wheelFilterInstalled = false;
    // The drag over the list: where the pointer stands (global), what it carries.
    std::optional<QPoint> m_pointer;
    const QMimeData *m_data = nullptr;
    const QObject *m_source = nullptr;
};
