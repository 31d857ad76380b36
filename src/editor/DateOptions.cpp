/*
 * Builds the pickers for the date source and for the year, month, day and hour formats, and ties
 * each one to a field of the action. A user's choice leaves through the edit callback as a small
 * change function. Values come back through showAction, which also works out from the action type
 * and the tokens which rows are visible. Showing an action doesn't write it back, because the
 * pickers report the user's choices only.
 */
#include "editor/DateOptions.h"

#include "editor/ControlSync.h"
#include "editor/LabelGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

DateOptions::DateOptions(Edit edit, QWidget *parent) : QWidget(parent), m_edit(std::move(edit))
{
    setObjectName(QStringLiteral("dateOptions"));
    QGridLayout *grid = LabelGrid::make(this);

    m_source = picker(ActionFields::dateSourceOptions(), QStringLiteral("Date"), &RenameAction::dateFormatType);
    m_source->setToolTip(QStringLiteral(
        "Which date the date fields use. Photo taken reads the camera's capture date; files without one use Created."));
    LabelGrid::addRow(grid, QStringLiteral("Date:"), m_source);

    m_formatRow = new QWidget(this);
    auto *row = new QHBoxLayout(m_formatRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_year = picker(ActionFields::yearOptions(), QStringLiteral("Year format"), &RenameAction::yearFormat);
    m_month = picker(ActionFields::monthOptions(), QStringLiteral("Month format"), &RenameAction::monthFormat);
    m_day = picker(ActionFields::dayOptions(), QStringLiteral("Day format"), &RenameAction::dayFormat);
    for (QComboBox *part : {m_year, m_month, m_day})
        row->addWidget(part);
    // The three parts share one grid row: the label and the row hide together, while showAction
    // hides single parts inside it.
    m_formatLabel = LabelGrid::addRow(grid, QStringLiteral("Format:"), m_formatRow);

    m_hour = picker(ActionFields::hourOptions(), QStringLiteral("Time format"), &RenameAction::hourFormat);
    m_timeLabel = LabelGrid::addRow(grid, QStringLiteral("Time:"), m_hour);
}

// The member pointer lets one handler serve all five pickers: choosing a year format runs
// a.yearFormat = value. The change refers to locals of the handler, so m_edit has to run it before
// returning.
QComboBox *DateOptions::picker(const ActionFields::Options &options, const QString &name, qint64 RenameAction::*field)
{
    QComboBox *combo = ControlSync::makePicker(options, name);
    combo->setParent(this);
    ControlSync::onPicked(combo, this, [this, field](qint64 value) { m_edit([&](RenameAction &a) { a.*field = value; }); });
    return combo;
}

void DateOptions::showAction(const RenameAction &action, const Format &tokens)
{
    const ActionFields::DateOptionRows rows = ActionFields::dateOptionRows(action.type, tokens);
    m_rows = rows;
    LabelGrid::setRowVisible(m_formatLabel, m_formatRow, rows.format());
    m_year->setVisible(rows.year);
    m_month->setVisible(rows.month);
    m_day->setVisible(rows.day);
    LabelGrid::setRowVisible(m_timeLabel, m_hour, rows.time);
    setVisible(rows.shown);
    // Hidden pickers are set too, so a row that reappears already shows the stored choice.
    ControlSync::setChoice(m_source, action.dateFormatType);
    ControlSync::setChoice(m_year, action.yearFormat);
    ControlSync::setChoice(m_month, action.monthFormat);
    ControlSync::setChoice(m_day, action.dayFormat);
    ControlSync::setChoice(m_hour, action.hourFormat);
}
