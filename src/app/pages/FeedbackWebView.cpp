/*
 * Displays local pages and decides for each address whether it stays in the view. A click goes
 * through followLink(), which scrolls, opens the page here or passes the link to the desktop;
 * content goes through loadResource(). Both rely on isInsideRoot() and the m_root fixed in the
 * constructor.
 */
#include "FeedbackWebView.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>

FeedbackWebView::FeedbackWebView(const QString &pagePath, QWidget *parent) : QTextBrowser(parent)
{
    const QFileInfo page(pagePath);
    m_root = QFileInfo(page.absolutePath()).canonicalFilePath();
    // With both switched off the browser does not navigate on a click, so followLink() alone
    // decides.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &FeedbackWebView::followLink);
    // Room around the text, as a page has.
    document()->setDocumentMargin(18);
    // Must follow the assignment of m_root: setSource() loads the page through loadResource(),
    // which returns nothing while the root is empty.
    setSource(QUrl::fromLocalFile(page.absoluteFilePath()));
}

bool FeedbackWebView::isInsideRoot(const QString &localPath) const
{
    if (m_root.isEmpty())
        return false;
    const QString canonical = QFileInfo(localPath).canonicalFilePath();
    // The added slash keeps out sibling folders: with root /a/help, /a/help/x.html passes but
    // /a/help2/x.html does not.
    return !canonical.isEmpty() && canonical.startsWith(m_root + QLatin1Char('/'));
}

void FeedbackWebView::followLink(const QUrl &link)
{
    const QUrl current = source();
    const QUrl target = link.isRelative() ? current.resolved(link) : link;

    // An anchor of the page shown: scroll to it.
    if (target.hasFragment() &&
        target.adjusted(QUrl::RemoveFragment) == current.adjusted(QUrl::RemoveFragment)) {
        scrollToAnchor(target.fragment(QUrl::FullyDecoded));
        return;
    }
    // Another page of the folder: open it here.
    if (target.isLocalFile()) {
        const QString path = target.toLocalFile();
        const QString suffix = QFileInfo(path).suffix().toLower();
        if ((suffix == QLatin1StringView("html") || suffix == QLatin1StringView("htm")) &&
            QFileInfo(path).isFile() && isInsideRoot(path)) {
            setSource(target);
            return;
        }
    }
    // Everything else belongs to the user's default application.
    QDesktopServices::openUrl(target);
}

QVariant FeedbackWebView::loadResource(int type, const QUrl &name)
{
    const QUrl resolved = name.isRelative() ? source().resolved(name) : name;
    if (!resolved.isLocalFile() || !isInsideRoot(resolved.toLocalFile()))
        return {};
    return QTextBrowser::loadResource(type, resolved);
}
