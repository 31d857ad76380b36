#pragma once

#include "editor/ActionEditor.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

// Find & Replace: what to find, its replacement, regular expression and case options,
// and which part of the name it applies to.
class FindReplaceEditor final : public ActionEditor
{
    Q_OBJECT

public:
    explicit FindReplaceEditor(Binding binding, QWidget *parent = nullptr);
    void showAction(const RenameAction &action) override;

private:
    QLineEdit *m_find = nullptr;
    QLineEdit *m_replace = nullptr;
    QCheckBox *m_regex = nullptr;
    QCheckBox *m_caseSensitive = nullptr;
    QComboBox *m_applyTo = nullptr;
};
