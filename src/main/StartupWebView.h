#pragma once

#include <QString>

class QLibrary;

namespace orv::app {

// Loads the web view plug-in through library and starts it. The library
// object stays with the caller; the plug-in stays mapped after it is gone.
// On failure returns false and puts into error the plug-in's own last error
// when its start failed, else the library object's error.
bool loadWebViewPlugin(QLibrary& library, const QString& path, QString* error);

} // namespace orv::app
