/*
 * Each edit rereads the whole action before changing it, so fields that `change` leaves alone go
 * back as last stored.
 */
#include "editor/ActionEditor.h"

ActionEditor::ActionEditor(Binding binding, QWidget *parent) : QWidget(parent), m_binding(std::move(binding)) {}

void ActionEditor::edit(const std::function<void(RenameAction &)> &change) const
{
    RenameAction action = m_binding.get();
    change(action);
    m_binding.set(action);
}
