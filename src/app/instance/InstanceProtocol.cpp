/*
 * Writes and reads the messages of the instance socket, each a compact JSON object on a line of
 * its own, stamped with the protocol version. Request lines are read back by parseRequest, and the
 * replies from okLine and errorLine by parseReply. File URLs travel percent-encoded in both
 * directions and pass the same check, urlProblem, when read from a request or a reply. The
 * functions keep no state between calls.
 */
#include "InstanceProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace InstanceProtocol {

namespace {

// Compact JSON has no line breaks, and those inside strings are escaped, so the newline added here
// can only mean the end of the message. Inserting "v" replaces any value the caller put under that
// key.
QByteArray lineOf(QJsonObject object)
{
    object.insert(QStringLiteral("v"), version);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// Percent-encoded text only: decoded text would carry bytes that another encoding of the
// same name could not round-trip.
bool isEncodedText(const QString &text)
{
    // Accepts 0x21 to 0x7e: a space has to arrive as %20, and an accented letter as its encoded
    // bytes.
    for (const QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
            return false;
    }
    return true;
}

// Returns what is wrong with the value, or nothing when it is a usable local file URL. The url may
// be filled even when a problem is returned, so callers use it only after an empty result.
std::optional<QString> urlProblem(const QJsonValue &value, QUrl &url)
{
    if (!value.isString())
        return QStringLiteral("a URL is not text");
    const QString text = value.toString();
    if (!isEncodedText(text))
        return QStringLiteral("a URL is not percent-encoded: ") + text;
    // The text is plain ASCII by now, so toLatin1 loses nothing.
    url = QUrl::fromEncoded(text.toLatin1(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("file"))
        return QStringLiteral("not a file URL: ") + text;
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        return QStringLiteral("not a local file: ") + text;
    // A question mark or hash in a file name must arrive as %3F or %23; unencoded, it would end
    // the path early and name another file.
    if (url.hasQuery() || url.hasFragment())
        return QStringLiteral("not a file URL: ") + text;
    // "file:notes.txt" has a relative path, whose meaning would depend on the receiver's working
    // folder.
    if (!url.path(QUrl::FullyEncoded).startsWith(u'/'))
        return QStringLiteral("not an absolute path: ") + text;
    return std::nullopt;
}

} // namespace

// toEncoded yields ASCII only, so the conversion from Latin-1 is exact.
QJsonArray encodedUrls(const QList<QUrl> &urls)
{
    QJsonArray array;
    for (const QUrl &url : urls)
        array.append(QString::fromLatin1(url.toEncoded()));
    return array;
}

std::variant<Request, QString> parseRequest(const QByteArray &line)
{
    // Checked before parsing, so an oversized line costs no JSON work.
    if (line.size() > maxLineBytes)
        return QStringLiteral("the request is too long");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QStringLiteral("not a JSON object");
    const QJsonObject object = document.object();
    // A missing or textual version is refused like a differing one, before the other fields are
    // read, because their meaning depends on it.
    if (object.value(QStringLiteral("v")).toInt(-1) != version || !object.value(QStringLiteral("v")).isDouble())
        return QStringLiteral("unsupported protocol version");

    Request request;
    const QString op = object.value(QStringLiteral("op")).toString();
    // The token may be absent, which gives empty text, but null or a number is refused.
    const QJsonValue token = object.value(QStringLiteral("token"));
    if (!token.isUndefined() && !token.isString())
        return QStringLiteral("the token is not text");
    request.token = token.toString();
    if (op == QLatin1String("hello")) {
        request.op = Request::Op::hello;
        request.appVersion = object.value(QStringLiteral("version")).toString();
        request.executable = object.value(QStringLiteral("executable")).toString();
    } else if (op == QLatin1String("open")) {
        request.op = Request::Op::open;
        const QJsonValue urls = object.value(QStringLiteral("urls"));
        if (!urls.isArray())
            return QStringLiteral("no list of URLs");
        // One bad URL refuses the whole request and drops those already collected, so the sender
        // never has part of a line accepted.
        for (const QJsonValue &value : urls.toArray()) {
            QUrl url;
            if (const std::optional<QString> problem = urlProblem(value, url))
                return *problem;
            request.urls.append(url);
        }
        // A missing "more" reads as false, so a lone open request counts as complete.
        request.more = object.value(QStringLiteral("more")).toBool(false);
    } else if (op == QLatin1String("activate")) {
        request.op = Request::Op::activate;
    } else if (op == QLatin1String("quit")) {
        request.op = Request::Op::quit;
    } else if (op == QLatin1String("files")) {
        request.op = Request::Op::files;
    } else {
        return QStringLiteral("unknown request: ") + op;
    }
    return request;
}

QByteArray helloLine(const QString &appVersion, const QString &executable)
{
    return lineOf({{QStringLiteral("op"), QStringLiteral("hello")},
                   {QStringLiteral("version"), appVersion},
                   {QStringLiteral("executable"), executable}});
}

// Splits the URLs, in order, over as many open requests as needed; each but the last has "more"
// set to true. An empty list still gives one line, with an empty array.
QList<QByteArray> openLines(const QList<QUrl> &urls, const QString &token)
{
    QList<QByteArray> lines;
    QJsonArray chunk;
    // Counts the URLs alone, not the token or the other fields, so openChunkBytes has to leave
    // room for those below maxLineBytes.
    qsizetype bytes = 0;
    const auto flush = [&](bool more) {
        lines.append(lineOf({{QStringLiteral("op"), QStringLiteral("open")},
                             {QStringLiteral("urls"), chunk},
                             {QStringLiteral("token"), token},
                             {QStringLiteral("more"), more}}));
        chunk = QJsonArray();
        bytes = 0;
    };
    for (const QUrl &url : urls) {
        const QByteArray encoded = url.toEncoded();
        // Counted as sent: quoted and separated.
        const qsizetype size = encoded.size() + 3;
        // With a limit of 100, URLs of 57, 37 and 47 bytes count as 60, 40 and 50: the first two
        // fill one line exactly and the third starts the next. A URL above the limit still goes
        // out, on a line without others.
        if (!chunk.isEmpty() && bytes + size > openChunkBytes)
            flush(true);
        chunk.append(QString::fromLatin1(encoded));
        bytes += size;
    }
    flush(false);
    return lines;
}

QByteArray activateLine(const QString &token)
{
    return lineOf({{QStringLiteral("op"), QStringLiteral("activate")}, {QStringLiteral("token"), token}});
}

QByteArray quitLine()
{
    return lineOf({{QStringLiteral("op"), QStringLiteral("quit")}});
}

QByteArray filesLine()
{
    return lineOf({{QStringLiteral("op"), QStringLiteral("files")}});
}

// "ok" is inserted after the copy, so it replaces an "ok" among the given fields.
QByteArray okLine(const QJsonObject &fields)
{
    QJsonObject object = fields;
    object.insert(QStringLiteral("ok"), true);
    return lineOf(object);
}

QByteArray errorLine(const QString &error)
{
    return lineOf({{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}});
}

// Gives nothing for text that is not a JSON object or has another protocol version. A missing "ok"
// reads as a refusal, not as success.
std::optional<Reply> parseReply(const QByteArray &line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject())
        return std::nullopt;
    Reply reply;
    reply.fields = document.object();
    if (reply.fields.value(QStringLiteral("v")).toInt(-1) != version)
        return std::nullopt;
    reply.ok = reply.fields.value(QStringLiteral("ok")).toBool(false);
    reply.error = reply.fields.value(QStringLiteral("error")).toString();
    return reply;
}

// Skips entries that fail the check instead of rejecting the list as parseRequest does; a reply
// without "urls" gives an empty list.
QList<QUrl> urlsOf(const Reply &reply)
{
    QList<QUrl> urls;
    for (const QJsonValue &value : reply.fields.value(QStringLiteral("urls")).toArray()) {
        QUrl url;
        if (!urlProblem(value, url))
            urls.append(url);
    }
    return urls;
}

} // namespace InstanceProtocol
