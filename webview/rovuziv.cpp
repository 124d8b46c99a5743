#include "rovuziv.h"

#include "WebRuntimeBinder.h"

namespace {
orv::webview::WebRuntimeBinder& processBinder()
{
    static orv::webview::WebRuntimeBinder binder;
    return binder;
}
} // namespace

extern "C" bool rovuziv_initialize()
{
    return processBinder().initialize();
}

extern "C" const char* rovuziv_last_error()
{
    return processBinder().lastError();
}
