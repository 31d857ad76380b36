/*
 * Edits an action whose name is built from a format: a token editor on top, followed by date
 * options, sequence options or neither, depending on the type. Typed tokens and changed options
 * are stored through edit, and showAction brings the controls to the stored action. A preset
 * touches both the tokens and the date fields, so its date part travels as an undo item inside the
 * token field's history. That item keeps the action from before and after the preset and writes
 * back the fields in which they differ.
 */
#include "editor/FormatActionEditor.h"

#include "editor/ActionFields.h"
#include "editor/ControlSync.h"
#include "editor/DateOptions.h"
#include "editor/FormatTokenEditor.h"
#include "editor/LabelGrid.h"
#include "editor/NumberField.h"
#include "model/ActionVocabulary.h"
#include "model/RenamePlanner.h"

#include <QAbstractUndoItem>
#include <QCheckBox>
#include <QGridLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// What Start From changes besides the format (the date source, the date parts), as a part
// of the format field's undo step: taken back and put again with the tokens.
class PresetOptions final : public QAbstractUndoItem
{
public:
    using Write = std::function<void(const std::function<void(RenameAction &)> &change)>;

    // Both actions are kept as copies, so later edits don't alter what undo and redo restore.
    PresetOptions(Write write, const RenameAction &before, const RenameAction &after)
        : m_write(std::move(write)), m_before(before), m_after(after)
    {
    }

    // Whether the preset changed anything besides the format.
    bool changesOptions() const
    {
        // False when the preset left all the listed fields as they were; applyPreset then drops
        // the item and the undo step holds the format alone.
        return std::any_of(std::begin(options), std::end(options),
                           [this](qint64 RenameAction::*field) { return m_before.*field != m_after.*field; });
    }

    void undo() override { put(m_before); }
    void redo() override { put(m_after); }

private:
    // What a preset sets besides the format (RenameAction::applyPreset).
    static constexpr qint64 RenameAction::*options[] = {&RenameAction::dateFormatType, &RenameAction::yearFormat,
                                                        &RenameAction::monthFormat,    &RenameAction::dayFormat,
                                                        &RenameAction::hourFormat,     &RenameAction::minuteFormat,
                                                        &RenameAction::secondFormat};

    // Only what the preset changed: an option the user set otherwise since stays theirs
    // unless the preset had set it too.
    void put(const RenameAction &source) const
    {
        // With a year format of 1 before and 2 after, and a day format of 3 in both, undo writes
        // year 1 and skips the day, even if the user has set the day to 5 since. The change refers
        // to locals, so m_write has to run it before returning.
        m_write([&](RenameAction &action) {
            for (qint64 RenameAction::*field : options) {
                if (m_before.*field != m_after.*field)
                    action.*field = source.*field;
            }
        });
    }

    Write m_write;
    RenameAction m_before;
    RenameAction m_after;
};

} // namespace

