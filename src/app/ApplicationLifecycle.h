#pragma once

class QApplication;
class RenamePreviewViewModel;

// Ties the session to the life of the application: pending renamer saves are written when
// the application quits or stops being active, and SIGTERM, SIGINT and SIGHUP (which end
// a Qt process without any quit notice) write them too and quit only once a running
// rename or undo has finished. Call once per process, for the one controller.
void connectSessionToApplication(QApplication &app, RenamePreviewViewModel &controller);
