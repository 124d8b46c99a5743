#include "main/StartupWebView.h"

#include "rovuziv.h"

#include <QLibrary>

namespace orv::app {
namespace {

// Qt names no reason when a loaded library lacks a symbol; say which.
QString missingExport(const QLibrary& library, const char* symbol)
{
    if (!library.isLoaded())
        return library.errorString();
    return QStringLiteral("Cannot resolve symbol \"%1\" in %2").arg(QLatin1String(symbol), library.fileName());
}

} // namespace

bool loadWebViewPlugin(QLibrary& library, const QString& path, QString* error)
{
    using Initialize = RovuzivInitializeFn*;
    using LastError = RovuzivLastErrorFn*;

    library.setFileName(path);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    QString text;
    const auto initialize = reinterpret_cast<Initialize>(library.resolve("rovuziv_initialize"));
    if (!initialize) {
        text = missingExport(library, "rovuziv_initialize");
    } else if (initialize()) {
        return true;
    } else if (const auto lastError = reinterpret_cast<LastError>(library.resolve("rovuziv_last_error"))) {
        const char* message = lastError();
        text = QString::fromUtf8(message ? message : "");
    } else {
        text = missingExport(library, "rovuziv_last_error");
    }
    if (error)
        *error = text;
    return false;
}

} // namespace orv::app
