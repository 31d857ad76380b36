/*
 * Builds one of two editors from the kind passed in: a count row for removing or a text row for
 * inserting, followed by a position row that both share. The kind is not kept; whichever of
 * `m_count` and `m_text` stays null tells showAction what to leave out. User changes are written
 * through edit, one field at a time.
 */
#include "editor/CharactersEditor.h"

#include "editor/ActionFields.h"
#include "editor/ControlSync.h"
#include "editor/LabelGrid.h"
#include "editor/NumberField.h"
#include "editor/SegmentedPicker.h"
#include "window/style/Colors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Adding the widgets to the layout makes `row` their parent, so they are destroyed with it and may
// be created without a parent.
QWidget *rowOf(QWidget *first, QWidget *second, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(first);
    layout->addWidget(second);
    return row;
}

} // namespace

CharactersEditor::CharactersEditor(RenameActionType type, Binding binding, QWidget *parent)
    : ActionEditor(std::move(binding), parent)
{
    using ActionFields::countMaximum;
    QGridLayout *grid = LabelGrid::make(this);

    if (type == RenameActionType::removeCharacters) {
        setObjectName(QStringLiteral("removeCharactersEditor"));
        m_count = new NumberField(countMaximum, QStringLiteral("Characters to remove"));
        auto *unit = new QLabel(QStringLiteral("characters"));
        Colors::useSecondaryText(unit);
        LabelGrid::addRow(grid, QStringLiteral("Remove:"), rowOf(m_count, unit, this));
        // Unlike textEdited, valueChanged is also emitted when code sets a new value, so a plain
        // setValue on this field would write to the action.
        connect(m_count, &QSpinBox::valueChanged, this, [this](int value) {
            edit([&](RenameAction &a) { a.sequenceIncrementStep = ActionFields::storedCount(value, countMaximum); });
        });
    } else {
        setObjectName(QStringLiteral("insertCharactersEditor"));
        m_text = new QLineEdit(this);
        m_text->setPlaceholderText(QStringLiteral("Text to insert"));
        LabelGrid::addRow(grid, QStringLiteral("Insert:"), m_text, LabelGrid::Width::stretch);
        // textEdited is emitted for the user's typing only, so showing a stored text through
        // setText does not write it back.
        connect(m_text, &QLineEdit::textEdited, this, [this](const QString &text) {
            edit([&](RenameAction &a) { a.replace = ActionFields::storedText(text); });
        });
    }

    m_position = new NumberField(countMaximum, QStringLiteral("Position"));
    m_fromEnd = new SegmentedPicker(ActionFields::positionOptions());
    LabelGrid::addRow(grid, QStringLiteral("Position:"), rowOf(m_position, m_fromEnd, this));
    connect(m_position, &QSpinBox::valueChanged, this, [this](int value) {
        edit([&](RenameAction &a) { a.sequenceStartFrom = ActionFields::storedCount(value, countMaximum); });
    });
    // The picker's values come from positionOptions: 1 is "from end" and becomes true, 0 is "from
    // start" and becomes false. showAction maps them back the same way, so the three places must
    // agree.
    connect(m_fromEnd, &SegmentedPicker::picked, this,
            [this](qint64 value) { edit([&](RenameAction &a) { a.removeFromEnd = value == 1; }); });
}

void CharactersEditor::showAction(const RenameAction &action)
{
    using ActionFields::countMaximum;
    if (m_count)
        ControlSync::setNumber(m_count, ActionFields::shownCount(action.sequenceIncrementStep, countMaximum));
    if (m_text)
        ControlSync::setText(m_text, ActionFields::shownText(action.replace));
    ControlSync::setNumber(m_position, ActionFields::shownCount(action.sequenceStartFrom, countMaximum));
    ControlSync::setChoice(m_fromEnd, action.removeFromEnd ? 1 : 0);
}
