#include "ROvuZivPlugin.h"

#include <QQmlModuleRegistration>
#include <QtQml/qqml.h>

extern "C" void qml_register_types_ROvuZiv()
{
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
