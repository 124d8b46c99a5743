#include "ROvuZivPlugin.h"

#include "VedaDiziBackend.h"
#include "WebEngineView.h"
#include "rovuziv.h"

#include <QQmlModuleRegistration>
#include <QtQml/qqml.h>

extern "C" void qml_register_types_ROvuZiv()
{
    // A view completed in a program that never started the runtime starts it then.
    orv::webview::setWebRuntimeInitializer([](QString* error) {
        if (rovuziv_initialize())
            return true;
        if (error)
            *error = QString::fromUtf8(rovuziv_last_error());
        return false;
    });
    orv::webview::registerWebViewQmlTypes();
    qmlRegisterModule("ROvuZiv", 1, 0);
}

namespace {
// Binds the URI to the registration function while the library is loaded.
const QQmlModuleRegistration g_registration("ROvuZiv", qml_register_types_ROvuZiv);
} // namespace

ROvuZivPlugin::ROvuZivPlugin(QObject* parent) : QQmlEngineExtensionPlugin(parent)
{
    // Keeps the registration function linked in when the plug-in is used statically.
    volatile auto registration = &qml_register_types_ROvuZiv;
    Q_UNUSED(registration);
}
