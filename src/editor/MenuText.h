#pragma once

#include <QString>

// A title as the text of a button or menu item, where "&" marks the keyboard mnemonic:
// "Find & Replace" and "Date & Time" keep their ampersand instead of underlining a letter.
inline QString menuText(QString title)
{
    return title.replace(u'&', QStringLiteral("&&"));
}
