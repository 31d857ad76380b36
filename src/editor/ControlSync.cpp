#include "editor/ControlSync.h"

#include "editor/SegmentedPicker.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace ControlSync {

void setText(QLineEdit *field, const QString &text)
{
    if (field->text() == text)
        return;
    const QSignalBlocker blocker(field);
    field->setText(text);
}

void setChecked(QAbstractButton *button, bool checked)
{
    if (button->isChecked() == checked)
        return;
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

void setNumber(QSpinBox *field, qint64 value)
{
    if (field->value() == value)
        return;
    const QSignalBlocker blocker(field);
    field->setValue(int(value));
}

void setChoice(QComboBox *picker, qint64 value)
{
    const int index = picker->findData(value);
    if (picker->currentIndex() == index)
        return;
    const QSignalBlocker blocker(picker);
    picker->setCurrentIndex(index);
}

void setChoice(SegmentedPicker *picker, qint64 value)
{
    picker->setValue(value);
}

QComboBox *makePicker(const QList<QPair<QString, qint64>> &options, const QString &accessibleName)
{
    auto *picker = new QComboBox;
    for (const auto &[text, value] : options)
        picker->addItem(text, value);
    // Sized to its widest option when first shown, as by default; the options never change
    // afterwards. AdjustToContents would be the same here, but it builds the popup list at
    // once, which makes a long list of cards slow to build.
    picker->setAccessibleName(accessibleName);
    return picker;
}

void onPicked(QComboBox *picker, QObject *context, std::function<void(qint64 value)> picked)
{
    QObject::connect(picker, &QComboBox::activated, context,
                     [picker, picked = std::move(picked)](int index) { picked(picker->itemData(index).toLongLong()); });
}

} // namespace ControlSync
