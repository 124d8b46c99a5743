// A tiny HTTP(S) server on the loopback address for the download tests. It
// answers each request with the reply its route gives and counts the paths
// asked for. It runs on the test's thread, so the test's waits drive it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>

namespace drop_test {

struct Reply {
    QByteArray head;         // status line and headers, without the blank line
    QByteArray body;         // sent at once after the head
    bool keepOpen = false;   // leave the connection open after the body
};

inline Reply okReply(const QByteArray& body, const QByteArray& type = "image/png")
{
    return {"HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
                + "\r\nConnection: close",
            body};
}

inline Reply redirectReply(const QByteArray& location)
{
    return {"HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close", {}};
}

class LoopbackServer {
public:
    using Route = std::function<Reply(const QByteArray& path)>;

    // A plain server, or a TLS one when a configuration is given.
    explicit LoopbackServer(Route route, const QSslConfiguration* tls = nullptr)
        : m_route(std::move(route))
    {
        if (tls) {
            auto* ssl = new QSslServer;
            ssl->setSslConfiguration(*tls);
            m_server.reset(ssl);
        } else {
            m_server.reset(new QTcpServer);
        }
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                serve(socket);
        });
        m_server->listen(QHostAddress::LocalHost);
    }

    ~LoopbackServer()
    {
        for (const QPointer<QTcpSocket>& s : m_open) {
            if (s)
                s->abort();
        }
    }

    bool listening() const { return m_server->isListening(); }
    quint16 port() const { return m_server->serverPort(); }
    QUrl url(const QString& path, const char* scheme = "http") const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(QLatin1String(scheme)).arg(port()).arg(path));
    }
    int hits(const QByteArray& path) const { return m_hits.value(path); }

private:
    void serve(QTcpSocket* socket)
    {
        socket->setParent(m_server.get());
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n") || buffer->isEmpty())
                return;
            const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            const QByteArray path = line.size() > 1 ? line.at(1) : QByteArray("/");
            ++m_hits[path];
            const Reply reply = m_route(path);
            socket->write(reply.head + "\r\n\r\n");
            socket->write(reply.body);
            if (reply.keepOpen)
                m_open << socket;
            else
                socket->disconnectFromHost();
        });
    }

    Route m_route;
    std::unique_ptr<QTcpServer> m_server;
    QHash<QByteArray, int> m_hits;
    QList<QPointer<QTcpSocket>> m_open;
};

} // namespace drop_test
