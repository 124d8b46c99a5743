// The web runtime's C interface: what the plug-in calls and what every
// runtime library it carries (ours, and the tests' fakes) exports.
// A view is an opaque pointer-sized handle; texts are zero-terminated UTF-8.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#if defined(LIVICORE_BUILD)
#  if defined(_WIN32)
#    define LIVICORE_API __declspec(dllexport)
#  else
#    define LIVICORE_API __attribute__((visibility("default")))
#  endif
#else
#  define LIVICORE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct livicore_view_* mbWebView;
typedef void* mbWebFrameHandle;
typedef void* mbJsExecState;
typedef int64_t mbJsValue;
typedef void* mbNetJob;

// The frame value that names a view's main frame.
#define LIVICORE_MAIN_FRAME ((mbWebFrameHandle)(intptr_t)-2)

typedef struct mbRect {
    int x;
    int y;
    int w;
    int h;
} mbRect;

typedef struct qsv_settings {
    uint64_t flags;
    const char* encoding;
} qsv_settings;

// Notifications; param is the user parameter given when registering.
typedef void (*mbPaintBitUpdatedCallback)(mbWebView view, void* param, const void* pixels, const mbRect* rect,
                                          int width, int height);
typedef void (*mbTitleChangedCallback)(mbWebView view, void* param, const char* title);
typedef void (*mbURLChangedCallback)(mbWebView view, void* param, const char* url, bool canGoBack,
                                     bool canGoForward);
typedef void (*mbLoadingFinishCallback)(mbWebView view, void* param, mbWebFrameHandle frame, const char* url,
                                        int result, const char* reason);
typedef void (*mbConsoleCallback)(mbWebView view, void* param, int level, const char* message, const char* source,
                                  unsigned line, const char* stack);
typedef bool (*mbLoadUrlBeginCallback)(mbWebView view, void* param, const char* url, mbNetJob job);
typedef void (*mbDidCreateScriptContextCallback)(mbWebView view, void* param, mbWebFrameHandle frame,
                                                 void* context, int extensionGroup, int worldId);
typedef void (*mbJsQueryCallback)(mbWebView view, void* param, mbJsExecState es, int64_t queryId,
                                  int customMsg, const char* request);
typedef void (*mbRunJsCallback)(mbWebView view, void* param, mbJsExecState es, mbJsValue value);

typedef int (*qsv_navigation_callback)(mbWebView view, int navigationType, const char* url, int mainFrame);
typedef void (*qsv_load_started_callback)(mbWebView view);
typedef void (*qsv_progress_callback)(mbWebView view, int percent);
typedef void (*qsv_close_requested_callback)(mbWebView view);
typedef void (*qsv_prepared_callback)(mbWebView view);
typedef void (*qsv_clear_cache_callback)(void* ignored, void* context);

LIVICORE_API void qsv_start_runtime(void);

LIVICORE_API mbWebView mbCreateWebView(void);
LIVICORE_API void mbDestroyWebView(mbWebView view);
LIVICORE_API void mbSetHandle(mbWebView view, void* window);
LIVICORE_API void mbSetTransparent(mbWebView view, bool transparent);

LIVICORE_API void qsv_set_callbacks(mbWebView view, qsv_navigation_callback navigation,
                                    qsv_load_started_callback loadStarted, qsv_progress_callback progress,
                                    qsv_close_requested_callback closeRequested);
LIVICORE_API void qsv_set_document_script(mbWebView view, const char* script);
LIVICORE_API void qsv_inject_document_script(mbWebView view, mbWebFrameHandle frame, int worldId, void* context);
LIVICORE_API void qsv_set_user_agent(mbWebView view, const char* userAgent);
LIVICORE_API void qsv_prepare_view(mbWebView view, const char* localStoragePath, const char* cookieFilePath,
                                   qsv_prepared_callback prepared, void* reserved);
LIVICORE_API void qsv_set_settings(mbWebView view, const qsv_settings* settings);
LIVICORE_API void qsv_set_background(mbWebView view, uint32_t argb);

LIVICORE_API void mbResize(mbWebView view, int width, int height);
LIVICORE_API void mbSetZoomFactor(mbWebView view, float factor);
LIVICORE_API void mbLoadURL(mbWebView view, const char* url);
LIVICORE_API void mbLoadHtmlWithBaseUrl(mbWebView view, const char* html, const char* baseUrl);
LIVICORE_API void mbRunJs(mbWebView view, mbWebFrameHandle frame, const char* script, bool isInClosure,
                          mbRunJsCallback callback, void* param, void* unused);
LIVICORE_API const char* mbJsToString(mbJsExecState es, mbJsValue value);

LIVICORE_API void mbGoBack(mbWebView view);
LIVICORE_API void mbGoForward(mbWebView view);
LIVICORE_API void mbStopLoading(mbWebView view);
LIVICORE_API void qsv_reload(mbWebView view, int bypassCache);
LIVICORE_API void qsv_edit(mbWebView view, const char* command);

LIVICORE_API void mbSetFocus(mbWebView view);
LIVICORE_API void mbKillFocus(mbWebView view);
LIVICORE_API bool mbFireMouseEvent(mbWebView view, unsigned message, int x, int y, unsigned flags);
LIVICORE_API bool mbFireMouseWheelEvent(mbWebView view, int x, int y, int delta, unsigned flags);
LIVICORE_API bool mbFireKeyDownEvent(mbWebView view, unsigned virtualKey, unsigned flags, bool systemKey);
LIVICORE_API bool mbFireKeyUpEvent(mbWebView view, unsigned virtualKey, unsigned flags, bool systemKey);
LIVICORE_API bool mbFireKeyPressEvent(mbWebView view, unsigned charCode, unsigned flags, bool systemKey);

LIVICORE_API void mbNetSetMIMEType(mbNetJob job, const char* mimeType);
LIVICORE_API void mbNetSetData(mbNetJob job, const void* data, int length);
LIVICORE_API void mbNetCancelRequest(mbNetJob job);

LIVICORE_API void qsv_clear_cache(qsv_clear_cache_callback done, void* context);

LIVICORE_API void mbOnPaintBitUpdated(mbWebView view, mbPaintBitUpdatedCallback callback, void* param);
LIVICORE_API void mbOnTitleChanged(mbWebView view, mbTitleChangedCallback callback, void* param);
LIVICORE_API void mbOnURLChanged(mbWebView view, mbURLChangedCallback callback, void* param);
LIVICORE_API void mbOnLoadingFinish(mbWebView view, mbLoadingFinishCallback callback, void* param);
LIVICORE_API void mbOnConsole(mbWebView view, mbConsoleCallback callback, void* param);
LIVICORE_API void mbOnLoadUrlBegin(mbWebView view, mbLoadUrlBeginCallback callback, void* param);
LIVICORE_API void mbOnDidCreateScriptContext(mbWebView view, mbDidCreateScriptContextCallback callback,
                                             void* param);
LIVICORE_API void mbOnJsQuery(mbWebView view, mbJsQueryCallback callback, void* param);

#ifdef __cplusplus
}
#endif
