#include "RuntimeLibrary.h"

#include <QFile>

#include <dlfcn.h>

namespace orv::webview {

void* loadRuntimeLibrary(const QString& nativePath, QString* error)
{
    // A path with a slash is opened as given; dlopen never searches for it.
    void* module = dlopen(QFile::encodeName(nativePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module && error) {
        const char* reason = dlerror();
        *error = QStringLiteral("Cannot load %1 (%2)")
                     .arg(nativePath, reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown error"));
    }
    return module;
}

void* runtimeSymbol(void* module, const char* name)
{
    return module ? dlsym(module, name) : nullptr;
}

} // namespace orv::webview
