#pragma once

#include "model/RenameAction.h"
#include "session/RenamePreviewViewModel.h"

#include <QWidget>

#include <functional>

// The editor of one kind of action, the last part of its card. It edits the action
// through the card's two-way binding: every user edit reads the stored action, changes
// its own fields and writes it back (the controller saves and previews after its pauses);
// showAction brings the controls to a stored action without writing anything.
class ActionEditor : public QWidget
{
    Q_OBJECT

public:
    using Binding = RenamePreviewViewModel::ActionBinding;

    explicit ActionEditor(Binding binding, QWidget *parent = nullptr);

    // Shows the action, changing only the controls whose shown value differs.
    virtual void showAction(const RenameAction &action) = 0;

protected:
    // Reads the action, lets `change` edit it and writes it back.
    void edit(const std::function<void(RenameAction &)> &change) const;
    RenameAction current() const { return m_binding.get(); }

private:
    Binding m_binding;
};
