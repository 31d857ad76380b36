#pragma once

#include "editor/ActionEditor.h"
#include "model/FormatPreset.h"

#include <functional>

class DateOptions;
class FormatTokenEditor;
class NumberField;
class QCheckBox;

// The editor of the seven kinds that build a name from a format (Custom Format, Music
// Tags, Image Info, Date, Sequence Number, Add Prefix, Add Suffix): the format editor with
// the kind's hint, fields and presets, followed by the date options (Custom Format, Date
// and the affix kinds) or the sequence options (Sequence Number).
class FormatActionEditor final : public ActionEditor
{
    Q_OBJECT

public:
    // `aiAvailable` tells, when the Add Field menu opens, whether "AI Name" is offered.
    FormatActionEditor(RenameActionType type, Binding binding, std::function<bool()> aiAvailable,
                       QWidget *parent = nullptr);
    void showAction(const RenameAction &action) override;

    FormatTokenEditor *formatEditor() const { return m_format; }
    // Null for kinds without them.
    DateOptions *dateOptions() const { return m_dateOptions; }
    QWidget *sequenceOptions() const { return m_sequenceOptions; }

    // The hint above the format of a kind.
    static QString hint(RenameActionType type);

private:
    // Start From: the format and the options the preset sets, as one step that one undo in
    // the format field takes back.
    void applyPreset(const FormatPreset &preset);
    void addSequenceOptions(QLayout *column);

    FormatTokenEditor *m_format = nullptr;
    DateOptions *m_dateOptions = nullptr;
    QWidget *m_sequenceOptions = nullptr;
    NumberField *m_start = nullptr;
    NumberField *m_step = nullptr;
    NumberField *m_digits = nullptr;
    QCheckBox *m_sharedByName = nullptr;
};
