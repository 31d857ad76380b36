#include "editor/LabelGrid.h"

#include "window/style/Colors.h"

#include <QGridLayout>
#include <QLabel>

namespace LabelGrid {

QGridLayout *make(QWidget *host)
{
    auto *grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    return grid;
}

QLabel *addRow(QGridLayout *grid, const QString &text, QWidget *control, Width width)
{
    // Counted here: an empty grid reports one row.
    const int row = grid->property("qvRows").toInt();
    grid->setProperty("qvRows", row + 1);
    auto *label = new QLabel(text);
    Colors::useSecondaryText(label);
    label->setBuddy(control);
    grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    // A control that stretches only up to a limit stays at the leading edge too: left
    // without an alignment, the grid would give the width it cannot take to the label
    // column and push label and control to the far edge.
    if (width == Width::stretch && control->maximumWidth() >= QWIDGETSIZE_MAX)
        grid->addWidget(control, row, 1, Qt::AlignVCenter);
    else
        grid->addWidget(control, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    if (control->accessibleName().isEmpty()) {
        QString name = text;
        if (name.endsWith(u':'))
            name.chop(1);
        control->setAccessibleName(name);
    }
    return label;
}

void setRowVisible(QLabel *label, QWidget *control, bool visible)
{
    label->setVisible(visible);
    control->setVisible(visible);
}

} // namespace LabelGrid
