#pragma once

#include <QString>

// The work root and the engine's folders below it.
namespace orv::paths {

// The work root, falling back to the application's local data location;
// created on every call.
QString workRoot();
void setWorkRoot(const QString& path);

// Absolute path of a folder or file below the work root.
QString underWorkRoot(const QString& relative);
QString cacheDir();
QString undoCacheDir();

// Makes sure the engine's working folders exist, replacing a file of the
// same name.
void ensureWorkFolders();

} // namespace orv::paths
