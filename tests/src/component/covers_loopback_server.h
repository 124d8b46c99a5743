#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace orv::test {

// A tiny HTTP/1.0 server on the loopback interface, run by the test thread's
// event loop. Each request's headers are read, then the answer function
// writes whatever the case needs; a null answer keeps the connection silent.
class LoopbackHttpServer {
public:
    using Answer = std::function<void(QTcpSocket&)>;

    explicit LoopbackHttpServer(Answer answer) : m_answer(std::move(answer))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl url(const QString& path = QStringLiteral("/cover.png")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    int requests() const { return m_requests.load(); }

    static QByteArray response(const QByteArray& body, qint64 announcedLength = -1)
    {
        QByteArray head = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n";
        head += "Content-Length: " + QByteArray::number(announcedLength >= 0 ? announcedLength : body.size()) +
                "\r\n\r\n";
        return head + body;
    }

    // Answers every request with body and closes the connection.
    static Answer serve(const QByteArray& body)
    {
        return [body](QTcpSocket& socket) {
            socket.write(response(body));
            socket.disconnectFromHost();
        };
    }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            auto received = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                received->append(socket->readAll());
                if (!received->contains("\r\n\r\n") || received->isEmpty())
                    return;
                received->clear();
                ++m_requests;
                if (m_answer)
                    m_answer(*socket);
            });
            m_sockets.emplace_back(socket);
        }
    }

    Answer m_answer;
    QTcpServer m_server;
    std::vector<QPointer<QTcpSocket>> m_sockets;
    std::atomic<int> m_requests{0};
};

} // namespace orv::test
