#pragma once

// The program's web view plug-in, loaded once per test process as the
// program loads it at start, so screens that import its module compile.
#include "main/StartupOptions.h"
#include "main/StartupWebView.h"
#include "program_env.h"

#include <QFileInfo>
#include <QLibrary>
#include <QString>

#include <mutex>

namespace orv::test {

// False with the reason when the plug-in cannot be loaded here.
inline bool loadWebViewPlugin(QString* error = nullptr)
{
    static QLibrary library;
    static bool loaded = false;
    static QString why;
    static std::once_flag once;
    std::call_once(once, [] {
        // Chromium refuses its sandbox as root and has no GPU here.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        const QString folder = QFileInfo(orv::test::builtProgram()).absolutePath();
        loaded = orv::app::loadWebViewPlugin(library, orv::app::webViewLibraryPath(folder), &why);
    });
    if (error)
        *error = why;
    return loaded;
}

} // namespace orv::test
