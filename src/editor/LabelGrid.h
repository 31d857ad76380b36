#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

// The two-column grid of the action editors: a label in the secondary text colour,
// aligned to the trailing edge, beside its control. Controls that take their natural
// size (pickers, number fields, rows of toggles) keep it; text fields stretch to the
// grid's width, or up to their maximum width from the leading edge.
namespace LabelGrid {

// An empty grid on `host` (10 between the columns, 8 between the rows).
QGridLayout *make(QWidget *host);

// One row: the label and the control, which gets the label's text, without its colon,
// as its accessible name when it has none. Returns the label, so that the row can be
// hidden with the control.
enum class Width { natural, stretch };
QLabel *addRow(QGridLayout *grid, const QString &label, QWidget *control, Width width = Width::natural);

// Shows or hides a row made by addRow.
void setRowVisible(QLabel *label, QWidget *control, bool visible);

} // namespace LabelGrid
