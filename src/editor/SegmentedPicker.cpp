#include "editor/SegmentedPicker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

SegmentedPicker::SegmentedPicker(const QList<QPair<QString, qint64>> &options, QWidget *parent)
    : QWidget(parent), m_options(options), m_group(new QButtonGroup(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (qsizetype i = 0; i < options.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setText(options.at(i).first);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_group->addButton(button, int(i));
        m_buttons.append(button);
        row->addWidget(button);
    }
    row->addStretch(1);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int index) {
        if (index >= 0 && index < m_options.size())
            emit picked(m_options.at(index).second);
    });
}

std::optional<qint64> SegmentedPicker::value() const
{
    const int index = m_group->checkedId();
    if (index < 0 || index >= m_options.size())
        return std::nullopt;
    return m_options.at(index).second;
}

void SegmentedPicker::setValue(std::optional<qint64> value)
{
    int index = -1;
    for (qsizetype i = 0; value && i < m_options.size(); ++i) {
        if (m_options.at(i).second == *value) {
            index = int(i);
            break;
        }
    }
    if (m_group->checkedId() == index)
        return;
    // An exclusive group cannot uncheck its last button.
    m_group->setExclusive(false);
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setChecked(i == index);
    m_group->setExclusive(true);
}
