// Stand-in for the web runtime: it draws no pages yet. Each call does the
// least that keeps a caller safe: views are distinct live handles, scripts
// report "no value", and the prepared and cache-cleared callbacks are
// answered once, at once, on the calling thread.
#include "livicore.h"

#include <mutex>
#include <unordered_set>

struct livicore_view_ {
    int unused = 0;
};

namespace {
std::mutex g_viewsMutex;
std::unordered_set<mbWebView> g_views;
} // namespace

extern "C" {

void qsv_start_runtime(void) {}

mbWebView mbCreateWebView(void)
{
    auto* view = new livicore_view_;
    std::lock_guard<std::mutex> lock(g_viewsMutex);
    g_views.insert(view);
    return view;
}

void mbDestroyWebView(mbWebView view)
{
    std::lock_guard<std::mutex> lock(g_viewsMutex);
    if (g_views.erase(view) != 0)
        delete view;
}

void mbSetHandle(mbWebView, void*) {}
void mbSetTransparent(mbWebView, bool) {}

void qsv_set_callbacks(mbWebView, qsv_navigation_callback, qsv_load_started_callback, qsv_progress_callback,
                       qsv_close_requested_callback)
{
}

void qsv_set_document_script(mbWebView, const char*) {}
void qsv_inject_document_script(mbWebView, mbWebFrameHandle, int, void*) {}
void qsv_set_user_agent(mbWebView, const char*) {}

void qsv_prepare_view(mbWebView view, const char*, const char*, qsv_prepared_callback prepared, void*)
{
    if (prepared)
        prepared(view);
}

void qsv_set_settings(mbWebView, const qsv_settings*) {}
void qsv_set_background(mbWebView, uint32_t) {}
void mbResize(mbWebView, int, int) {}
void mbSetZoomFactor(mbWebView, float) {}
void mbLoadURL(mbWebView, const char*) {}
void mbLoadHtmlWithBaseUrl(mbWebView, const char*, const char*) {}

void mbRunJs(mbWebView view, mbWebFrameHandle, const char*, bool, mbRunJsCallback callback, void* param, void*)
{
    if (callback)
        callback(view, param, nullptr, 0);
}

const char* mbJsToString(mbJsExecState, mbJsValue) { return ""; }

void mbGoBack(mbWebView) {}
void mbGoForward(mbWebView) {}
void mbStopLoading(mbWebView) {}
void qsv_reload(mbWebView, int) {}
void qsv_edit(mbWebView, const char*) {}
void mbSetFocus(mbWebView) {}
void mbKillFocus(mbWebView) {}
bool mbFireMouseEvent(mbWebView, unsigned, int, int, unsigned) { return false; }
bool mbFireMouseWheelEvent(mbWebView, int, int, int, unsigned) { return false; }
bool mbFireKeyDownEvent(mbWebView, unsigned, unsigned, bool) { return false; }
bool mbFireKeyUpEvent(mbWebView, unsigned, unsigned, bool) { return false; }
bool mbFireKeyPressEvent(mbWebView, unsigned, unsigned, bool) { return false; }
void mbNetSetMIMEType(mbNetJob, const char*) {}
void mbNetSetData(mbNetJob, const void*, int) {}
void mbNetCancelRequest(mbNetJob) {}

void qsv_clear_cache(qsv_clear_cache_callback done, void* context)
{
    if (done)
        done(nullptr, context);
}

void mbOnPaintBitUpdated(mbWebView, mbPaintBitUpdatedCallback, void*) {}
void mbOnTitleChanged(mbWebView, mbTitleChangedCallback, void*) {}
void mbOnURLChanged(mbWebView, mbURLChangedCallback, void*) {}
void mbOnLoadingFinish(mbWebView, mbLoadingFinishCallback, void*) {}
void mbOnConsole(mbWebView, mbConsoleCallback, void*) {}
void mbOnLoadUrlBegin(mbWebView, mbLoadUrlBeginCallback, void*) {}
void mbOnDidCreateScriptContext(mbWebView, mbDidCreateScriptContextCallback, void*) {}
void mbOnJsQuery(mbWebView, mbJsQueryCallback, void*) {}

} // extern "C"
