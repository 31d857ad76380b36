#pragma once

#include <QString>

class QMessageBox;

// Texts of alerts often hold file names, which may look like markup ("<b>", "<a href=…>"):
// these set a message box's texts so that they are always shown as plain text, never as
// rich text with live links.
namespace AlertText {

// The heading, in the headline style.

void setText(QMessageBox *box, const QString &text);
// The message below it, wide enough not to wrap a short sentence.
void setInformativeText(QMessageBox *box, const QString &text);

} // namespace AlertText
