#include "rovuziv.h"

#include "VedaDiziBackend.h"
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
    if (!processBinder().initialize())
        return false;
    orv::webview::registerWebViewTypes(&processBinder().api());
    return true;
}

extern "C" const char* rovuziv_last_error()
{
    return processBinder().lastError();
}
