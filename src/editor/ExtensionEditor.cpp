/*
 * Edits the extension of an action in a single text field. Typing stores the text through edit,
 * and showAction brings the field to the stored value.
 */
#include "editor/ExtensionEditor.h"

#include "editor/ActionFields.h"
#include "editor/ControlSync.h"
#include "editor/LabelGrid.h"

#include <QGridLayout>
#include <QLineEdit>

ExtensionEditor::ExtensionEditor(Binding binding, QWidget *parent) : ActionEditor(std::move(binding), parent)
{
    setObjectName(QStringLiteral("extensionEditor"));
    QGridLayout *grid = LabelGrid::make(this);
    m_extension = new QLineEdit(this);
    m_extension->setPlaceholderText(QStringLiteral("e.g. jpg"));
    m_extension->setMaximumWidth(120);
    LabelGrid::addRow(grid, QStringLiteral("Extension:"), m_extension, LabelGrid::Width::stretch);
    // textEdited reports the user's typing but not setText, so showing an action doesn't come back
    // here as an edit.
    connect(m_extension, &QLineEdit::textEdited, this, [this](const QString &text) {
        edit([&](RenameAction &a) { a.fileExtension = ActionFields::storedText(text); });
    });
}

void ExtensionEditor::showAction(const RenameAction &action)
{
    ControlSync::setText(m_extension, ActionFields::shownText(action.fileExtension));
}
