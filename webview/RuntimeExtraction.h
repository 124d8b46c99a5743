// Copying the carried runtime files into the per-user cache folder, each
// checked against the manifest's SHA-256 before it is written or used.
#pragma once

#include <QString>
#include <QStringList>

namespace orv::webview {

// Where the manifest ("manifest.json") and the files it lists are read from.
struct RuntimeSource {
    QString root = QStringLiteral(":/orvwebview/runtime");
    int lockTimeoutMs = 30000;
};

struct ExtractedRuntime {
    QString folder;              // empty after a failure
    QStringList verifiedPaths;   // manifest paths now in place with their digest
};

// The cache folder for a manifest: GenericCacheLocation/OrvWebView/<sha256 of its bytes>.
QString runtimeCacheFolder(const QByteArray& manifestBytes);

// A manifest path must stay inside the cache folder.
bool isSafeRuntimePath(const QString& path);

// Extracts every file the manifest lists. On failure returns an empty folder
// and sets error; files extracted by earlier entries stay.
ExtractedRuntime extractRuntime(const RuntimeSource& source, QString* error);

} // namespace orv::webview
