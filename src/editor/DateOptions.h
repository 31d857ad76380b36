#pragma once

#include "editor/ActionFields.h"
#include "model/RenameAction.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;

// The date options of a format: which date the date fields read ("Date:"), how the
// year, month and day are written ("Format:") and the hour ("Time:"). The rows follow the
// date fields of the format each time an action is shown; the stored choices stay when
// their rows hide.
class DateOptions final : public QWidget
{
    Q_OBJECT

public:
    using Edit = std::function<void(const std::function<void(RenameAction &)> &change)>;

    // `edit` writes a change of the action (ActionEditor::edit).
    explicit DateOptions(Edit edit, QWidget *parent = nullptr);

    // Shows the rows for the tokens and the choices of the action; hides itself when no
    // row is shown.
    void showAction(const RenameAction &action, const Format &tokens);
    const ActionFields::DateOptionRows &rows() const { return m_rows; }

private:
    QComboBox *picker(const ActionFields::Options &options, const QString &name, qint64 RenameAction::*field);

    Edit m_edit;
    ActionFields::DateOptionRows m_rows;
    QComboBox *m_source = nullptr;
    QComboBox *m_year = nullptr;
    QComboBox *m_month = nullptr;
    QComboBox *m_day = nullptr;
    QComboBox *m_hour = nullptr;
    QWidget *m_formatRow = nullptr;
    QLabel *m_formatLabel = nullptr;
    QLabel *m_timeLabel = nullptr;
};
