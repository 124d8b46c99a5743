#include "webview_test_support.h"

#include "RuntimeLibrary.h"

#include <QCryptographicHash>
#include <QFile>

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
    using CallsFn = const char* (*)();
    auto calls = reinterpret_cast<CallsFn>(runtimeSymbol(binder.runtimeModule(), "fake_runtime_calls"));
    return calls ? QString::fromUtf8(calls()) : QString();
}

} // namespace orv::webview::test
