// A web runtime that records every call by name, for the plug-in's tests.
// Built in variants that lack one entry point each (FAKE_RUNTIME_WITHOUT_*).
#include "fake_runtime.h"

#include <mutex>
#include <string>

struct livicore_view_ {
    int unused = 0;
};

namespace {
std::mutex g_mutex;
std::string g_calls;
std::string g_snapshot;

void record(const char* name)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls += name;
    g_calls += '\n';
}
} // namespace

extern "C" {

const char* fake_runtime_calls(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_snapshot = g_calls;
    return g_snapshot.c_str();
}

#ifndef FAKE_RUNTIME_WITHOUT_START
void qsv_start_runtime(void) { record("qsv_start_runtime"); }
#endif

mbWebView mbCreateWebView(void)
{
    record("mbCreateWebView");
    return new livicore_view_;
}

void mbDestroyWebView(mbWebView view)
{
    record("mbDestroyWebView");
    delete view;
}

void mbSetHandle(mbWebView, void*) { record("mbSetHandle"); }
void mbSetTransparent(mbWebView, bool) { record("mbSetTransparent"); }
void qsv_set_callbacks(mbWebView, qsv_navigation_callback, qsv_load_started_callback, qsv_progress_callback,
                       qsv_close_requested_callback)
{
    record("qsv_set_callbacks");
}
void qsv_set_document_script(mbWebView, const char*) { record("qsv_set_document_script"); }
void qsv_inject_document_script(mbWebView, mbWebFrameHandle, int, void*) { record("qsv_inject_document_script"); }
void qsv_set_user_agent(mbWebView, const char*) { record("qsv_set_user_agent"); }
void qsv_prepare_view(mbWebView, const char*, const char*, qsv_prepared_callback, void*)
{
    record("qsv_prepare_view");
}
void qsv_set_settings(mbWebView, const qsv_settings*) { record("qsv_set_settings"); }
void qsv_set_background(mbWebView, uint32_t) { record("qsv_set_background"); }
void mbResize(mbWebView, int, int) { record("mbResize"); }
void mbSetZoomFactor(mbWebView, float) { record("mbSetZoomFactor"); }
void mbLoadURL(mbWebView, const char*) { record("mbLoadURL"); }
void mbLoadHtmlWithBaseUrl(mbWebView, const char*, const char*) { record("mbLoadHtmlWithBaseUrl"); }
#ifndef FAKE_RUNTIME_WITHOUT_RUNJS
void mbRunJs(mbWebView, mbWebFrameHandle, const char*, bool, mbRunJsCallback, void*, void*) { record("mbRunJs"); }
#endif
const char* mbJsToString(mbJsExecState, mbJsValue)
{
    record("mbJsToString");
    return "";
}
#ifndef FAKE_RUNTIME_WITHOUT_GOBACK
void mbGoBack(mbWebView) { record("mbGoBack"); }
#endif
void mbGoForward(mbWebView) { record("mbGoForward"); }
void mbStopLoading(mbWebView) { record("mbStopLoading"); }
void qsv_reload(mbWebView, int) { record("qsv_reload"); }
void qsv_edit(mbWebView, const char*) { record("qsv_edit"); }
void mbSetFocus(mbWebView) { record("mbSetFocus"); }
void mbKillFocus(mbWebView) { record("mbKillFocus"); }
bool mbFireMouseEvent(mbWebView, unsigned, int, int, unsigned)
{
    record("mbFireMouseEvent");
    return true;
}
bool mbFireMouseWheelEvent(mbWebView, int, int, int, unsigned)
{
    record("mbFireMouseWheelEvent");
    return true;
}
bool mbFireKeyDownEvent(mbWebView, unsigned, unsigned, bool)
{
    record("mbFireKeyDownEvent");
    return true;
}
bool mbFireKeyUpEvent(mbWebView, unsigned, unsigned, bool)
{
    record("mbFireKeyUpEvent");
    return true;
}
bool mbFireKeyPressEvent(mbWebView, unsigned, unsigned, bool)
{
    record("mbFireKeyPressEvent");
    return true;
}
void mbNetSetMIMEType(mbNetJob, const char*) { record("mbNetSetMIMEType"); }
void mbNetSetData(mbNetJob, const void*, int) { record("mbNetSetData"); }
void mbNetCancelRequest(mbNetJob) { record("mbNetCancelRequest"); }
void qsv_clear_cache(qsv_clear_cache_callback, void*) { record("qsv_clear_cache"); }
void mbOnPaintBitUpdated(mbWebView, mbPaintBitUpdatedCallback, void*) { record("mbOnPaintBitUpdated"); }
void mbOnTitleChanged(mbWebView, mbTitleChangedCallback, void*) { record("mbOnTitleChanged"); }
void mbOnURLChanged(mbWebView, mbURLChangedCallback, void*) { record("mbOnURLChanged"); }
void mbOnLoadingFinish(mbWebView, mbLoadingFinishCallback, void*) { record("mbOnLoadingFinish"); }
void mbOnConsole(mbWebView, mbConsoleCallback, void*) { record("mbOnConsole"); }
void mbOnLoadUrlBegin(mbWebView, mbLoadUrlBeginCallback, void*) { record("mbOnLoadUrlBegin"); }
void mbOnDidCreateScriptContext(mbWebView, mbDidCreateScriptContextCallback, void*)
{
    record("mbOnDidCreateScriptContext");
}
void mbOnJsQuery(mbWebView, mbJsQueryCallback, void*) { record("mbOnJsQuery"); }

} // extern "C"
