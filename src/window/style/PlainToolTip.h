#pragma once

#include <QString>

// A tooltip takes any text that looks like markup as rich text: a name such as
// "<b>Trip</b>.txt" would show in bold, and one holding "<img src=…>" would load a picture.
// This gives the tooltip text that shows the text exactly as written (line breaks and runs
// of blanks included); text that would not be read as markup is returned as it is.
QString plainToolTip(const QString &text);
