#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QToolButton;

// The header of an action card: the drag handle, the kind's title and the delete button.
// The whole row is where a card is grabbed: a press that moves past the desktop's drag
// distance starts a drag (through `startDrag`), and a right-click opens the menu with
// Move Up and Move Down.
class ActionCardHeader final : public QWidget
{
    Q_OBJECT

public:
    explicit ActionCardHeader(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    QToolButton *deleteButton() const { return m_delete; }
    QLabel *dragHandle() const { return m_handle; }
    // The action's number in its renamer (from 1): a screen reader hears which action the
    // handle and the delete button act on.
    void setActionNumber(qsizetype number);
    // The context menu; the card puts its Move Up and Move Down in it.
    QMenu *contextMenu() const { return m_menu; }
    // Called when a drag of the card begins; none: the header starts no drag.
    void setStartDrag(std::function<void()> startDrag) { m_startDrag = std::move(startDrag); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QLabel *m_handle = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_delete = nullptr;
    QMenu *m_menu = nullptr;
    std::function<void()> m_startDrag;
    std::optional<QPoint> m_pressedAt;
};
