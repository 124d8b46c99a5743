// The table of the web runtime's entry points, resolved by name from the
// loaded runtime module. A name the runtime lacks stays null.
#pragma once

#include "livicore.h"

#define ORV_LIVICORE_API_NAMES(X)                                                                            \
    X(mbCreateWebView)                                                                                       \
    X(mbDestroyWebView)                                                                                      \
    X(mbSetHandle)                                                                                           \
    X(mbSetTransparent)                                                                                      \
    X(mbResize)                                                                                              \
    X(mbSetZoomFactor)                                                                                       \
    X(mbLoadURL)                                                                                             \
    X(mbLoadHtmlWithBaseUrl)                                                                                 \
    X(mbRunJs)                                                                                               \
    X(mbJsToString)                                                                                          \
    X(mbGoBack)                                                                                              \
    X(mbGoForward)                                                                                           \
    X(mbStopLoading)                                                                                         \
    X(mbSetFocus)                                                                                            \
    X(mbKillFocus)                                                                                           \
    X(mbFireMouseEvent)                                                                                      \
    X(mbFireMouseWheelEvent)                                                                                 \
    X(mbFireKeyDownEvent)                                                                                    \
    X(mbFireKeyUpEvent)                                                                                      \
    X(mbFireKeyPressEvent)                                                                                   \
    X(mbNetSetMIMEType)                                                                                      \
    X(mbNetSetData)                                                                                          \
    X(mbNetCancelRequest)                                                                                    \
    X(mbOnPaintBitUpdated)                                                                                   \
    X(mbOnTitleChanged)                                                                                      \
    X(mbOnURLChanged)                                                                                        \
    X(mbOnLoadingFinish)                                                                                     \
    X(mbOnConsole)                                                                                           \
    X(mbOnLoadUrlBegin)                                                                                      \
    X(mbOnDidCreateScriptContext)                                                                            \
    X(mbOnJsQuery)

// The runtime's own "qsv_" functions, looked up by name in the same module
// (never through the system's library search).
#define ORV_LIVICORE_QSV_NAMES(X)                                                                            \
    X(qsv_start_runtime)                                                                                     \
    X(qsv_set_callbacks)                                                                                     \
    X(qsv_set_document_script)                                                                               \
    X(qsv_inject_document_script)                                                                            \
    X(qsv_set_user_agent)                                                                                    \
    X(qsv_prepare_view)                                                                                      \
    X(qsv_set_settings)                                                                                      \
    X(qsv_set_background)                                                                                    \
    X(qsv_reload)                                                                                            \
    X(qsv_edit)                                                                                              \
    X(qsv_clear_cache)

namespace orv::webview {

struct LivicoreApi {
#define ORV_LIVICORE_DECLARE(name) decltype(&::name) name = nullptr;
    ORV_LIVICORE_API_NAMES(ORV_LIVICORE_DECLARE)
    ORV_LIVICORE_QSV_NAMES(ORV_LIVICORE_DECLARE)
#undef ORV_LIVICORE_DECLARE
};

// Fills every entry of the table from the module. Runs once per module: a
// table whose mbCreateWebView is already set is left alone.
void resolveLivicoreApi(void* module, LivicoreApi& api);

// True when the entry points a web view cannot live without are all there.
bool hasRequiredLivicoreExports(const LivicoreApi& api);

} // namespace orv::webview
