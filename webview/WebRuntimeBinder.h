// Extracts, checks, loads, binds and starts the web runtime, and keeps what
// the plug-in knows about it. The plug-in owns one for the process; GUI
// thread only.
#pragma once

#include "LivicoreApi.h"
#include "RuntimeExtraction.h"

#include <QByteArray>

namespace orv::webview {

class WebRuntimeBinder {
public:
    explicit WebRuntimeBinder(RuntimeSource source = {});

    // True on success or when already initialised; false with lastError set.
    bool initialize();

    // The last error as UTF-8, "" when there is none; valid until the next initialize().
    const char* lastError() const { return m_lastError.constData(); }

    bool isInitialized() const { return m_initialized; }
    void* runtimeModule() const { return m_module; }
    const LivicoreApi& api() const { return m_api; }

private:
    bool fail(const QString& error);

    RuntimeSource m_source;
    bool m_initialized = false;
    QByteArray m_lastError;
    void* m_module = nullptr; // never unloaded
    LivicoreApi m_api;
};

} // namespace orv::webview
