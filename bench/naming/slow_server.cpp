// Naming by content against a slow model server that answers one request at a time:
// `files` text files, each answer taking `answer` seconds of which `reading` are spent
// reading the prompt (sign-of-life events every second meanwhile, as llama-server sends
// when asked), with the application's own time limit (60 s of silence) and services.
// Prints when each file got its name and whether any kept its own. A server that does not
// say how many requests it serves is run with --no-slots.
//
//   build/release/bench/naming_slow_server [--files 9] [--answer 22] [--reading 15] [--no-slots]
//
// The answer is streamed when the client asks for a stream, else sent whole after the
// same time, and a request whose client left keeps the server busy until it would have
// been answered (as llama-server does with an answer it does not stream).

#include "support/NamingController.h"
#include "support/ScriptedModelServer.h"

#include "ai/LocalModelServices.h"
#include "session/RenamePreviewViewModel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using Server = ScriptedModelServer;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"files", "Files to name.", "count", "9"});
    parser.addOption({"answer", "Seconds per answer.", "seconds", "22"});
    parser.addOption({"reading", "Seconds of each answer spent reading the prompt.", "seconds", "15"});
    parser.addOption({"no-slots", "The server does not say how many requests it serves."});
    parser.process(app);
    const int files = parser.value("files").toInt();
    const int answerMs = int(parser.value("answer").toDouble() * 1000);
    const int readingMs = int(parser.value("reading").toDouble() * 1000);

    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    QDir().mkpath(dir.filePath("files"));
    for (int i = 1; i <= files; ++i) {
        QFile file(dir.filePath(QStringLiteral("files/f%1.txt").arg(i, 2, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        file.write(QStringLiteral("INVOICE %1\nAcme Corporation\n").arg(4400 + i).toUtf8());
    }

    Server server;
    server.setKeepsWorkingWhenAbandoned(true);
    server.on("/health", Server::status(200));
    server.on("/v1/models", Server::status(200, R"({"data":[{"id":"slow-model"}]})"));
    if (!parser.isSet("no-slots"))
        server.on("/props", Server::status(200, R"({"total_slots":1})"));
    server.on(Server::chatPath, [answerMs, readingMs](const Server::Request &request) {
        const QRegularExpressionMatch number = QRegularExpression(QStringLiteral("f(\\d+)\\.txt")).match(QString::fromUtf8(request.body));
        const QByteArray name = QStringLiteral(R"({"name":"Acme Invoice %1"})").arg(4400 + number.captured(1).toInt()).toUtf8();
        if (Server::wantsStream(request))
            return Server::streamedChat(name, readingMs, answerMs - readingMs, 8, readingMs / 1000);
        Server::Response whole = Server::chatAnswer(name);
        whole.delayMs = answerMs;
        return whole;
    });

    auto ai = LocalModelServices::makeShared(ModelSettings::forEndpoint(server.endpoint()));
    const std::unique_ptr<RenamePreviewViewModel> controller = namingController(ai);
    RenamePreviewViewModel &model = *controller;

    QElapsedTimer clock;
    bool started = false;
    // Naming has begun: files are listed and their requests under way.
    bool naming = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!started && ai->isAvailable()) {
            started = true;
            std::printf("server: one request at a time, %.1f s an answer (%.1f s reading), slots %s; limit: 60 s of silence\n",
                        answerMs / 1000.0, readingMs / 1000.0, parser.isSet("no-slots") ? "not reported" : "reported (1)");
            clock.start();
            model.addFiles({QUrl::fromLocalFile(dir.filePath("files"))});
            return;
        }
        naming |= model.isAINamingActive();
        if (!naming || model.isAINamingActive())
            return;
        int named = 0;
        for (const RenameRow &row : model.rows()) {
            const bool got = row.newName.startsWith(QStringLiteral("Acme Invoice"));
            named += got ? 1 : 0;
            std::printf("  %s -> %s\n", qPrintable(row.oldName), qPrintable(row.newName));
        }
        const auto failure = model.aiNamingFailure();
        std::printf("%d of %d files named in %.1f s; %d requests sent, %d given up; %s\n", named, files,
                    clock.elapsed() / 1000.0, int(server.chats().size()), server.abandonedCount(),
                    failure ? qPrintable(QStringLiteral("%1 kept their names").arg(failure->count)) : "none kept its name");
        app.exit(named == files ? 0 : 1);
    });
    watch.start(100);
    return app.exec();
}
