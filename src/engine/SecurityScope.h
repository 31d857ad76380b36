#pragma once

#include <QList>
#include <QUrl>

// The locations the user handed in, for which access was started; kept until the list is
// cleared.
//
// Linux has no sandbox: starting access always succeeds and needs no system call, so this
// is only the record of what was handed in. The working list keeps it so that a platform
// with scoped access has one place to open and close it.
class SecurityScope
{
public:
    // Starts access for each url not yet accessed (url equality), in order.
    void startAccessing(const QList<QUrl> &urls);
    // Ends access to every accessed url, in order, and forgets them.
    void stopAll();
    const QList<QUrl> &accessed() const { return m_accessed; }

private:
    QList<QUrl> m_accessed;
};
