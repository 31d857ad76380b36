// A stand-in for the desktop's file manager on a private session bus: it owns
// org.freedesktop.FileManager1, prints every ShowItems call as a line "CALL" followed by
// the URIs, one per line, and "END", and holds the answers: each line on its standard
// input answers the oldest call held, "REPLY" with success, "ERROR" with a failure. It
// prints "READY" once it owns the name.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

class FakeFileManager final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    void answer(bool fail)
    {
        if (m_held.isEmpty())
            return;
        const QDBusMessage call = m_held.takeFirst();
        QDBusConnection::sessionBus().send(fail ? call.createErrorReply(QDBusError::Failed, "refused")
                                                : call.createReply());
    }

public slots:
    void ShowItems(const QStringList &uris, const QString &)
    {
        setDelayedReply(true);
        m_held.append(message());
        std::printf("CALL\n");
        for (const QString &uri : uris)
            std::printf("%s\n", uri.toUtf8().constData());
        std::printf("END\n");
        std::fflush(stdout);
    }

private:
    QList<QDBusMessage> m_held;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakeFileManager fake;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fake, QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.FileManager1"))) {
        std::fprintf(stderr, "could not own org.freedesktop.FileManager1\n");
        return 1;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            app.quit();
            return;
        }
        for (const QByteArray &line : QByteArray(buffer, got).split('\n')) {
            if (!line.isEmpty())
                fake.answer(line == "ERROR");
        }
    });
    std::printf("READY\n");
    std::fflush(stdout);
    return app.exec();
}

#include "FakeFileManager.moc"
