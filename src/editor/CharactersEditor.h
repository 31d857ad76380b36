#pragma once

#include "editor/ActionEditor.h"

class NumberField;
class QLineEdit;
class SegmentedPicker;

// Remove Characters and Insert Characters: how many characters to remove, or the text
// to insert, and the position, counted from the start or from the end of the name.
// The count is stored in sequenceIncrementStep, the text in replace and the position in
// sequenceStartFrom, fields these kinds share with others.
class CharactersEditor final : public ActionEditor
{
    Q_OBJECT

public:
    // `type` is removeCharacters or insertCharacters.
    CharactersEditor(RenameActionType type, Binding binding, QWidget *parent = nullptr);
    void showAction(const RenameAction &action) override;

private:
    NumberField *m_count = nullptr; // removeCharacters
    QLineEdit *m_text = nullptr;    // insertCharacters
    NumberField *m_position = nullptr;
    SegmentedPicker *m_fromEnd = nullptr;
};
