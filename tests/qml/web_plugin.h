#pragma once

// The web view plug-in as the program loads it, from beside the built
// program. Its QML module stays for the process.
#include "main/StartupOptions.h"
#include "program_env.h"

#include <QFileInfo>
#include <QLibrary>

namespace orv::test {

inline bool loadWebViewPlugin()
{
    static const bool loaded = [] {
        QLibrary library(orv::app::webViewLibraryPath(QFileInfo(builtProgram()).absolutePath()));
        library.setLoadHints(QLibrary::PreventUnloadHint);
        return library.load();
    }();
    return loaded;
}

} // namespace orv::test
