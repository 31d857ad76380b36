#pragma once

class QFrame;
class QWidget;

// A one-pixel rule in the text colour at low opacity, that parts two stacked regions of a
// column (the filter bar from the table, the preview pane from the status bar).
QFrame *makeHairline(QWidget *parent);
