// Loading the web runtime module by absolute path, one file per platform.
#pragma once

#include <QString>

namespace orv::webview {

// The runtime's file name, in the manifest, the resources and the cache folder.
inline QString runtimeFileName() { return QStringLiteral(ORV_LIVICORE_FILE_NAME); }

// Loads the module at nativePath and nothing else: no search path is used.
// On failure returns null and sets error to the user-facing text.
void* loadRuntimeLibrary(const QString& nativePath, QString* error);

// The address of an exported name, or null.
void* runtimeSymbol(void* module, const char* name);

} // namespace orv::webview
