#pragma once

#include <memory>

class PreferencesStore;

// The shell's steps once the application has started: starts the updater (which checks
// nothing without the user's consent) and, on a later turn of the main loop, shows What's
// New when this version has not been seen yet. Both are skipped in test-host mode. Call once,
// after the session controller exists (it decides whether this launch is a fresh install).
void startShellServices(std::shared_ptr<PreferencesStore> store);

