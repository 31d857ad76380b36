// A stand-in for the desktop's file manager on a private session bus: it owns
// org.freedesktop.FileManager1, prints every ShowItems call as a line "CALL" followed by
// the URIs, one per line, and "END", and holds the answers until a line on its standard
// input says "REPLY" (answer them) or "ERROR" (fail them). It prints "READY" once it owns
// the name.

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
        for (const QDBusMessage &call : std::as_const(m_held)) {
            QDBusConnection::sessionBus().send(fail ? call.createErrorReply(QDBusError::Failed, "refused")
                                                    : call.createReply());
        }
        m_held.clear();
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
        char line[64] = {};
        const ssize_t got = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (got <= 0) {
            app.quit();
            return;
        }
        fake.answer(QByteArray(line).startsWith("ERROR"));
    });
    std::printf("READY\n");
    std::fflush(stdout);
    return app.exec();
}

#include "FakeFileManager.moc"
