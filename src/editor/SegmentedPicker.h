#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QToolButton;

// A row of adjoining buttons of which at most one is checked: the picker of a few short
// options ("ABC", "abc", ..., "from start", "from end"), each standing for a stored value.
// A value that no option stands for checks none.
//
// From the keyboard the row is one stop, as a group of radio buttons is: Tab and Shift+Tab
// come to the checked segment (the first when none is), and the arrow keys move the choice
// along the row.
//
// The row draws itself as one rounded control with dividers; the checked segment is
// filled with the accent colour and its text drawn in the accent's text colour, so the
// choice reads at a glance whatever the style draws for a checked button.
class SegmentedPicker final : public QWidget
{
    Q_OBJECT

public:
    // The options in order: their texts and the values they stand for.
    explicit SegmentedPicker(const QList<QPair<QString, qint64>> &options, QWidget *parent = nullptr);

    // The value of the checked option; none when no option is checked.
    std::optional<qint64> value() const;
    // Checks the option of `value`, or none; emits nothing.
    void setValue(std::optional<qint64> value);
    QList<QToolButton *> buttons() const { return m_buttons; }

signals:
    // The user chose an option.
    void picked(qint64 value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Makes the checked segment the row's one stop for Tab.
    void updateTabStop();

    QList<QPair<QString, qint64>> m_options;
    QList<QToolButton *> m_buttons;
    QButtonGroup *m_group = nullptr;
};
