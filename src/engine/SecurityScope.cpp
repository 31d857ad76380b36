/*
 * Keeps an ordered list of urls without duplicates until it is cleared.
 */
#include "engine/SecurityScope.h"

void SecurityScope::startAccessing(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        if (!m_accessed.contains(url))
            m_accessed.append(url);
    }
}

void SecurityScope::stopAll()
{
    m_accessed.clear();
}
