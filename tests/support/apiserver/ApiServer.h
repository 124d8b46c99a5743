#pragma once

// The loopback API server (apiserver.py) from a test: start it, point the
// client at baseUrl(), script answers and read back what was sent. See the
// comment at the top of apiserver.py for the answers and route modules.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

#include "test_env.h"

#ifndef ORV_APISERVER_LINKED
#error "link orv_test_apiserver"
#endif

namespace orv::test {

// One request as the server received it.
struct ApiRequest {
    int seq = 0;
    QString method;
    QString path;
    QString query; // raw, order kept
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const
    {
        for (const auto& h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return {};
    }
    bool hasHeader(const QByteArray& name) const
    {
        for (const auto& h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    // Decoded query items in the order sent ("+" is a space, as in a form).
    QList<QPair<QString, QString>> queryItems() const
    {
        QString text = query;
        text.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrlQuery(text).queryItems(QUrl::FullyDecoded);
    }
    QString queryValue(const QString& key) const
    {
        for (const auto& item : queryItems())
            if (item.first == key)
                return item.second;
        return {};
    }
    // Decoded fields of an urlencoded body, in order.
    QList<QPair<QString, QString>> formItems() const
    {
        QString text = QString::fromUtf8(body);
        text.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrlQuery(text).queryItems(QUrl::FullyDecoded);
    }
};

class ApiServer {
public:
    struct Options {
        bool tls = false;
        QStringList routes; // route module names; empty: all routes_*.py
        int idleLimitSeconds = 600;
        int readyDeadlineMs = 60000;
    };

    ApiServer() : ApiServer(Options{}) {}
    explicit ApiServer(Options options) : m_options(std::move(options)) {}
    ~ApiServer() { stop(); }
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;

    // Starts the server and waits until it listens. False with a reason in
    // *error when it does not come up before the deadline.
    bool start(QString* error = nullptr)
    {
        if (!m_dir.isValid())
            return fail(error, QStringLiteral("no temporary folder"));
        const QString portFile = m_dir.filePath(QStringLiteral("port.json"));
        const QString script = sourceDir() + QStringLiteral("/tests/support/apiserver/apiserver.py");
        QStringList args{script,
                         QStringLiteral("--port-file"),
                         portFile,
                         QStringLiteral("--parent-pid"),
                         QString::number(QCoreApplication::applicationPid()),
                         QStringLiteral("--idle-limit"),
                         QString::number(m_options.idleLimitSeconds)};
        if (m_options.tls)
            args << QStringLiteral("--tls") << QStringLiteral("--cert-dir") << m_dir.filePath(QStringLiteral("tls"));
        if (!m_options.routes.isEmpty())
            args << QStringLiteral("--routes") << m_options.routes.join(QLatin1Char(','));
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->start(python3Program(), args);
        QElapsedTimer waited;
        waited.start();
        // Which way the start failed, and when, tells a machine short of
        // processes from a slow one.
        if (!m_process->waitForStarted(m_options.readyDeadlineMs))
            return fail(error, QStringLiteral("python3 did not start after %1 ms: %2")
                                   .arg(waited.elapsed())
                                   .arg(m_process->errorString()));
        QDeadlineTimer deadline(m_options.readyDeadlineMs);
        while (!QFile::exists(portFile)) {
            if (m_process->state() == QProcess::NotRunning)
                return fail(error, QStringLiteral("the server ended at start"));
            if (deadline.hasExpired())
                return fail(error, QStringLiteral("the server wrote no port file after %1 ms").arg(waited.elapsed()));
            m_process->waitForFinished(50);
        }
        QFile file(portFile);
        if (!file.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("unreadable port file"));
        const QJsonObject info = QJsonDocument::fromJson(file.readAll()).object();
        m_port = info.value(QStringLiteral("port")).toInt();
        m_controlPort = info.value(QStringLiteral("control_port")).toInt();
        m_scheme = info.value(QStringLiteral("scheme")).toString();
        m_certificate = info.value(QStringLiteral("cert")).toString();
        if (!m_port || !m_controlPort)
            return fail(error, QStringLiteral("bad port file"));
        if (!control(QStringLiteral("GET"), QStringLiteral("/__control/ping")).isObject())
            return fail(error, QStringLiteral("the control port does not answer"));
        return true;
    }

    void stop()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(10000);
        }
        m_process.reset();
    }

    // "http://127.0.0.1:<port>" (https with tls), no trailing slash.
    QString baseUrl() const { return QStringLiteral("%1://127.0.0.1:%2").arg(m_scheme).arg(m_port); }
    QString url(const QString& path) const { return baseUrl() + path; }
    // Where the control paths ("/__control/...") are served.
    QString controlUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_controlPort); }
    int port() const { return m_port; }
    QString certificatePath() const { return m_certificate; }

