#pragma once

#include "support/ScriptedModelServer.h"

#include <QRegularExpression>

#include <atomic>
#include <functional>
#include <memory>

// The model server that the tests of a freezing server stop, in this process or in one of
// its own: one slot, which it says in /props; the first chat request is answered slowly
// (a sign of life every 100 ms for a minute while it "reads"), every later one at once,
// with the name "Acme Invoice" and the number in the file's name. `took` runs, on the
// server's thread, for each chat request taken.
inline void scriptFreezingServer(ScriptedModelServer &server, std::function<void()> took = {})
{
    using Server = ScriptedModelServer;
    server.on("/health", Server::status(200));
    server.on("/props", Server::status(200, R"({"total_slots":1})"));
    auto chats = std::make_shared<std::atomic_int>(0);
    server.on(Server::chatPath, [chats, took = std::move(took)](const Server::Request &request) {
        if (took)
            took();
        const QRegularExpressionMatch number =
            QRegularExpression(QStringLiteral("f(\\d+)\\.txt")).match(QString::fromUtf8(request.body));
        const QByteArray name = QStringLiteral(R"({"name":"Acme Invoice %1"})").arg(4400 + number.captured(1).toInt()).toUtf8();
        if (chats->fetch_add(1) == 0)
            return Server::streamedChat(name, 60'000, 100, 2, 600);
        return Server::streamedChat(name, 10, 20, 2);
    });
}
