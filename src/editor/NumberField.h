#pragma once

#include <QSpinBox>

// The number control of the action editors: a field with a stepper over 0...maximum.
//
// A plain spin box rejects every keystroke that would leave its range, so typing
// "2000000" where a million is the most ends as "200000", and "-5" as "5". Here any
// integer may be typed: it is read as a 64-bit number and clamped into the range, so the
// field holds the nearest value it allows and shows it once editing ends. Text that is no
// number yet (empty, a lone sign) is left alone while typing and gives the previous value
// back when the field is left.
class NumberField final : public QSpinBox
{
    Q_OBJECT

public:
    // `name` is what screen readers call the field (and its text part, which takes the
    // keyboard focus).
    NumberField(int maximum, const QString &name, QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;

protected:
    int valueFromText(const QString &text) const override;
};
