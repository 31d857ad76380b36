#include "window/DeletionConfirmer.h"

#include "platform/StoredBool.h"
#include "window/HeldKeys.h"
#include "window/style/AlertText.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace DeletionConfirmer {

bool confirm(const QString &message, const QString &informative, const QString &key, PreferencesStore &store,
             QWidget *parent)
{
    // The key that asked (Return or Space on a delete button, Delete in the list) may still
    // be down: its repeats must neither answer the alert nor, when nothing is asked, reach
    // what takes the focus once the item has gone, nor delete the next one.
    HeldKeys::holdBack();
    if (storedBool(store, key).value_or(false))
        return true;

    QWidget *owner = parent ? parent->window() : QApplication::activeWindow();
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), QString(), QMessageBox::NoButton,
                    owner);
    AlertText::setText(&box, message);
    AlertText::setInformativeText(&box, informative);
    auto *dontAsk = new QCheckBox(QStringLiteral("Don't ask again"), &box);
    box.setCheckBox(dontAsk);
    QPushButton *remove = box.addButton(QStringLiteral("Delete"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(remove);
    box.setEscapeButton(cancel);
    box.exec();

    if (box.clickedButton() != remove)
        return false;
    if (dontAsk->isChecked())
        store.setValue(key, true);
    return true;
}

} // namespace DeletionConfirmer
