#pragma once

#include <chrono>

// The last resort of a quit: once the application has decided to end (nothing is moving
// files then), the process ends at the latest `delay` later, whatever is still running
// (a background task that does not see its cancel, a library that does not return). The
// user's data is written before: preferences when the quit is decided, files only by
// batches that have ended.
namespace QuitDeadline {

constexpr std::chrono::seconds defaultDelay{5};

// Starts the countdown; later calls change nothing. The process ends with `status`.
void arm(std::chrono::milliseconds delay = defaultDelay, int status = 0);

} // namespace QuitDeadline
