// Naming by content against a slow model server that answers one request at a time:
// `files` text files, each answer taking `answer` seconds of which `reading` are spent
// reading the prompt (sign-of-life events every second meanwhile, as llama-server sends
// when asked), with the application's own time limit (60 s of silence) and services.
// Prints when each file got its name and whether any kept its own. A server that does not
// say how many requests it serves is run with --no-slots, one that sends nothing while it
// reads the prompt (as Ollama) with --quiet.
//
// With --freeze-after the server freezes that many seconds into naming (as one stopped with
// SIGSTOP: it still accepts connections and answers nothing, not even /health), and the
// program prints how long it took from the freeze until the notice under the list says so.
// --limit sets the application's limit of silence (LanguageModelNamingTimeout).
//
//   build/release/bench/naming_slow_server [--files 9] [--answer 22] [--reading 15] [--no-slots] [--quiet]
//   build/release/bench/naming_slow_server --files 5 --freeze-after 2 [--limit 60]
//
// The answer is streamed when the client asks for a stream, else sent whole after the
// same time, and a request whose client left keeps the server busy until it would have
// been answered (as llama-server does with an answer it does not stream).

#include "support/NamingController.h"
#include "support/ScriptedModelServer.h"

#include "ai/LocalModelServices.h"
#include "session/RenamePreviewViewModel.h"
#include "window/files/NoticeTexts.h"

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
    parser.addOption({"quiet", "The server sends nothing while it reads the prompt."});
    parser.addOption({"freeze-after", "Freeze the server this many seconds into naming.", "seconds"});
    parser.addOption({"limit", "The longest silence before a request is given up.", "seconds", "60"});
    parser.process(app);
    const bool freezes = parser.isSet("freeze-after");
    const int freezeMs = int(parser.value("freeze-after").toDouble() * 1000);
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
    const int progress = parser.isSet("quiet") ? 0 : readingMs / 1000;
    server.on(Server::chatPath, [answerMs, readingMs, progress](const Server::Request &request) {
        const QRegularExpressionMatch number = QRegularExpression(QStringLiteral("f(\\d+)\\.txt")).match(QString::fromUtf8(request.body));
        const QByteArray name = QStringLiteral(R"({"name":"Acme Invoice %1"})").arg(4400 + number.captured(1).toInt()).toUtf8();
        if (Server::wantsStream(request))
            return Server::streamedChat(name, readingMs, answerMs - readingMs, 8, progress);
        Server::Response whole = Server::chatAnswer(name);
        whole.delayMs = answerMs;
        return whole;
    });

    ModelSettings settings = ModelSettings::forEndpoint(server.endpoint());
    settings.namingTimeout = std::chrono::milliseconds(qint64(parser.value("limit").toDouble() * 1000));
    auto ai = LocalModelServices::makeShared(settings);
    const std::unique_ptr<RenamePreviewViewModel> controller = namingController(ai);
    RenamePreviewViewModel &model = *controller;

    QElapsedTimer clock;
    bool started = false;
    // Naming has begun: files are listed and their requests under way.
    bool naming = false;
    std::optional<qint64> frozenAt;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!started && ai->isAvailable()) {
            started = true;
            std::printf("server: one request at a time, %.1f s an answer (%.1f s reading, %s), slots %s; limit: %.0f s of silence\n",
                        answerMs / 1000.0, readingMs / 1000.0, progress ? "a sign of life every second" : "silent",
                        parser.isSet("no-slots") ? "not reported" : "reported (1)",
                        settings.namingTimeout.count() / 1000.0);
            clock.start();
            model.addFiles({QUrl::fromLocalFile(dir.filePath("files"))});
            return;
        }
        if (freezes && !frozenAt && clock.elapsed() >= freezeMs) {
            server.setFrozen(true);
            frozenAt = clock.elapsed();
            std::printf("server frozen at %.1f s, with %d requests sent\n", *frozenAt / 1000.0, int(server.chats().size()));
        }
        naming |= model.isAINamingActive();
        if (frozenAt) {
            // The notice shows what the user reads under the list, whenever it shows.
            for (const NoticeText &notice : noticeTexts(NoticeInputs::of(model))) {
                if (notice.kind != NoticeText::Kind::aiFailed)
                    continue;
                std::printf("notice %.1f s after the freeze (%s): \"%s\"\n", (clock.elapsed() - *frozenAt) / 1000.0,
                            model.isAINamingActive() ? "naming still under way" : "naming ended",
                            qPrintable(notice.message));
                app.exit(0);
                return;
            }
            return;
        }
        if (!naming || model.isAINamingActive())
            return;
        int named = 0;
        for (const RenameRow &row : model.rows()) {
            const bool got = row.newName.startsWith(QStringLiteral("Acme Invoice"));
            named += got ? 1 : 0;
            std::printf("  %s -> %s\n", qPrintable(row.oldName), qPrintable(row.newName));
        }
        const auto failure = model.aiNamingFailure();
        std::printf("%d of %d files named in %.1f s; %d requests sent, %d given up, %d health checks; %s\n", named,
                    files, clock.elapsed() / 1000.0, int(server.chats().size()), server.abandonedCount(),
                    int(server.paths().count("/health")),
                    failure ? qPrintable(QStringLiteral("%1 kept their names").arg(failure->count)) : "none kept its name");
        app.exit(named == files ? 0 : 1);
    });
    watch.start(100);
    return app.exec();
}
