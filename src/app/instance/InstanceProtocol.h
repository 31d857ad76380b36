#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

// What a launch says to the running instance over the instance socket: one JSON object
// per line, each answered by one line.
//
//   {"v":1,"op":"hello","version":"0.1.0","executable":"/usr/bin/quorvantile"}
//        answered with the instance's own "version" and "executable"
//   {"v":1,"op":"open","urls":["file:///home/a/b%20c.txt",...],"token":"...","more":false}
//        files to add, as percent-encoded file URLs with absolute paths; "more": true
//        means the list goes on in the next open line and nothing is added before its end
//   {"v":1,"op":"activate","token":"..."}   bring the window forward
//   {"v":1,"op":"quit"}                      quit, as the Quit command does
//   {"v":1,"op":"files"}                     the list's files in "urls", and what else
//                                            tests read (test instances only)
//
// Answers: {"v":1,"ok":true,...} or {"v":1,"ok":false,"error":"..."}. A request of
// another protocol version, an unknown op, a line over maxLineBytes, a URL that is not
// percent-encoded, not a file URL or not an absolute local path is refused as a whole:
// nothing of it is acted on. The token is the sender's window activation token
// (XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID), empty when it had none.
namespace InstanceProtocol {

constexpr int version = 1;
// Program arguments are bounded by ARG_MAX (2 MiB); a sender splits longer lists.
constexpr qsizetype maxLineBytes = 4 * 1024 * 1024;
// What the sender puts into one open line at most.
constexpr qsizetype openChunkBytes = 1024 * 1024;

struct Request
{
    enum class Op { hello, open, activate, quit, files };
    Op op = Op::hello;
    QString appVersion; // hello
    QString executable; // hello
    QList<QUrl> urls;   // open
    bool more = false;  // open
    QString token;      // open, activate
};

struct Reply
{
    bool ok = false;
    QString error;
    QJsonObject fields;
};

// The request on a line (without its "\n"), or why it is refused.
std::variant<Request, QString> parseRequest(const QByteArray &line);

// The lines a sender writes, each ending in "\n".
QByteArray helloLine(const QString &appVersion, const QString &executable);
// One open line per chunk of the list, every one but the last marked "more".
QList<QByteArray> openLines(const QList<QUrl> &urls, const QString &token);
QByteArray activateLine(const QString &token);
QByteArray quitLine();
QByteArray filesLine();

// The answers, each ending in "\n".
QByteArray okLine(const QJsonObject &fields = {});
QByteArray errorLine(const QString &error);
std::optional<Reply> parseReply(const QByteArray &line);

// The URLs as the protocol sends them: percent-encoded text.
QJsonArray encodedUrls(const QList<QUrl> &urls);
// The URLs of a reply's "urls" field (the files op), strictly parsed; invalid ones left out.
QList<QUrl> urlsOf(const Reply &reply);

} // namespace InstanceProtocol
