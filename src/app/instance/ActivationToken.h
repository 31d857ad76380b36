#pragma once

#include <QString>

// A launch that hands its files to the running instance passes on the token its desktop
// gave it for bringing a window forward; the instance spends it on its own window. Under
// Wayland a window may only take the focus with such a token.
//
// Sets the token up for the next activation of a window: under Wayland the platform
// plugin reads XDG_ACTIVATION_TOKEN when a window asks to be activated (and clears it);
// under X11 the startup id is kept in DESKTOP_STARTUP_ID, where Qt looks for it, although
// an X11 window manager mostly goes by the request's time instead. An empty token does
// nothing.
void useActivationToken(const QString &token);
