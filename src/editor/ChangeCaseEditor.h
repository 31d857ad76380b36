#pragma once

#include "editor/ActionEditor.h"

class QComboBox;
class SegmentedPicker;

// Change Case: the case to give the name, and which part of the name.
class ChangeCaseEditor final : public ActionEditor
{
    Q_OBJECT

public:
    explicit ChangeCaseEditor(Binding binding, QWidget *parent = nullptr);
    void showAction(const RenameAction &action) override;

private:
    SegmentedPicker *m_case = nullptr;
    QComboBox *m_applyTo = nullptr;
};
