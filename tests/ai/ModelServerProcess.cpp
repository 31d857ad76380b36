// A model server in a process of its own, for tests that stop it with SIGSTOP as a user may
// (Ctrl+Z in its terminal): the system still accepts connections to it, and nothing
// answers them. It answers as scriptFreezingServer says.
//
// Prints its port on the first line, then "chat" for each chat request it takes.

#include "ai/FreezingServerScript.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ScriptedModelServer server;
    if (!server.isListening())
        return 1;
    scriptFreezingServer(server, [] {
        std::fputs("chat\n", stdout);
        std::fflush(stdout);
    });
    std::printf("%d\n", int(server.port()));
    std::fflush(stdout);
    return app.exec();
}
