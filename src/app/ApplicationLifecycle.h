#pragma once

#include <functional>

class QApplication;
class QuitGuard;
class RenamePreviewViewModel;

// Ties the session to the life of the application: pending renamer saves are written when
// the application quits or stops being active. Call once per process, for the one
// controller.
void connectSessionToApplication(QApplication &app, RenamePreviewViewModel &controller);

// Every request to end the application from outside its window goes to the quit guard,
// so that none cuts a rename or an undo short:
// - SIGTERM, SIGINT and SIGHUP (which end a Qt process without any quit notice) write the
//   pending renamer saves and quit with nobody to ask: at once when no files move, else as
//   soon as they stop.
// - A desktop session that ends (the session manager's request to save) while files move
//   asks the user when the session manager allows it, and "Don't Quit" cancels the logout;
//   otherwise the quit waits for the files to stop moving.
// The connections last as long as the guard.
void connectQuitRequests(QuitGuard &guard, RenamePreviewViewModel *controller);

// What the session manager offers when the session ends (QSessionManager in the
// application; tests make their own).
struct SessionEnd
{
    // Asks for the right to ask the user; false when the session manager refuses it.
    std::function<bool()> allowsInteraction;
    // Cancels the logout.
    std::function<void()> cancel;
};

// The answer to a session that ends; returns once it is decided (while the user is asked,
// the event loop runs on).
void handleSessionEnd(QuitGuard &guard, const SessionEnd &end);
