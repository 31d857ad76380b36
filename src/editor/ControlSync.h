#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QComboBox;
class QObject;
class QLineEdit;
class QSpinBox;
class SegmentedPicker;

// Brings a control to a value shown from the controller without disturbing the user:
// a control that already shows the value is not touched (setting the same text again
// would move the caret to the end and clear the undo history), and a change is made with
// the control's signals blocked, so that only the user's own edits are written back.
namespace ControlSync {

void setText(QLineEdit *field, const QString &text);
void setChecked(QAbstractButton *button, bool checked);
void setNumber(QSpinBox *field, qint64 value);
// The item whose data is `value`; no item at all when none has it.
void setChoice(QComboBox *picker, qint64 value);
void setChoice(SegmentedPicker *picker, qint64 value);

// A pop-up picker of options (texts and the values they stand for) at its natural size.
QComboBox *makePicker(const QList<QPair<QString, qint64>> &options, const QString &accessibleName);
// Calls `picked` with the value of the option the user chooses, while `context` lives.
void onPicked(QComboBox *picker, QObject *context, std::function<void(qint64 value)> picked);

} // namespace ControlSync
