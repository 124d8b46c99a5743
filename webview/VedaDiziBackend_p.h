// The backend's state; shared with its runtime callbacks.
#pragma once

#include "VedaDiziBackend.h"

#include <QHash>
#include <QSize>

#include <deque>
#include <functional>

namespace orv::webview {

class VedaDiziBackendPrivate {
public:
    VedaDiziBackend* backend = nullptr;
    WebEngineViewSeam* view = nullptr;
    mbWebView webView = nullptr;
    void* hostWindow = nullptr;
    bool ready = false;
    bool canGoBack = false;
    bool canGoForward = false;
    double devicePixelRatio = 1.0;
    double appliedZoom = 0;
    QSize viewSize;
    std::deque<std::function<void()>> pendingOperations;
    QHash<qint64, std::function<void(QVariant)>> pendingResults;
    qint64 nextRequestId = 1;
};

// Runtime view handle to backend. GUI thread and the runtime's synchronous
// callbacks only.
QHash<mbWebView, VedaDiziBackendPrivate*>& viewRegistry();

// The hidden native window the runtime view is attached to, where the
// platform has one.
void* createHostWindow();
void resizeHostWindow(void* window, const QSize& size);
// The platform's modal save dialog for a page; empty on cancel.
QString askSavePagePath(QWindow* owner);

} // namespace orv::webview
