/*
 * Splits, joins and normalizes slash-separated paths purely as text. Most functions first pass
 * their input through one slash-fixing step, so the searches for the last slash or dot can assume
 * no doubled or trailing slashes. Standardizing instead rebuilds the path from its components,
 * after a scan that returns an already standard path unchanged. The direct-child test works on
 * views and compares the text exactly as given.
 */
#include "platform/PathText.h"

namespace PathText {
namespace {

// The path without trailing slashes and with runs of slashes collapsed.
QString fixingSlashes(const QString &path)
{
    // Most paths need no fixing: share them instead of copying.
    const auto *d = reinterpret_cast<const char16_t *>(path.constData());
    const qsizetype n = path.size();
    // Empty and one-character paths pass as they are, which keeps "/" from counting as a trailing
    // slash.
    bool fine = n <= 1 || d[n - 1] != u'/';
    for (qsizetype i = 1; fine && i < n; ++i)
        fine = d[i] != u'/' || d[i - 1] != u'/';
    if (fine)
        return path;
    QString out;
    out.reserve(path.size());
    QChar previous;
    for (QChar c : path) {
        if (c == u'/' && previous == u'/')
            continue;
        out.append(c);
        previous = c;
    }
    // The size check keeps a path made only of slashes as "/" instead of emptying it.
    while (out.size() > 1 && out.endsWith(u'/'))
        out.chop(1);
    return out;
}

// Index of the first character of the extension in a fixed path, or -1.
qsizetype extensionStart(const QString &fixed)
{
    const qsizetype slash = fixed.lastIndexOf(u'/');
    const qsizetype componentStart = slash + 1;
    const qsizetype dot = fixed.lastIndexOf(u'.');
    // The first test covers a missing dot and a dot in a folder name: in "/a.b/c" the dot is at 2
    // and the component starts at 5. The second covers names such as ".env".
    if (dot < componentStart || dot == componentStart)
        return -1;
    return dot + 1;
}

} // namespace

QString lastPathComponent(const QString &path)
{
    const QString fixed = fixingSlashes(path);
    if (fixed == QLatin1String("/"))
        return fixed;
    const qsizetype slash = fixed.lastIndexOf(u'/');
    return slash < 0 ? fixed : fixed.mid(slash + 1);
}

QString deletingLastPathComponent(const QString &path)
{
    const QString fixed = fixingSlashes(path);
    if (fixed == QLatin1String("/"))
        return fixed;
    const qsizetype slash = fixed.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    // For "/a" the text before the slash is empty, so the root has to be returned explicitly.
    if (slash == 0)
        return QStringLiteral("/");
    return fixed.left(slash);
}

QString pathExtension(const QString &path)
{
    const QString fixed = fixingSlashes(path);
    const qsizetype start = extensionStart(fixed);
    return start < 0 ? QString() : fixed.mid(start);
}

// Tells "a." from "a", for which pathExtension gives an empty string alike.
bool hasPathExtension(const QString &path)
{
    return extensionStart(fixingSlashes(path)) >= 0;
}

QString deletingPathExtension(const QString &path)
{
    const QString fixed = fixingSlashes(path);
    const qsizetype start = extensionStart(fixed);
    // The start index is just past the dot, so one less drops the dot too: "a.b.txt" has start 4
    // and keeps 3 characters.
    return start < 0 ? fixed : fixed.left(start - 1);
}

QString appendingPathComponent(const QString &path, const QString &component)
{
    // Joining an empty path with a slash would turn a relative component into an absolute path.
    if (path.isEmpty())
        return fixingSlashes(component);
    if (component.isEmpty())
        return fixingSlashes(path);
    return fixingSlashes(path + u'/' + component);
}

QString appendingPathExtension(const QString &path, const QString &extension)
{
    // This path comes back without slash fixing, so "a/" keeps its slash here, while "a/" with
    // "txt" becomes "a.txt".
    if (extension.isEmpty())
        return path;
    return fixingSlashes(path) + u'.' + extension;
}

namespace {

// True when standardizing would leave the path as it is: absolute, no doubled or trailing
// "/", no "." or ".." component.
bool isStandard(const QString &path)
{
    if (!path.startsWith(u'/'))
        return false;
    if (path.size() == 1)
        return true;
    if (path.endsWith(u'/'))
        return false;
    // One pass over the characters: every component (between slashes) must be neither
    // empty, "." nor "..".
    const auto *d = reinterpret_cast<const char16_t *>(path.constData());
    const qsizetype n = path.size();
    qsizetype start = 1;
    // Running to n inclusive treats the end of the text as a closing slash, so the last component
    // is checked too, as with ".." in "/a/..".
    for (qsizetype i = 1; i <= n; ++i) {
        if (i < n && d[i] != u'/')
            continue;
        const qsizetype length = i - start;
        if (length == 0 || (length == 1 && d[start] == u'.') || (length == 2 && d[start] == u'.' && d[start + 1] == u'.'))
            return false;
        start = i + 1;
    }
    return true;
}

} // namespace

QString standardizing(const QString &path)
{
    // An empty path stays empty, unlike a relative path that cancels out to ".".
    if (path.isEmpty() || isStandard(path))
        return path;
    const bool absolute = path.startsWith(u'/');
    QStringList kept;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // A kept ".." can't be cancelled by the next one, and only relative paths keep any:
            // "a/../../b" drops "a", keeps the second ".." and gives "../b".
            if (!kept.isEmpty() && kept.last() != QLatin1String(".."))
                kept.removeLast();
            else if (!absolute)
                kept.append(part);
            continue;
        }
        kept.append(part);
    }
    const QString joined = kept.join(u'/');
    if (absolute)
        return u'/' + joined;
    return joined.isEmpty() ? QStringLiteral(".") : joined;
}

QStringList pathComponents(const QString &path)
{
    QStringList out;
    if (path.startsWith(u'/'))
        out.append(QStringLiteral("/"));
    // Skipping empty parts ignores doubled and trailing slashes, but "." and ".." remain as
    // components.
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts))
        out.append(part);
    return out;
}

std::optional<QStringView> nameDirectlyIn(QStringView path, QStringView folder)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0 || slash + 1 == path.size())
        return std::nullopt;
    // The slash belongs to the parent only at the root; otherwise "/b" would have an empty parent
    // and not match "/".
    const QStringView parent = slash == 0 ? QStringView(u"/") : path.first(slash);
    if (parent != folder)
        return std::nullopt;
    return path.mid(slash + 1);
}

} // namespace PathText
