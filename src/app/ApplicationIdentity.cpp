/*
 * Gives the application its name, version and icon, and shows the same details in an About box.
 * identifyApplication() sets them on the application object; applicationIcon() serves both the
 * windows and the box.
 */
#include "ApplicationIdentity.h"

#include "ApplicationVersion.h"
#include "platform/AppIdentity.h"
#include "window/style/SymbolIcons.h"

#include <QApplication>
#include <QMessageBox>

void identifyApplication()
{
    QApplication::setApplicationName(AppIdentity::displayName());
    QApplication::setOrganizationName(AppIdentity::displayName());
    QApplication::setApplicationDisplayName(AppIdentity::displayName());
    QApplication::setApplicationVersion(buildVersion());
    QGuiApplication::setDesktopFileName(AppIdentity::id());
    // Comes before applicationIcon(), which looks in the icon theme.
    SymbolIcons::ensureIconTheme();
    QApplication::setWindowIcon(applicationIcon());
}

QIcon applicationIcon()
{
    // Created on the first call and kept; used when the theme has no icon under the application's
    // id.
    static const QIcon bundled(QStringLiteral(":/app/quorvantile.svg"));
    return QIcon::fromTheme(AppIdentity::id(), bundled);
}

QMessageBox *showAboutBox(QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    // The box deletes itself when closed, and open() returns at once, so the returned pointer is
    // valid only until then.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("About ") + AppIdentity::displayName());
    box->setIconPixmap(applicationIcon().pixmap(QSize(64, 64), box->devicePixelRatioF()));
    box->setTextFormat(Qt::RichText);
    box->setText(QStringLiteral("<b>%1</b><br>Version %2<br><br>Renames many files and folders at once.")
                     .arg(AppIdentity::displayName(), buildVersion()));
    box->setStandardButtons(QMessageBox::Ok);
    box->open();
    return box;
}
