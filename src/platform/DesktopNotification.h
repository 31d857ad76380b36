#pragma once

#include <QString>

#include <functional>

// A notification of the desktop (the bubble that GNOME, KDE, Xfce and the others show),
// through the freedesktop notification service, org.freedesktop.Notifications, on the
// session bus.
namespace DesktopNotification {

struct Notice
{
    QString appName;      // who speaks: "Quorvantile"
    QString iconName;     // an icon of the icon theme, or empty
    QString desktopEntry; // the desktop entry's name without ".desktop", or empty
    QString summary;      // one short line
    QString body;         // plain text: what the service could read as markup is escaped
};

// How long the service is given to take a notice; one that has not answered by then is
// counted as absent (a service that D-Bus starts on demand answers well within it).
inline constexpr int answerTimeoutMs = 5000;

// Asks the service to show the notice. Returns at once, whatever the bus does: `done`
// runs later on this thread, with whether the service took the notice (false without a
// session bus or a service, on an error, or without an answer in time). Needs a running
// event loop.
void show(const Notice &notice, std::function<void(bool shown)> done);

} // namespace DesktopNotification
