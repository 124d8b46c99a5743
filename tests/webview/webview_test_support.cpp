#include "webview_test_support.h"

#include "RuntimeLibrary.h"
#include "fake_runtime.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTcpSocket>

namespace orv::webview::test {

QByteArray sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray manifestJson(const QList<QPair<QString, QByteArray>>& files)
{
    QByteArray json = "{\r\n    \"engine\": \"test\",\r\n    \"files\": [";
    for (qsizetype i = 0; i < files.size(); ++i) {
        json += i ? ",\r\n" : "\r\n";
        json += "        { \"path\": \"" + files[i].first.toUtf8() + "\", \"sha256\": \"" + files[i].second + "\" }";
    }
    json += "\r\n    ]\r\n}\r\n";
    return json;
}

RuntimeSandbox::RuntimeSandbox() : m_previousCacheHome(qgetenv("XDG_CACHE_HOME"))
{
    qputenv("XDG_CACHE_HOME", m_cache.path().toLocal8Bit());
}

RuntimeSandbox::~RuntimeSandbox()
{
    qputenv("XDG_CACHE_HOME", m_previousCacheHome);
}

QByteArray RuntimeSandbox::useRuntime(const QString& libraryPath)
{
    const QByteArray bytes = readFile(libraryPath);
    writeFile(sourceRoot() + "/" + runtimeFileName(), bytes);
    writeManifest(manifestJson({{runtimeFileName(), sha256Hex(bytes)}}));
    return bytes;
}

void RuntimeSandbox::writeManifest(const QByteArray& manifest)
{
    m_manifest = manifest;
    writeFile(sourceRoot() + "/manifest.json", manifest);
}

QString RuntimeSandbox::cacheFolder() const
{
    return cacheHome() + "/OrvWebView/" + QString::fromLatin1(sha256Hex(m_manifest));
}

RuntimeSource RuntimeSandbox::source(int lockTimeoutMs) const
{
    RuntimeSource source;
    source.root = sourceRoot();
    source.lockTimeoutMs = lockTimeoutMs;
    return source;
}

QString fakeRuntimeCalls(const WebRuntimeBinder& binder)
{
    auto calls = reinterpret_cast<FakeRuntimeCallsFn*>(runtimeSymbol(binder.runtimeModule(), "fake_runtime_calls"));
    return calls ? QString::fromUtf8(calls()) : QString();
}

const LivicoreApi& builtRuntimeApi()
{
    static LivicoreApi api;
    static bool started = false;
    if (!started) {
        started = true;
        QString error;
        if (void* module = loadRuntimeLibrary(orv::test::builtFile(ORV_LIVICORE_BUILT), &error)) {
            resolveLivicoreApi(module, api);
            if (api.qsv_start_runtime)
                api.qsv_start_runtime();
        }
    }
    return api;
}

const LivicoreApi* realRuntime()
{
    const LivicoreApi& api = builtRuntimeApi();
    return api.mbCreateWebView ? &api : nullptr;
}

bool sameColour(QRgb pixel, QRgb expected)
{
    return qAbs(qRed(pixel) - qRed(expected)) <= 2 && qAbs(qGreen(pixel) - qGreen(expected)) <= 2 &&
           qAbs(qBlue(pixel) - qBlue(expected)) <= 2 && qAlpha(pixel) == 255;
}

LoopbackPageServer::LoopbackPageServer(QHash<QByteArray, QByteArray> pages, QByteArray missingBody)
    : m_pages(std::move(pages)), m_missingBody(std::move(missingBody))
{
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    m_server.listen(QHostAddress::LocalHost);
}

QByteArray LoopbackPageServer::address(const QByteArray& path) const
{
    return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort()) + path;
}

void LoopbackPageServer::answer(QTcpSocket* socket)
{
    QByteArray& request = m_requests[socket];
    request += socket->readAll();
    if (!request.contains("\r\n\r\n"))
        return;
    const QByteArray path = request.split(' ').value(1);
    m_requests.remove(socket);
    const auto page = m_pages.constFind(path);
    QByteArray response;
    if (m_everyPath || page != m_pages.constEnd()) {
        const QByteArray& html = m_everyPath ? *m_everyPath : *page;
        response = "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                   QByteArray::number(html.size()) + "\r\nConnection: close\r\n\r\n" + html;
    } else if (m_missingBody.isEmpty()) {
        response = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    } else {
        response = "HTTP/1.0 404 Not Found\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                   QByteArray::number(m_missingBody.size()) + "\r\nConnection: close\r\n\r\n" + m_missingBody;
    }
    socket->write(response);
    socket->disconnectFromHost();
}

} // namespace orv::webview::test
