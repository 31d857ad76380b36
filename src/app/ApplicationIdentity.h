#pragma once

#include <QIcon>

class QMessageBox;
class QWidget;

// Who the application is to the desktop: its names, version, desktop entry and icon.
// Call once, right after the application object exists.
void identifyApplication();

// The application's icon: the icon theme's "quorvantile" where a theme has it (an
// installed program puts it into hicolor), else the same picture from the program's own
// resources. Every window shows it in its title bar and the task switcher, also on an X
// server where no theme holds it (X11 takes a window's icon from the program itself).
QIcon applicationIcon();

// The About box over `parent`: the application's icon, name, version and what it does.
// Not modal to the rest of the desktop; deleted when closed.
QMessageBox *showAboutBox(QWidget *parent);
