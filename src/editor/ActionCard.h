#pragma once

#include "session/RenamePreviewViewModel.h"

#include <QUuid>
#include <QWidget>

#include <functional>

class ActionCardHeader;
class ActionEditor;
class QAction;

// The card of one action of a renamer: a header (drag handle, title, delete button) over
// a divider and the editor of the action's kind. The card edits the action through the
// controller's two-way binding and owns no data; deleting and moving are handed to its
// owner, which knows where the card stands.
class ActionCard final : public QWidget
{
    Q_OBJECT

public:
    using Binding = RenamePreviewViewModel::ActionBinding;

    // What the owner does for the card. Each is called from inside the card's own event
    // handling, so the owner must not delete the card there.
    struct Handlers
    {
        std::function<void()> remove;
        std::function<void()> moveUp;
        std::function<void()> moveDown;
        std::function<void()> startDrag;
    };

    // The card of the action `actionID` of the renamer `renamerID`. The editor is chosen
    // by the kind the binding reads; `aiAvailable` tells whether "AI Name" is offered.
    ActionCard(const QString &renamerID, const QUuid &actionID, Binding binding, std::function<bool()> aiAvailable,
               Handlers handlers, QWidget *parent = nullptr);

    const QString &renamerID() const { return m_renamerID; }
    const QUuid &actionID() const { return m_actionID; }
    RenameActionType type() const { return m_type; }

    // Reads the action again and shows it; controls already showing their value are left
    // as they are (focus, caret and undo history stay).
    void showAction();
    void setMoveEnabled(bool up, bool down);
    // Where the action stands in its renamer (from 0) of `count` actions: the card's name
    // for screen readers ("Change Case, action 3 of 80"), and its handle's and delete
    // button's, which say the action they act on.
    void setPosition(qsizetype index, qsizetype count);
    // Gives the focus to the first control of the editor (a field, a picker), where the
    // user goes on with a new action; false when it has none.
    bool focusEditor();
    // The control of the card that Tab (`forward`) or Shift+Tab goes to from `from`, in the
    // order of the window's focus chain: from the card itself its first or last control;
    // null past its last or before its first.
    QWidget *nextControl(QWidget *from, bool forward) const;

    ActionCardHeader *header() const { return m_header; }
    ActionEditor *editor() const { return m_editor; }
    QAction *moveUpAction() const { return m_moveUp; }
    QAction *moveDownAction() const { return m_moveDown; }

    // The card that `object` belongs to (itself or a widget inside it), or null.
    static ActionCard *containing(const QObject *object);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_renamerID;
    QUuid m_actionID;
    Binding m_binding;
    RenameActionType m_type;
    ActionCardHeader *m_header = nullptr;
    ActionEditor *m_editor = nullptr;
    QAction *m_moveUp = nullptr;
    QAction *m_moveDown = nullptr;
};
