#pragma once

#include "platform/PreferencesStore.h"

#include <QString>

class QWidget;

// The one place that asks before something is deleted: an action from a renamer (the
// action card's delete button) or a renamer from the library (the sidebar, its Delete key
// and the menu bar). Each caller gives its own texts and the key under which the user's
// "Don't ask again" is kept, and deletes only when confirm() answers true.
namespace DeletionConfirmer {

inline const QString deleteActionKey = QStringLiteral("SuppressDeleteActionConfirmation");
inline const QString deleteRenamerKey = QStringLiteral("SuppressDeleteRenamerConfirmation");

// True when the caller should delete. When the flag under `key` is set in `store`, at once
// and without asking. Otherwise shows a warning alert with the two texts (always plain
// text: they hold names the user typed), a "Don't ask again" box, "Delete" as the default
// button and "Cancel" on Escape, and blocks until it is answered. Only "Delete" with the box
// ticked stores anything: true under `key`; nothing here ever stores false.
//
// A key that is down when confirm() is called (the one that pressed the delete button, most
// likely) is held back until it is really pressed again (HeldKeys): held, it answers no
// alert and deletes nothing more.
//
// The flag is read leniently (a stored "no" or 0 asks, as an absent key does). The alert
// is modal to `parent`'s window, or to the active window when none is given.
bool confirm(const QString &message, const QString &informative, const QString &key,
             PreferencesStore &store = *PreferencesStore::standard(), QWidget *parent = nullptr);

} // namespace DeletionConfirmer
