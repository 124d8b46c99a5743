// Sandboxes for the web view plug-in's tests: a cache home of their own and
// a source folder standing in for the plug-in's runtime resources.
#pragma once

#include "WebRuntimeBinder.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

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

} // namespace orv::webview::test
