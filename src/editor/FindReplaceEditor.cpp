/*
 * Lays out the find and replace texts, two option boxes and a picker for the part of the name,
 * each bound to one field of the action. Every control sends its change through edit as a function
 * that sets just that field, so the others keep their stored values. showAction goes the other way
 * and updates the controls without causing edits. ActionFields converts the two texts in both
 * directions, with storedText on the way in and shownText on the way out.
 */
#include "editor/FindReplaceEditor.h"

#include "editor/ActionFields.h"
#include "editor/ControlSync.h"
#include "editor/LabelGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>

FindReplaceEditor::FindReplaceEditor(Binding binding, QWidget *parent) : ActionEditor(std::move(binding), parent)
{
    setObjectName(QStringLiteral("findReplaceEditor"));
    QGridLayout *grid = LabelGrid::make(this);

    m_find = new QLineEdit(this);
    m_find->setPlaceholderText(QStringLiteral("Text to find"));
    m_find->setClearButtonEnabled(false);
    LabelGrid::addRow(grid, QStringLiteral("Find:"), m_find, LabelGrid::Width::stretch);
    connect(m_find, &QLineEdit::textEdited, this,
            [this](const QString &text) { edit([&](RenameAction &a) { a.find = ActionFields::storedText(text); }); });

    m_replace = new QLineEdit(this);
    m_replace->setPlaceholderText(QStringLiteral("Replacement"));
    LabelGrid::addRow(grid, QStringLiteral("Replace:"), m_replace, LabelGrid::Width::stretch);
    connect(m_replace, &QLineEdit::textEdited, this, [this](const QString &text) {
        edit([&](RenameAction &a) { a.replace = ActionFields::storedText(text); });
    });

    auto *options = new QWidget(this);
    auto *row = new QHBoxLayout(options);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    m_regex = new QCheckBox(QStringLiteral("Regex"), options);
    m_caseSensitive = new QCheckBox(QStringLiteral("Case sensitive"), options);
    row->addWidget(m_regex);
    row->addWidget(m_caseSensitive);
    LabelGrid::addRow(grid, QStringLiteral("Options:"), options);
    // clicked is emitted when the user operates the box, not when setChecked changes it, unlike
    // toggled.
    connect(m_regex, &QCheckBox::clicked, this,
            [this](bool checked) { edit([&](RenameAction &a) { a.isRegEx = checked; }); });
    connect(m_caseSensitive, &QCheckBox::clicked, this,
            [this](bool checked) { edit([&](RenameAction &a) { a.caseSensitive = checked; }); });

    m_applyTo = ControlSync::makePicker(ActionFields::applyToOptions(), QStringLiteral("Apply to"));
    LabelGrid::addRow(grid, QStringLiteral("Apply to:"), m_applyTo);
    // The picker holds option values as item data, so what arrives here is the value to store, not
    // the item's index.
    ControlSync::onPicked(m_applyTo, this,
                          [this](qint64 value) { edit([&](RenameAction &a) { a.applyToSelection = value; }); });
}

void FindReplaceEditor::showAction(const RenameAction &action)
{
    // An edit may lead back here while the user types. Text that already matches is left alone,
    // which keeps the caret in place.
    ControlSync::setText(m_find, ActionFields::shownText(action.find));
    ControlSync::setText(m_replace, ActionFields::shownText(action.replace));
    ControlSync::setChecked(m_regex, action.isRegEx);
    ControlSync::setChecked(m_caseSensitive, action.caseSensitive);
    ControlSync::setChoice(m_applyTo, action.applyToSelection);
}
