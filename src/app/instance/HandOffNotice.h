#pragma once

#include <QString>

class QWidget;

// What a launch tells its user when the running Quorvantile did not take its files and
// it opened a window of its own with them (see SingleInstance): a notification of the
// desktop, or, where the desktop has no notification service, a message over that new
// window. A launch from a file manager has no terminal: standard error alone would leave
// the user wondering why a second window appeared.
namespace HandOffNotice {

struct Text
{
    QString summary;
    QString body;
};

// The words for a launch with `fileCount` files (0 for a launch that only asked for the
// window) and the reason the running instance gave, or did not give (SingleInstance's
// message, as the end of a sentence).
Text text(qsizetype fileCount, const QString &reason);

// Shows the text: as a desktop notification, else as a message over `window`. Returns at
// once; nothing waits for the session bus.
void show(const Text &text, QWidget *window);

} // namespace HandOffNotice
