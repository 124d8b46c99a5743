#include "LivicoreApi.h"

#include "RuntimeLibrary.h"

#include <QLoggingCategory>

namespace orv::webview {

Q_LOGGING_CATEGORY(lcRuntimeApi, "orv.webview.runtime")

namespace {
template <typename Fn>
void resolveOne(void* module, const char* name, Fn& slot)
{
    slot = reinterpret_cast<Fn>(runtimeSymbol(module, name));
    if (!slot)
        qCDebug(lcRuntimeApi).noquote() << name;
}
} // namespace

void resolveLivicoreApi(void* module, LivicoreApi& api)
{
    if (api.mbCreateWebView)
        return;
#define ORV_LIVICORE_RESOLVE(name) resolveOne(module, #name, api.name);
    ORV_LIVICORE_API_NAMES(ORV_LIVICORE_RESOLVE)
    ORV_LIVICORE_QSV_NAMES(ORV_LIVICORE_RESOLVE)
#undef ORV_LIVICORE_RESOLVE
}

bool hasRequiredLivicoreExports(const LivicoreApi& api)
{
    return api.mbCreateWebView && api.mbDestroyWebView && api.mbOnPaintBitUpdated && api.mbRunJs;
}

} // namespace orv::webview
