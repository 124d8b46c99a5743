// Sandboxes for the web view plug-in's tests: a cache home of their own and
// a source folder standing in for the plug-in's runtime resources; our built
// runtime loaded once, and pages served from a loopback port.
#pragma once

#include "LivicoreApi.h"
#include "WebRuntimeBinder.h"
#include "test_env.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QRgb>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

class QTcpSocket;

namespace orv::webview::test {

QByteArray sha256Hex(const QByteArray& bytes);
QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

// A manifest in the shipped layout (CRLF line ends) with (path, sha256) entries.
QByteArray manifestJson(const QList<QPair<QString, QByteArray>>& files);

class RuntimeSandbox {
public:
    RuntimeSandbox();  // points XDG_CACHE_HOME at a fresh folder
    ~RuntimeSandbox(); // and back

    bool isValid() const { return m_cache.isValid() && m_source.isValid(); }
    QString cacheHome() const { return m_cache.path(); }
    QString sourceRoot() const { return m_source.path(); }

    // Puts a runtime library into the source folder under the runtime's file
    // name with a manifest listing it; returns the library's bytes.
    QByteArray useRuntime(const QString& libraryPath);
    void writeManifest(const QByteArray& manifest);
    QByteArray manifest() const { return m_manifest; }

    // Where the current manifest's files are extracted to.
    QString cacheFolder() const;
    RuntimeSource source(int lockTimeoutMs = 30000) const;

private:
    QTemporaryDir m_cache;
    QTemporaryDir m_source;
    QByteArray m_previousCacheHome;
    QByteArray m_manifest;
};

// The calls a fake runtime loaded by the binder has recorded, one a line.
QString fakeRuntimeCalls(const WebRuntimeBinder& binder);

// Chromium's first start under load is slow.
constexpr int kRuntimeDeadlineMs = 60000;
// For the recording runtime tables, whose notifications come through the
// event loop.
constexpr int kRecordingDeadlineMs = 10000;

// Our built runtime, loaded and started once for the process. The table
// stays empty when the library cannot be loaded.
const LivicoreApi& builtRuntimeApi();
// The same table, or null when the runtime could not be loaded.
const LivicoreApi* realRuntime();

// An opaque pixel within 2 of `expected` in each channel.
bool sameColour(QRgb pixel, QRgb expected);

// Serves fixed pages by path over HTTP/1.0 on 127.0.0.1. Other paths get a
// 404 carrying `missingBody`, or no body at all when it is empty.
class LoopbackPageServer {
public:
    explicit LoopbackPageServer(QHash<QByteArray, QByteArray> pages = {}, QByteArray missingBody = {});

    void page(const QByteArray& path, const QByteArray& html) { m_pages[path] = html; }
    QByteArray address(const QByteArray& path) const;
    QUrl url(const QByteArray& path) const { return QUrl(QString::fromLatin1(address(path))); }
    bool isListening() const { return m_server.isListening(); }

protected:
    // Answers every path with this page.
    std::optional<QByteArray> m_everyPath;

private:
    void answer(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QByteArray, QByteArray> m_pages;
    QByteArray m_missingBody;
    QHash<QTcpSocket*, QByteArray> m_requests;
};

// Serves one page at every path; url() is its address.
class OnePageServer : public LoopbackPageServer {
public:
    explicit OnePageServer(QByteArray html) { m_everyPath = std::move(html); }
    using LoopbackPageServer::url;
    QUrl url() const { return url("/page"); }
};

} // namespace orv::webview::test
