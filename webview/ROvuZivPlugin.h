// The QML engine extension plug-in of module "ROvuZiv". The module's types
// are registered as soon as the library is loaded (see ROvuZivPlugin.cpp),
// so the engine only needs the plug-in when it loads the library itself.
#pragma once

#include "orvwebview_global.h"

#include <QQmlEngineExtensionPlugin>

extern "C" ORV_WEBVIEW_EXPORT void qml_register_types_ROvuZiv();

class ROvuZivPlugin : public QQmlEngineExtensionPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlEngineExtensionInterface_iid FILE "ROvuZivPlugin.json")

public:
    explicit ROvuZivPlugin(QObject* parent = nullptr);
};
