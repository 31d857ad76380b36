#pragma once

#include <QString>
#include <QTextBrowser>

// Shows one of the application's own pages (the manual, the feedback page) and keeps the
// reader inside that page's folder: a link to an anchor scrolls, a link to another page of
// the folder opens in place, and every other link (web pages, mail addresses, files
// elsewhere) goes to the user's default application. Resources (images, style sheets) load
// only from inside the folder; the folder is decided on canonical paths, so neither ".."
// nor a symbolic link leads out of it. Nothing is ever fetched from the network.
class FeedbackWebView : public QTextBrowser
{
    Q_OBJECT

public:
    // Shows the page at `pagePath`; its folder is the one the view keeps to.
    explicit FeedbackWebView(const QString &pagePath, QWidget *parent = nullptr);

    // The canonical path of the page's folder.
    QString rootFolder() const { return m_root; }
    // Whether the file exists and its canonical path lies inside the folder.
    bool isInsideRoot(const QString &localPath) const;

    // Only files inside the folder; nothing for anything else.
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void followLink(const QUrl &link);

    QString m_root;
};
