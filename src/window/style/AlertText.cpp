#include "window/style/AlertText.h"

#include "window/style/TextStyles.h"

#include <QLabel>
#include <QMessageBox>

#include <algorithm>

namespace AlertText {

void setText(QMessageBox *box, const QString &text)
{
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    // The first line is the alert's heading.
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        TextStyles::apply(label, TextStyle::headline);
}

void setInformativeText(QMessageBox *box, const QString &text)
{
    box->setInformativeText(text);
    // The box creates this label on the first informative text and picks its format by
    // guessing; the name is the one Qt gives it.
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
        label->setText(text);
        // Wide enough that a sentence or two does not wrap into a narrow column.
        label->setMinimumWidth(std::min(label->fontMetrics().horizontalAdvance(text), 360));
    }
}

} // namespace AlertText
