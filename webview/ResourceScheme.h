// Serves "qrc:" requests of a page from the application's resources.
#pragma once

#include "LivicoreApi.h"

namespace orv::webview {

// Answers the runtime's load-URL-begin: false lets the runtime load a URL
// that is not "qrc:"; a "qrc:" URL is answered from the resources, or
// cancelled when it has a host, a relative path or no such resource, and
// gives true. Any thread.
bool serveResourceRequest(const LivicoreApi& api, const char* url, mbNetJob job);

} // namespace orv::webview
