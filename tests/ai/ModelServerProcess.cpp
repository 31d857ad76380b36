// A model server in a process of its own, for tests that stop it with SIGSTOP as a user may
// (Ctrl+Z in its terminal): the system still accepts connections to it, and nothing
// answers them. One slot, which it says in /props; the first chat request is answered
// slowly (a sign of life every 100 ms for a minute while it "reads"), every later one at
// once, with the name "Acme Invoice" and the number in the file's name.
//
// Prints its port on the first line, then "chat" for each chat request it takes.

#include "support/ScriptedModelServer.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <atomic>
#include <cstdio>

using Server = ScriptedModelServer;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Server server;
    if (!server.isListening())
        return 1;
    server.on("/health", Server::status(200));
    server.on("/props", Server::status(200, R"({"total_slots":1})"));
    auto chats = std::make_shared<std::atomic_int>(0);
    server.on(Server::chatPath, [chats](const Server::Request &request) {
        std::fputs("chat\n", stdout);
        std::fflush(stdout);
        const QRegularExpressionMatch number =
            QRegularExpression(QStringLiteral("f(\\d+)\\.txt")).match(QString::fromUtf8(request.body));
        const QByteArray name = QStringLiteral(R"({"name":"Acme Invoice %1"})").arg(4400 + number.captured(1).toInt()).toUtf8();
        if (chats->fetch_add(1) == 0)
            return Server::streamedChat(name, 60'000, 100, 2, 600);
        return Server::streamedChat(name, 10, 20, 2);
    });
    std::printf("%d\n", int(server.port()));
    std::fflush(stdout);
    return app.exec();
}