FormatActionEditor::FormatActionEditor(RenameActionType type, Binding binding, std::function<bool()> aiAvailable,
                                       QWidget *parent)
    : ActionEditor(std::move(binding), parent)
{
    setObjectName(QStringLiteral("formatEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Called again whenever the Add Field menu opens, so the answer of aiAvailable is current each
    // time. An empty aiAvailable counts as no.
    auto menu = [type, aiAvailable = std::move(aiAvailable)] {
        return ActionFields::fieldMenu(type, aiAvailable && aiAvailable());
    };
    m_format = new FormatTokenEditor(menu, hint(type), RenameActionTypes::presets(type), this);
    column->addWidget(m_format);
    connect(m_format, &FormatTokenEditor::tokensEdited, this, [this](const Format &tokens) {
        edit([&](RenameAction &a) { ActionFields::setEditedTokens(a, tokens); });
    });
    // A preset takes its own path instead of tokensEdited, because it can change date fields as
    // well as the format.
    connect(m_format, &FormatTokenEditor::presetChosen, this, &FormatActionEditor::applyPreset);

    // A type gets at most one of the two option groups; the pointer of the other stays null, and
    // showAction relies on that.
    if (ActionFields::hasDateOptions(type)) {
        m_dateOptions = new DateOptions([this](const auto &change) { edit(change); }, this);
        column->addWidget(m_dateOptions);
    } else if (type == RenameActionType::sequence) {
        addSequenceOptions(column);
    }
}

void FormatActionEditor::applyPreset(const FormatPreset &preset)
{
    // Taken before anything is written: once the options are stored, the current action no longer
    // holds the values that undo needs.
    const RenameAction before = current();
    const RenameAction after = ActionFields::withPreset(before, preset);
    // The undo item is handed to the field and outlasts this call. If the editor is gone when the
    // item runs, the pointer is null and nothing is written.
    QPointer<FormatActionEditor> self(this);
    auto options = std::make_unique<PresetOptions>(
        [self](const std::function<void(RenameAction &)> &change) {
            if (self)
                self->edit(change);
        },
        before, after);
    // The options first: the format the field then reports is stored over them.
    if (options->changesOptions())
        options->redo();
    else
        options.reset();
    // One step of the format field's undo history, the options with it: the format is the
    // user's own edit, as if typed.
    m_format->editTokens(after.format, std::move(options));
}

void FormatActionEditor::addSequenceOptions(QLayout *column)
{
    using ActionFields::countMaximum;
    m_sequenceOptions = new QWidget(this);
    m_sequenceOptions->setObjectName(QStringLiteral("sequenceOptions"));
    QGridLayout *grid = LabelGrid::make(m_sequenceOptions);
    m_start = new NumberField(countMaximum, QStringLiteral("Start"));
    m_step = new NumberField(countMaximum, QStringLiteral("Step"));
    m_digits = new NumberField(int(RenamePlanner::maxSequenceDigits), QStringLiteral("Digits"));
    LabelGrid::addRow(grid, QStringLiteral("Start:"), m_start);
    LabelGrid::addRow(grid, QStringLiteral("Step:"), m_step);
    LabelGrid::addRow(grid, QStringLiteral("Digits:"), m_digits);
    column->addWidget(m_sequenceOptions);
    // valueChanged is emitted for setValue as well as for the user's input. showAction therefore
    // has to go through ControlSync::setNumber, which blocks signals; a plain setValue there would
    // store the shown number back into the action.
    connect(m_start, &QSpinBox::valueChanged, this, [this](int value) {
        edit([&](RenameAction &a) { a.sequenceStartFrom = ActionFields::storedCount(value, countMaximum); });
    });
    connect(m_step, &QSpinBox::valueChanged, this, [this](int value) {
        edit([&](RenameAction &a) { a.sequenceIncrementStep = ActionFields::storedCount(value, countMaximum); });
    });
    connect(m_digits, &QSpinBox::valueChanged, this, [this](int value) {
        edit([&](RenameAction &a) { a.sequenceDigits = ActionFields::storedCount(value, RenamePlanner::maxSequenceDigits); });
    });

    m_sharedByName = new QCheckBox(QStringLiteral("Same number for files with the same name"), this);
    m_sharedByName->setToolTip(
        QStringLiteral("IMG_0001.jpg and IMG_0001.dng both get the same number. Handy for RAW + JPEG pairs. Numbers go "
                       "up once per name instead of once per file."));
    column->addWidget(m_sharedByName);
    connect(m_sharedByName, &QCheckBox::clicked, this,
            [this](bool checked) { edit([&](RenameAction &a) { a.sequenceSharedByName = checked; }); });
}

void FormatActionEditor::showAction(const RenameAction &action)
{
    using ActionFields::countMaximum;
    const Format tokens = ActionFields::editedTokens(action);
    m_format->setTokens(tokens);
    if (m_dateOptions)
        m_dateOptions->showAction(action, tokens);
    // The number fields and the check box are created together with m_sequenceOptions, so this one
    // test covers all four pointers.
    if (m_sequenceOptions) {
        // The limits must match those used when storing: countMaximum for start and step,
        // maxSequenceDigits for digits.
        ControlSync::setNumber(m_start, ActionFields::shownCount(action.sequenceStartFrom, countMaximum));
        ControlSync::setNumber(m_step, ActionFields::shownCount(action.sequenceIncrementStep, countMaximum));
        ControlSync::setNumber(m_digits, ActionFields::shownCount(action.sequenceDigits, RenamePlanner::maxSequenceDigits));
        ControlSync::setChecked(m_sharedByName, action.sequenceSharedByName);
    }
}

QString FormatActionEditor::hint(RenameActionType type)
{
    // A type without a case of its own gets the general hint, so a new one still shows something
    // usable.
    switch (type) {
    case RenameActionType::dateFormat: return QStringLiteral("Add date elements and type text to build the name.");
    case RenameActionType::sequence: return QStringLiteral("Add [Sequence] and type text to build the name.");
    case RenameActionType::addPrefix: return QStringLiteral("Type text and add fields to put before the name.");
    case RenameActionType::addSuffix: return QStringLiteral("Type text and add fields to put after the name.");
    default: return QStringLiteral("Add elements and type text to create the format.");
    }
}
