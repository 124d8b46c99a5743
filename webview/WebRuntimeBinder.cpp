#include "WebRuntimeBinder.h"

#include "RuntimeLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QtQml/qqml.h>

namespace orv::webview {

WebRuntimeBinder::WebRuntimeBinder(RuntimeSource source) : m_source(std::move(source)) {}

bool WebRuntimeBinder::fail(const QString& error)
{
    m_lastError = error.toUtf8();
    return false;
}

bool WebRuntimeBinder::initialize()
{
    if (m_initialized)
        return true;

    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return fail(QStringLiteral("rovuziv_initialize must run on the GUI thread after QGuiApplication construction"));

    QString error;
    const ExtractedRuntime extracted = extractRuntime(m_source, &error);
    if (extracted.folder.isEmpty())
        return fail(error);

    const QString runtimePath = QDir::toNativeSeparators(QDir(extracted.folder).absoluteFilePath(runtimeFileName()));
    // Only a file whose digest was just checked is ever loaded.
    if (!extracted.verifiedPaths.contains(runtimeFileName()))
        return fail(QStringLiteral("Cannot load %1 (not listed in the runtime manifest)").arg(runtimePath));

    m_module = loadRuntimeLibrary(runtimePath, &error);
    if (!m_module)
        return fail(error);

    resolveLivicoreApi(m_module, m_api);
    // qsv_start_runtime is called right below; a runtime without it is refused, not called through null.
    if (!hasRequiredLivicoreExports(m_api) || !m_api.qsv_start_runtime)
        return fail(QStringLiteral("The bundled VedaDizi runtime is missing required API exports"));

    m_api.qsv_start_runtime();
    qmlRegisterModule("ROvuZiv", 1, 0);
    m_initialized = true;
    m_lastError.clear();
    return true;
}

} // namespace orv::webview
