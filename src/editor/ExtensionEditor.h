#pragma once

#include "editor/ActionEditor.h"

class QLineEdit;

// Set Extension: the new extension; empty removes it.
class ExtensionEditor final : public ActionEditor
{
    Q_OBJECT

public:
    explicit ExtensionEditor(Binding binding, QWidget *parent = nullptr);
    void showAction(const RenameAction &action) override;

private:
    QLineEdit *m_extension = nullptr;
};
