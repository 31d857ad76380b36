#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// A small HTTP server for update-check tests. Each path answers with a scripted response;
// it counts the connections it accepts and records the request paths. With a certificate
// and key it speaks TLS.
class FeedServer : public QTcpServer
{
public:
    struct Response
    {
        QByteArray head;          // status line and headers, without the blank line
        QByteArray body;
        bool silentAfterHead = false; // sends the head, then nothing, and keeps the connection
    };

    QHash<QByteArray, Response> responses;
    QList<QByteArray> requestedPaths;
    int connections = 0;
    QSslCertificate certificate;
    QSslKey key;

    static Response ok(const QByteArray &body)
    {
        return {"HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\nConnection: close",
                body};
    }
    static Response status(int code, const QByteArray &phrase)
    {
        return {"HTTP/1.1 " + QByteArray::number(code) + " " + phrase + "\r\nContent-Length: 0\r\nConnection: close", {}};
    }
    static Response redirect(const QByteArray &location)
    {
        return {"HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close", {}};
    }

    QByteArray url(const QByteArray &path) const
    {
        return (certificate.isNull() ? "http://127.0.0.1:" : "https://127.0.0.1:") + QByteArray::number(serverPort()) + path;
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        ++connections;
        QTcpSocket *socket = nullptr;
        if (certificate.isNull()) {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
        } else {
            auto *secure = new QSslSocket(this);
            secure->setSocketDescriptor(descriptor);
            secure->setLocalCertificate(certificate);
            secure->setPrivateKey(key);
            secure->startServerEncryption();
            socket = secure;
        }
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            const QByteArray path = requestLine.value(1);
            buffer->clear();
            requestedPaths.append(path);
            const Response response = responses.value(path, status(404, "Not Found"));
            socket->write(response.head + "\r\n\r\n");
            if (response.silentAfterHead)
                return;
            socket->write(response.body);
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};

inline QByteArray appcast(const QList<QByteArray> &versions, const QByteArray &link = "https://quorvantile.example/releases")
{
    QByteArray items;
    for (const QByteArray &version : versions)
        items += "<item><title>Quorvantile " + version + "</title><link>" + link + "/" + version +
                 "</link><sparkle:version>" + version + "</sparkle:version></item>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>Quorvantile</title>" + items + "</channel></rss>";
}
