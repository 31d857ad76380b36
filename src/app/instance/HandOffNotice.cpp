/*
 * Words and shows the notice for a hand-off that did not work. text builds the summary and body
 * from the file count and the reason; show sends them as a desktop notification, whose callback
 * opens a message box if nothing was shown.
 */
#include "HandOffNotice.h"

#include "platform/AppIdentity.h"
#include "platform/DesktopNotification.h"
#include "window/style/AlertText.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace HandOffNotice {

Text text(qsizetype fileCount, const QString &reason)
{
    const QString running = QStringLiteral("The %1 that is already running").arg(AppIdentity::displayName());
    if (fileCount == 0)
        return {QStringLiteral("New %1 window").arg(AppIdentity::displayName()),
                QStringLiteral("%1 did not come forward: %2. A new window opened instead.").arg(running, reason)};
    // One file reads "the file" and "It is", three read "the 3 files" and "They are".
    const QString files = fileCount == 1 ? QStringLiteral("the file") : QStringLiteral("the %1 files").arg(fileCount);
    const QString where = fileCount == 1 ? QStringLiteral("It is") : QStringLiteral("They are");
    // The arg call with several texts replaces all markers in one pass, so a percent-encoded
    // address in the reason, with "%20" in it, is not mistaken for a marker.
    return {QStringLiteral("Files opened in a new window"),
            QStringLiteral("%1 did not take %2: %3. %4 in a new %5 window instead.")
                .arg(running, files, reason, where, AppIdentity::displayName())};
}

void show(const Text &text, QWidget *window)
{
    DesktopNotification::Notice notice;
    notice.appName = AppIdentity::displayName();
    notice.iconName = AppIdentity::id();
    notice.desktopEntry = AppIdentity::id();
    notice.summary = text.summary;
    notice.body = text.body;
    // The callback may run after the window has been closed; the pointer is then null and the box
    // opens without a parent.
    QPointer<QWidget> parent(window);
    DesktopNotification::show(notice, [parent, text](bool shown) {
        if (shown)
            return;
        // No notification service: the new window says it itself.
        auto *box = new QMessageBox(QMessageBox::Information, AppIdentity::displayName(), QString(),
                                    QMessageBox::Ok, parent);
        // The reason may hold what looks like markup (a file's address): shown as it is.
        AlertText::setText(box, text.summary);
        AlertText::setInformativeText(box, text.body);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}

} // namespace HandOffNotice
