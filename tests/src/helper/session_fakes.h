#pragma once

#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"
#include "settings_sandbox.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace orv::test {

// Long enough for the helper's worker and the fake servers on a loaded machine.
constexpr int kSessionDeadlineMs = 10000;

// What the fake object store saw and how it answers. initOss blocks while
// the gate is closed.
struct FakeOssState {
    std::atomic<int> created{0};
    std::atomic<int> initCalls{0};
    std::atomic<int> linkCalls{0};
    std::atomic<int> lastScene{-1};
    std::atomic<bool> lastAccelerated{true};
    std::atomic<bool> initResult{true};

    std::mutex mutex;
    std::condition_variable cv;
    bool gateOpen = true;

    void closeGate()
    {
        std::lock_guard<std::mutex> lock(mutex);
        gateOpen = false;
    }
    void openGate()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            gateOpen = true;
        }
        cv.notify_all();
    }
};

class FakeOssClient final : public UserHelperOssClient {
public:
    FakeOssClient(std::shared_ptr<FakeOssState> state, int serial) : m_state(std::move(state)), m_serial(serial) {}

    bool initOss(bool accelerated, int scene) override
    {
        ++m_state->initCalls;
        m_state->lastScene = scene;
        m_state->lastAccelerated = accelerated;
        std::unique_lock<std::mutex> lock(m_state->mutex);
        m_state->cv.wait(lock, [this] { return m_state->gateOpen; });
        return m_state->initResult.load();
    }

    QString getDownloadLink(int bucketKind, const QString& key) override
    {
        ++m_state->linkCalls;
        if (key.isEmpty())
            return {};
        return QStringLiteral("https://oss.test/b%1/%2?sig=%3-%4")
            .arg(bucketKind)
            .arg(key)
            .arg(m_serial)
            .arg(m_state->linkCalls.load());
    }

private:
    std::shared_ptr<FakeOssState> m_state;
    int m_serial;
};

// A recording of every outside call the session makes.
struct SessionRecorder {
    struct EngineUser {
        int uid;
        int level;
        QString nick;
        QString realName;
    };
    QList<EngineUser> engineUsers;
    int clearCredentials = 0;
    int loginSuccess = 0;
    int logoutSuccess = 0;
    QDateTime clock = QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC);
    std::shared_ptr<FakeOssState> oss = std::make_shared<FakeOssState>();

    UserHelperServices services(std::shared_ptr<UserHelperRequests> requests = nullptr)
    {
        UserHelperServices s;
        s.requests = std::move(requests);
        auto state = oss;
        s.createOssClient = [state]() -> std::unique_ptr<UserHelperOssClient> {
            return std::make_unique<FakeOssClient>(state, ++state->created);
        };
        s.clearOssCredentials = [this] { ++clearCredentials; };
        s.setEngineUser = [this](int uid, int level, const QString& nick, const QString& real) {
            engineUsers.append({uid, level, nick, real});
        };
        s.loginSuccess = [this] { ++loginSuccess; };
        s.logoutSuccess = [this] { ++logoutSuccess; };
        s.now = [this] { return clock; };
        return s;
    }
};

inline QJsonObject recordOf(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

inline QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A user record as the login screen receives it.
inline QString sampleUserText(int id = 4711, const QString& token = QStringLiteral("tok-secret-0123456789"))
{
    return QStringLiteral(R"({"id":%1,"nick":"Mei","realName":"Li Mei","phone":"13800001111","zone":"86",)"
                          R"("tokeninfo":{"token":"%2","loginType":2},)"
                          R"("profile":[{"type":3,"val":"x"},{"type":20,"val":"105"}]})")
        .arg(id)
        .arg(token);
}

// An HTTP/1.1 server on 127.0.0.1 that records each request and answers it
// from a table of replies by path. While held, answers wait for release().
class HttpStub {
public:
    struct Request {
        QString path;
        QUrlQuery query;
        QJsonObject body;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
    };

    HttpStub()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                accept(socket);
        });
    }

    bool listening() const { return m_server.isListening(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    void setReply(const QString& path, Reply reply) { m_replies.insert(path, std::move(reply)); }
    void hold() { m_hold = true; }
    void release()
    {
        m_hold = false;
        const auto waiting = m_waiting;
        m_waiting.clear();
        for (const auto& w : waiting)
            answer(w.first, w.second);
    }
    const QList<Request>& requests() const { return m_requests; }
    int waitingCount() const { return int(m_waiting.size()); }

private:
    void accept(QTcpSocket* socket)
    {
        socket->setParent(&m_server);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            m_buffers[socket] += socket->readAll();
            handle(socket);
        });
    }

    void handle(QTcpSocket* socket)
    {
        const QByteArray& buf = m_buffers[socket];
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray& line : buf.left(end).split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-length:"))
                length = l.mid(15).trimmed().toLongLong();
        }
        if (buf.size() < end + 4 + length)
            return;
        const QList<QByteArray> requestLine = buf.left(buf.indexOf("\r\n")).split(' ');
        const QUrl target(QString::fromLatin1(requestLine.value(1)));
        Request request{target.path(), QUrlQuery(target), QJsonDocument::fromJson(buf.mid(end + 4, length)).object()};
        m_requests.append(request);
        m_buffers.remove(socket);
        if (m_hold)
            m_waiting.append({socket, request.path});
        else
            answer(socket, request.path);
    }

    void answer(QTcpSocket* socket, const QString& path)
    {
        const Reply reply = m_replies.value(path, Reply{404, QByteArray("{}")});
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Stub\r\n" +
                         "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                         QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
        socket->write(out);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QString, Reply> m_replies;
    QList<Request> m_requests;
    QList<QPair<QTcpSocket*, QString>> m_waiting;
    bool m_hold = false;
};

} // namespace orv::test