    // Answers: see apiserver.py ("Answers"); "path" is required.
    bool script(const QJsonObject& answer) { return ok(control(QStringLiteral("POST"), QStringLiteral("/__control/script"), answer)); }
    // A static file: "path", "content_b64" and the options in apiserver.py.
    bool serveFile(const QJsonObject& spec) { return ok(control(QStringLiteral("POST"), QStringLiteral("/__control/file"), spec)); }
    bool serveFile(const QString& path, const QByteArray& content, QJsonObject options = {})
    {
        options.insert(QStringLiteral("path"), path);
        options.insert(QStringLiteral("content_b64"), QString::fromLatin1(content.toBase64()));
        return serveFile(options);
    }
    bool clearRequests() { return ok(control(QStringLiteral("POST"), QStringLiteral("/__control/clear"))); }
    bool reset() { return ok(control(QStringLiteral("POST"), QStringLiteral("/__control/reset"))); }
    // Forgets the scripted answers only: files stay served for pages still loading them.
    bool clearScripts() { return ok(control(QStringLiteral("POST"), QStringLiteral("/__control/unscript"))); }

    // Every recorded request (or those of one path), oldest first.
    QList<ApiRequest> requests(const QString& path = QString())
    {
        QString target = QStringLiteral("/__control/requests");
        if (!path.isEmpty())
            target += QStringLiteral("?path=") + QString::fromLatin1(QUrl::toPercentEncoding(path));
        QList<ApiRequest> out;
        const QJsonValue list = control(QStringLiteral("GET"), target);
        for (const QJsonValue& v : list.toArray()) {
            const QJsonObject o = v.toObject();
            ApiRequest r;
            r.seq = o.value(QStringLiteral("seq")).toInt();
            r.method = o.value(QStringLiteral("method")).toString();
            r.path = o.value(QStringLiteral("path")).toString();
            r.query = o.value(QStringLiteral("query")).toString();
            for (const QJsonValue& h : o.value(QStringLiteral("headers")).toArray()) {
                const QJsonArray pair = h.toArray();
                r.headers.append({pair.at(0).toString().toUtf8(), pair.at(1).toString().toUtf8()});
            }
            r.body = QByteArray::fromBase64(o.value(QStringLiteral("body_b64")).toString().toLatin1());
            out.append(r);
        }
        return out;
    }

    // Waits until at least count requests of the path were recorded.
    bool waitForRequests(const QString& path, int count, int deadlineMs = 30000)
    {
        QDeadlineTimer deadline(deadlineMs);
        while (requests(path).size() < count) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // One call of the control port; an undefined value on failure.
    QJsonValue control(const QString& method, const QString& path, const QJsonObject& body = {})
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_controlPort).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setTransferTimeout(30000);
        QNetworkReply* reply = method == QLatin1String("GET")
                                   ? manager.get(request)
                                   : manager.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        const QByteArray data = reply->readAll();
        const bool good = reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        if (!good)
            return QJsonValue(QJsonValue::Undefined);
        const QJsonDocument doc = QJsonDocument::fromJson(data);
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }

private:
    static bool ok(const QJsonValue& v) { return v.toObject().value(QStringLiteral("ok")).toBool(); }
    bool fail(QString* error, const QString& why)
    {
        if (error)
            *error = why;
        stop();
        return false;
    }

    Options m_options;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    int m_controlPort = 0;
    QString m_scheme = QStringLiteral("http");
    QString m_certificate;
};

} // namespace orv::test
