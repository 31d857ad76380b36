#include "platform/NativePath.h"

#include "platform/PathText.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace NativePath {

QUrl toUrl(const QByteArray &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    // Percent-encoded input keeps bytes that are not UTF-8 as escapes.
    url.setPath(QString::fromLatin1(path.toPercentEncoding("/")), QUrl::TolerantMode);
    return url;
}

QUrl fileUrl(const QString &path)
{
    static const QUrl prototype = [] {
        QUrl url;
        url.setScheme(QStringLiteral("file"));
        return url;
    }();
    QUrl url = prototype;
    // Decoded mode only escapes "%" before parsing; without one, tolerant mode parses the
    // same text to the same URL and skips that pass.
    url.setPath(path, path.contains(u'%') ? QUrl::DecodedMode : QUrl::TolerantMode);
    return url;
}

QByteArray fromUrl(const QUrl &url)
{
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

QString displayText(const QByteArray &path)
{
    return QString::fromUtf8(path);
}

bool isValidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int extra = 0;
        char32_t scalar = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            scalar = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            scalar = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            scalar = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            scalar = (scalar << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
        if ((extra == 2 && scalar < 0x800) || (extra == 3 && scalar < 0x10000)
            || (scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

QByteArray standardizing(const QByteArray &path)
{
    QByteArray absolute = path;
    if (!absolute.startsWith('/'))
        absolute = QFile::encodeName(QDir::currentPath()) + '/' + absolute;
    // Latin-1 maps every byte to one character and back, so the text rules work on
    // bytes that are not UTF-8 too ("/", "." and ".." are ASCII).
    return PathText::standardizing(QString::fromLatin1(absolute)).toLatin1();
}

QByteArray resolvingSymlinks(const QByteArray &path)
{
    // Linux gives up after 40 links in one lookup; do the same.
    int linksLeft = 40;
    QByteArray resolved;                // the existing, link-free prefix
    QList<QByteArray> rest = path.split('/');
    rest.removeAll(QByteArray());
    while (!rest.isEmpty()) {
        const QByteArray candidate = resolved + '/' + rest.first();
        struct stat st;
        if (::lstat(candidate.constData(), &st) != 0) {
            // From here on nothing exists: keep the rest as written.
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            resolved = candidate;
            rest.removeFirst();
            continue;
        }
        if (linksLeft-- == 0)
            break;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(candidate.constData(), target.data(), target.size());
        if (length <= 0)
            break;
        target.truncate(length);
        rest.removeFirst();
        QByteArray next = target.startsWith('/') ? target : (resolved + '/' + target);
        for (const QByteArray &part : rest)
            next += '/' + part;
        next = standardizing(next);
        resolved.clear();
        rest = next.split('/');
        rest.removeAll(QByteArray());
    }
    for (const QByteArray &part : rest)
        resolved += '/' + part;
    return resolved.isEmpty() ? QByteArray("/") : resolved;
}

static QString escapedKey(const QByteArray &path)
{
    QString key = QStringLiteral("bytes:");
    const auto *p = reinterpret_cast<const unsigned char *>(path.constData());
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n;) {
        // Keep the longest valid UTF-8 sequence starting here, escape anything else.
        qsizetype length = 0;
        for (qsizetype tryLength = 1; tryLength <= 4 && i + tryLength <= n; ++tryLength) {
            if (isValidUtf8(path.mid(i, tryLength))) {
                length = tryLength;
                break;
            }
        }
        if (length == 0 || p[i] == '%') {
            key += QStringLiteral("%%1").arg(p[i], 2, 16, QLatin1Char('0')).toUpper();
            ++i;
        } else {
            key += QString::fromUtf8(path.mid(i, length));
            i += length;
        }
    }
    return key;
}

QString identityKey(const QByteArray &path)
{
    return identityKeyOfResolved(resolvingSymlinks(standardizing(path)));
}

QString identityKeyOfResolved(const QByteArray &resolved)
{
    if (isValidUtf8(resolved))
        return QString::fromUtf8(resolved);
    return escapedKey(resolved);
}

qsizetype decodableFolderLength(const QByteArray &path)
{
    if (isValidUtf8(path))
        return path.size();
    qsizetype cut = 0;
    for (qsizetype start = 1; start <= path.size();) {
        qsizetype end = path.indexOf('/', start);
        if (end < 0)
            end = path.size();
        if (!isValidUtf8(path.mid(start, end - start)))
            break;
        cut = end;
        start = end + 1;
    }
    return cut;
}

} // namespace NativePath
