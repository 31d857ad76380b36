#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the desktop: receives the links handed to QDesktopServices for the schemes
// it is registered for (QDesktopServices::setUrlHandler(scheme, &sink, "open")).
class UrlSink : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};
