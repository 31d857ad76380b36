/*
 * Lays out two labelled pickers, and each pick replaces one field of the freshly read action, so
 * the other picker's stored value is kept. showAction runs the other way, from the stored action
 * to both controls.
 */
#include "editor/ChangeCaseEditor.h"

#include "editor/ActionFields.h"
#include "editor/ControlSync.h"
#include "editor/LabelGrid.h"
#include "editor/SegmentedPicker.h"

#include <QComboBox>
#include <QGridLayout>

ChangeCaseEditor::ChangeCaseEditor(Binding binding, QWidget *parent) : ActionEditor(std::move(binding), parent)
{
    setObjectName(QStringLiteral("changeCaseEditor"));
    QGridLayout *grid = LabelGrid::make(this);

    m_case = new SegmentedPicker(ActionFields::caseOptions(), this);
    LabelGrid::addRow(grid, QStringLiteral("Case:"), m_case);
    // The inner lambda may capture `value` by reference because edit calls it before returning and
    // does not keep it.
    connect(m_case, &SegmentedPicker::picked, this,
            [this](qint64 value) { edit([&](RenameAction &a) { a.caseSelectionType = value; }); });

    m_applyTo = ControlSync::makePicker(ActionFields::applyToOptions(), QStringLiteral("Apply to"));
    LabelGrid::addRow(grid, QStringLiteral("Apply to:"), m_applyTo);
    ControlSync::onPicked(m_applyTo, this,
                          [this](qint64 value) { edit([&](RenameAction &a) { a.applyToSelection = value; }); });
}

void ChangeCaseEditor::showAction(const RenameAction &action)
{
    ControlSync::setChoice(m_case, action.caseSelectionType);
    ControlSync::setChoice(m_applyTo, action.applyToSelection);
}
