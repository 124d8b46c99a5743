#include "VedaDiziBackend.h"

#include "VedaDiziBackend_p.h"
#include "PageScripts.h"
#include "ResourceScheme.h"
#include "WebEngineAction.h"
#include "WebEngineContextMenuRequest.h"
#include "WebEngineLoadRequest.h"
#include "WebEngineNavigationRequest.h"
#include "WebEngineProfile.h"
#include "WebEngineSettings.h"
#include "WebEngineView.h"
#include "WebInputForwarder.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlEngine>
#include <QThread>
#include <QWheelEvent>
#include <QtQml/qqml.h>

#include <climits>
#include <cmath>
#include <utility>

namespace orv::webview {

namespace {

const LivicoreApi* g_api = nullptr;

VedaDiziBackend::SaveDialog& saveDialogOverride()
{
    static VedaDiziBackend::SaveDialog dialog;
    return dialog;
}

// Web action values of the item's enumeration.
enum Action {
    Back = 0,
    Forward = 1,
    Stop = 2,
    Reload = 3,
    ReloadAndBypassCache = 10,
    InspectElement = 26,
    RequestClose = 28,
    Unselect = 29,
    SavePage = 30,
    ToggleBold = 33,
    ChangeTextDirectionRTL = 46,
};

const char* editCommand(int action)
{
    static const char* const kFormatting[] = {
        "ToggleBold", "ToggleItalic", "ToggleUnderline", "Strikethrough", "JustifyLeft", "JustifyCenter",
        "JustifyRight", "JustifyFull", "Indent", "Outdent", "InsertOrderedList", "InsertUnorderedList",
        "MakeTextWritingDirectionLeftToRight", "MakeTextWritingDirectionRightToLeft"};
    switch (action) {
    case 4: return "Cut";
    case 5: return "Copy";
    case 6: return "Paste";
    case 7: return "Undo";
    case 8: return "Redo";
    case 9: return "SelectAll";
    case 11: return "PasteAndMatchStyle";
    case Unselect: return "Unselect";
    default: break;
    }
    if (action >= ToggleBold && action <= ChangeTextDirectionRTL)
        return kFormatting[action - ToggleBold];
    return nullptr;
}

// Runs fn on the GUI thread later, whichever thread calls.
void postToGui(std::function<void()> fn)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

VedaDiziBackendPrivate* lookup(mbWebView view)
{
    return viewRegistry().value(view, nullptr);
}

// Each notification copies its data on the calling thread and looks its
// backend up again on the GUI thread: the backend may be gone by then.
void postToBackend(mbWebView view, std::function<void(VedaDiziBackendPrivate*)> fn)
{
    postToGui([view, fn = std::move(fn)] {
        if (VedaDiziBackendPrivate* d = lookup(view))
            fn(d);
    });
}

QString text(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

void onPaint(mbWebView view, void*, const void* pixels, const mbRect*, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    const QImage frame =
        QImage(static_cast<const uchar*>(pixels), width, height, QImage::Format_ARGB32_Premultiplied).copy();
    postToBackend(view, [frame](VedaDiziBackendPrivate* d) {
        QImage image = frame;
        image.setDevicePixelRatio(d->devicePixelRatio);
        d->view->setPageImage(image);
    });
}

void onTitleChanged(mbWebView view, void*, const char* title)
{
    postToBackend(view, [title = text(title)](VedaDiziBackendPrivate* d) { d->view->setPageTitle(title); });
}

void onUrlChanged(mbWebView view, void*, const char* url, bool canGoBack, bool canGoForward)
{
    postToBackend(view, [url = QUrl(text(url)), canGoBack, canGoForward](VedaDiziBackendPrivate* d) {
        d->canGoBack = canGoBack;
        d->canGoForward = canGoForward;
        d->view->setPageUrl(url);
        d->view->updateActions();
    });
}

void onLoadingFinish(mbWebView view, void*, mbWebFrameHandle, const char*, int result, const char* reason)
{
    postToBackend(view, [result, reason = text(reason)](VedaDiziBackendPrivate* d) {
        int status = VedaDiziBackend::LoadFailedStatus;
        int code = 0;
        switch (result) {
        case 0: status = VedaDiziBackend::LoadSucceededStatus; break;
        case 1: {
            bool ok = false;
            const int number = reason.toInt(&ok, 10);
            code = ok ? number : -1;
            break;
        }
        case 2: status = VedaDiziBackend::LoadStoppedStatus; break;
        default: break;
        }
        d->view->setLoadStatus(status, reason, code);
        if (status == VedaDiziBackend::LoadSucceededStatus) {
            const WebEngineSettings* settings = d->view->settings();
            if (settings && settings->focusOnNavigationEnabled())
                d->view->forceActiveFocus();
        }
    });
}

void onConsole(mbWebView view, void*, int level, const char* message, const char* source, unsigned line,
               const char*)
{
    const int mapped = level == 3   ? VedaDiziBackend::ErrorMessageLevel
                       : level == 2 ? VedaDiziBackend::WarningMessageLevel
                                    : VedaDiziBackend::InfoMessageLevel;
    postToBackend(view, [mapped, message = text(message), source = text(source), line](VedaDiziBackendPrivate* d) {
        d->view->emitJavaScriptConsoleMessage(mapped, message, int(line), source);
    });
}

bool onLoadUrlBegin(mbWebView, void*, const char* url, mbNetJob job)
{
    const LivicoreApi* api = g_api;
    return api && serveResourceRequest(*api, url, job);
}

void onScriptContextCreated(mbWebView view, void*, mbWebFrameHandle frame, void* context, int, int worldId)
{
    const LivicoreApi* api = g_api;
    if (api && api->qsv_inject_document_script)
        api->qsv_inject_document_script(view, frame, worldId, context);
}

// Request objects belong to the item on the native side; QML must not collect them.
template <typename Request>
Request* keepNative(Request* request)
{
    QQmlEngine::setObjectOwnership(request, QQmlEngine::CppOwnership);
    return request;
}

void showContextMenu(VedaDiziBackendPrivate* d, const QJsonObject& fields)
{
    WebEngineContextMenuRequest::Fields values;
    // Client coordinates are fractional under zoom; the pixel they fall in counts.
    const auto coordinate = [&fields](const char* key) {
        const double value = fields.value(QLatin1String(key)).toDouble();
        return std::isfinite(value) ? int(qBound(double(INT_MIN), std::floor(value), double(INT_MAX))) : 0;
    };
    values.position = QPoint(coordinate("x"), coordinate("y"));
    values.linkUrl = QUrl(fields.value(QStringLiteral("link")).toString(), QUrl::TolerantMode);
    values.selectedText = fields.value(QStringLiteral("selection")).toString();
    values.isContentEditable = fields.value(QStringLiteral("editable")).toBool();
    QPointer<WebEngineContextMenuRequest> request =
        keepNative(new WebEngineContextMenuRequest(std::move(values), d->view->itemObject()));
    d->view->emitContextMenuRequested(request);
    if (request)
        request->deleteLater();
}

// The query id is never answered: the page does not wait for one.
void onJsQuery(mbWebView view, void*, mbJsExecState, int64_t, int customMsg, const char* request)
{
    const QJsonObject object = pagescripts::queryObject(request ? QByteArray(request) : QByteArray());
    postToBackend(view, [customMsg, object](VedaDiziBackendPrivate* d) {
        if (customMsg == pagescripts::kChannelMessage) {
            // Only the channel's registered objects can answer; without a channel nobody does.
            if (d->view->webChannel())
                emit d->backend->messageReceived(object, d->backend);
        } else if (customMsg == pagescripts::kContextMenu) {
            showContextMenu(d, object);
        }
    });
}

// Answered synchronously; the runtime asks on the GUI thread, where the
// request object lives and dies.
int onNavigation(mbWebView view, int navigationType, const char* url, int mainFrame)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    VedaDiziBackendPrivate* d = lookup(view);
    if (!d)
        return 0;
    QPointer<WebEngineNavigationRequest> request = keepNative(new WebEngineNavigationRequest(
        QUrl(text(url), QUrl::TolerantMode), mainFrame != 0,
        WebEngineNavigationRequest::navigationTypeFromRuntime(navigationType), d->view->itemObject()));
    d->view->emitNavigationRequested(request);
    if (!request)
        return 0;
    const bool allowed = request->action() != WebEngineNavigationRequest::IgnoreRequest;
    request->deleteLater();
    return allowed ? 1 : 0;
}

void onLoadStarted(mbWebView view)
{
    postToBackend(view, [](VedaDiziBackendPrivate* d) {
        d->view->setLoadStatus(VedaDiziBackend::LoadStartedStatus, QString(), 0);
    });
}

void onProgress(mbWebView view, int percent)
{
    const int clamped = qBound(0, percent, 100);
    postToBackend(view, [clamped](VedaDiziBackendPrivate* d) { d->view->setLoadProgress(clamped); });
}

void onCloseRequested(mbWebView view)
{
    postToBackend(view, [](VedaDiziBackendPrivate* d) { d->view->emitWindowCloseRequested(); });
}

void onScriptResult(mbWebView view, void* param, mbJsExecState es, mbJsValue value)
{
    const qint64 id = qint64(reinterpret_cast<intptr_t>(param));
    QByteArray answer;
    if (es && g_api && g_api->mbJsToString) {
        if (const char* textValue = g_api->mbJsToString(es, value))
            answer = textValue;
    }
    const QVariant result = pagescripts::evaluationResult(answer);
    postToBackend(view, [id, result](VedaDiziBackendPrivate* d) {
        if (auto callback = d->pendingResults.take(id))
            callback(result);
    });
}

void onPrepared(mbWebView view)
{
    const LivicoreApi* api = g_api;
    VedaDiziBackendPrivate* d = lookup(view);
    if (!d) {
        // The backend went away while the runtime was preparing.
        if (api && api->qsv_set_callbacks)
            api->qsv_set_callbacks(view, nullptr, nullptr, nullptr, nullptr);
        if (api && api->mbDestroyWebView)
            api->mbDestroyWebView(view);
        return;
    }
    d->ready = true;
    d->backend->applySettings();
    d->backend->updateGeometry();
    d->backend->setBackgroundColor(d->view->backgroundColor());

    std::deque<std::function<void()>> operations;
    operations.swap(d->pendingOperations);
    for (auto& operation : operations) {
        // An operation may destroy the backend; a handle reused since then is not ours.
        if (lookup(view) != d)
            return;
        operation();
    }
}

} // namespace

QHash<mbWebView, VedaDiziBackendPrivate*>& viewRegistry()
{
    static QHash<mbWebView, VedaDiziBackendPrivate*> registry;
    return registry;
}

const LivicoreApi* webRuntimeApi()
{
    return g_api;
}

void setWebRuntimeApi(const LivicoreApi* api)
{
    g_api = api;
}

void registerWebViewQmlTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    qmlRegisterType<WebEngineView>("ROvuZiv", 1, 0, "WebEngineView");
    qmlRegisterType<WebEngineProfile>("ROvuZiv", 1, 0, "WebEngineProfile");
    qmlRegisterAnonymousType<WebEngineSettings>("ROvuZiv", 1);
    qmlRegisterAnonymousType<WebEngineNavigationRequest>("ROvuZiv", 1);
    qmlRegisterAnonymousType<WebEngineContextMenuRequest>("ROvuZiv", 1);
    qmlRegisterAnonymousType<WebEngineAction>("ROvuZiv", 1);
    qmlRegisterTypesAndRevisions<WebEngineLoadRequest, WebEngineLoadRequestList>("ROvuZiv", 1);
    qmlRegisterModule("ROvuZiv", 1, 0);
}

void registerWebViewTypes(const LivicoreApi* api)
{
    setWebRuntimeApi(api);
    registerWebViewQmlTypes();
}

VedaDiziBackend::VedaDiziBackend(WebEngineViewSeam* view)
    : QWebChannelAbstractTransport(view->itemObject()), d(new VedaDiziBackendPrivate)
{
    d->backend = this;
    d->view = view;
    const LivicoreApi* api = g_api;
    if (!api || !api->mbCreateWebView) {
        qWarning().noquote() << "ROvuZiv: the web runtime is not loaded; the view stays empty";
        return;
    }
    d->webView = api->mbCreateWebView();
    if (!d->webView) {
        qWarning().noquote() << "ROvuZiv: the web runtime could not create a view";
        return;
    }
    viewRegistry().insert(d->webView, d);

    d->hostWindow = createHostWindow();
    if (api->mbSetHandle)
        api->mbSetHandle(d->webView, d->hostWindow);
    if (api->mbSetTransparent)
        api->mbSetTransparent(d->webView, true);

    if (api->mbOnPaintBitUpdated)
        api->mbOnPaintBitUpdated(d->webView, &onPaint, nullptr);
    if (api->mbOnTitleChanged)
        api->mbOnTitleChanged(d->webView, &onTitleChanged, nullptr);
    if (api->mbOnURLChanged)
        api->mbOnURLChanged(d->webView, &onUrlChanged, nullptr);
    if (api->mbOnLoadingFinish)
        api->mbOnLoadingFinish(d->webView, &onLoadingFinish, nullptr);
    if (api->mbOnConsole)
        api->mbOnConsole(d->webView, &onConsole, nullptr);
    if (api->mbOnLoadUrlBegin)
        api->mbOnLoadUrlBegin(d->webView, &onLoadUrlBegin, nullptr);
    if (api->mbOnDidCreateScriptContext)
        api->mbOnDidCreateScriptContext(d->webView, &onScriptContextCreated, nullptr);
    if (api->mbOnJsQuery)
        api->mbOnJsQuery(d->webView, &onJsQuery, nullptr);
    if (api->qsv_set_callbacks)
        api->qsv_set_callbacks(d->webView, &onNavigation, &onLoadStarted, &onProgress, &onCloseRequested);

    updateChannelScript();

    WebEngineProfile* profile = view->profile() ? view->profile() : WebEngineProfile::defaultProfile();
    const auto sendUserAgent = [this, profile] {
        const LivicoreApi* api = g_api;
        if (api && api->qsv_set_user_agent && d->webView)
            api->qsv_set_user_agent(d->webView, profile->httpUserAgent().toUtf8().constData());
    };
    sendUserAgent();
    connect(profile, &WebEngineProfile::httpUserAgentChanged, this, sendUserAgent);

    const QByteArray cookieJar = profile->cookieJarPath().toUtf8();
    const QByteArray localStorage = profile->localStoragePath().toUtf8();
    if (api->qsv_prepare_view)
        api->qsv_prepare_view(d->webView, localStorage.constData(), cookieJar.constData(), &onPrepared, nullptr);
}

VedaDiziBackend::~VedaDiziBackend()
{
    const LivicoreApi* api = g_api;
    if (d->webView) {
        viewRegistry().remove(d->webView);
        if (api && api->qsv_set_callbacks)
            api->qsv_set_callbacks(d->webView, nullptr, nullptr, nullptr, nullptr);
        // Before ready the prepared callback destroys the view.
        if (d->ready && api && api->mbDestroyWebView)
            api->mbDestroyWebView(d->webView);
    }
    delete d;
}

bool VedaDiziBackend::isReady() const
{
    return d->ready;
}

mbWebView VedaDiziBackend::runtimeView() const
{
    return d->webView;
}

double VedaDiziBackend::devicePixelRatio() const
{
    return d->devicePixelRatio;
}

void VedaDiziBackend::runWhenReady(std::function<void()> operation)
{
    if (d->ready)
        operation();
    else
        d->pendingOperations.push_back(std::move(operation));
}

void VedaDiziBackend::load(const QUrl& url)
{
    const QByteArray encoded = url.toEncoded(QUrl::FullyEncoded);
    runWhenReady([this, encoded] {
        if (g_api->mbLoadURL)
            g_api->mbLoadURL(d->webView, encoded.constData());
    });
}

void VedaDiziBackend::loadHtml(const QString& html, const QUrl& baseUrl)
{
    const QByteArray utf8 = html.toUtf8();
    const QByteArray base = baseUrl.toEncoded(QUrl::FullyEncoded);
    runWhenReady([this, utf8, base] {
        if (g_api->mbLoadHtmlWithBaseUrl)
            g_api->mbLoadHtmlWithBaseUrl(d->webView, utf8.constData(), base.constData());
    });
}

void VedaDiziBackend::evaluate(const QString& script, std::function<void(QVariant)> callback)
{
    const QByteArray utf8 = pagescripts::wrapEvaluation(script).toUtf8();
    runWhenReady([this, utf8, callback = std::move(callback)]() mutable {
        const qint64 id = d->nextRequestId++;
        if (callback)
            d->pendingResults.insert(id, std::move(callback));
        if (g_api->mbRunJs) {
            g_api->mbRunJs(d->webView, LIVICORE_MAIN_FRAME, utf8.constData(), false, &onScriptResult,
                           reinterpret_cast<void*>(intptr_t(id)), nullptr);
        }
    });
}

void VedaDiziBackend::navigate(int action)
{
    runWhenReady([this, action] {
        const LivicoreApi* api = g_api;
        mbWebView view = d->webView;
        if (const char* command = editCommand(action)) {
            if (api->qsv_edit)
                api->qsv_edit(view, command);
            return;
        }
        switch (action) {
        case Back:
            if (api->mbGoBack)
                api->mbGoBack(view);
            return;
        case Forward:
            if (api->mbGoForward)
                api->mbGoForward(view);
            return;
        case Stop:
            if (api->mbStopLoading)
                api->mbStopLoading(view);
            d->view->setLoadStatus(LoadStoppedStatus, QString(), 0);
            return;
        case Reload:
        case ReloadAndBypassCache:
            if (api->qsv_reload)
                api->qsv_reload(view, action == ReloadAndBypassCache ? 1 : 0);
            return;
        case InspectElement:
            d->view->reportUnsupported(QStringLiteral("showInspector"));
            return;
        case RequestClose:
            d->view->emitWindowCloseRequested();
            return;
        case SavePage: {
            const SaveDialog& dialog = saveDialogOverride();
            QWindow* owner = d->view->itemWindow();
            const QString path = dialog ? dialog(owner) : askSavePagePath(owner);
            if (!path.isEmpty())
                d->view->saveHtml(QUrl::fromLocalFile(path));
            return;
        }
        default:
            d->view->reportUnsupported(QStringLiteral("WebAction:%1").arg(action));
            return;
        }
    });
}

bool VedaDiziBackend::isActionEnabled(int action) const
{
    if (!d->ready)
        return false;
    switch (action) {
    case Back: return d->canGoBack;
    case Forward: return d->canGoForward;
    case Stop: return d->view->isLoading();
    default: break;
    }
    return (action >= Reload && action <= 11) || (action >= RequestClose && action <= SavePage) ||
           (action >= ToggleBold && action <= ChangeTextDirectionRTL);
}

bool VedaDiziBackend::canGoBack() const
{
    return d->canGoBack;
}

bool VedaDiziBackend::canGoForward() const
{
    return d->canGoForward;
}

uint64_t VedaDiziBackend::runtimeSettingFlags(const WebEngineSettings& s)
{
    const bool bits[] = {s.javascriptEnabled(),
                         s.localStorageEnabled(),
                         s.autoLoadImages(),
                         s.javascriptCanAccessClipboard(),
                         s.javascriptCanPaste(),
                         s.localContentCanAccessFileUrls(),
                         s.localContentCanAccessRemoteUrls(),
                         s.showScrollBars(),
                         s.javascriptCanOpenWindows(),
                         s.allowRunningInsecureContent(),
                         s.dnsPrefetchEnabled(),
                         s.hyperlinkAuditingEnabled(),
                         s.printElementBackgrounds(),
                         s.spatialNavigationEnabled()};
    uint64_t flags = 0;
    for (size_t bit = 0; bit < std::size(bits); ++bit) {
        if (bits[bit])
            flags |= uint64_t(1) << bit;
    }
    return flags;
}

void VedaDiziBackend::applySettings()
{
    const WebEngineSettings* settings = d->view->settings();
    if (!d->ready || !settings || !g_api->qsv_set_settings)
        return;
    const QByteArray encoding = settings->defaultTextEncoding().toUtf8();
    const qsv_settings record{runtimeSettingFlags(*settings), encoding.constData()};
    g_api->qsv_set_settings(d->webView, &record);
}

void VedaDiziBackend::updateGeometry()
{
    if (!d->ready)
        return;
    const double windowRatio = d->view->windowDevicePixelRatio();
    d->devicePixelRatio = windowRatio > 0 ? windowRatio : 1.0;

    const QSizeF size = d->view->itemSize();
    const QSize device(std::max(1L, std::lround(size.width() * d->devicePixelRatio)),
                       std::max(1L, std::lround(size.height() * d->devicePixelRatio)));
    if (device != d->viewSize) {
        d->viewSize = device;
        resizeHostWindow(d->hostWindow, device);
        if (g_api->mbResize)
            g_api->mbResize(d->webView, device.width(), device.height());
    }
    setZoomFactor(d->view->zoomFactor());
}

void VedaDiziBackend::setZoomFactor(double factor)
{
    if (!d->ready)
        return;
    const double zoom = factor * d->devicePixelRatio;
    if (qFuzzyCompare(zoom, d->appliedZoom))
        return;
    d->appliedZoom = zoom;
    if (g_api->mbSetZoomFactor)
        g_api->mbSetZoomFactor(d->webView, float(zoom));
}

void VedaDiziBackend::setBackgroundColor(const QColor& color)
{
    if (!d->ready || !g_api->qsv_set_background)
        return;
    g_api->qsv_set_background(d->webView, color.rgba());
}

void VedaDiziBackend::updateChannelScript()
{
    const LivicoreApi* api = g_api;
    if (!api || !d->webView)
        return;
    const QString script = pagescripts::bootstrapScript(d->view->webChannel() != nullptr);
    if (api->qsv_set_document_script)
        api->qsv_set_document_script(d->webView, script.toUtf8().constData());
    if (d->ready)
        evaluate(script, {});
}

void VedaDiziBackend::showInspector()
{
    d->view->reportUnsupported(QStringLiteral("showInspector"));
}

void VedaDiziBackend::sendMessage(const QJsonObject& message)
{
    evaluate(pagescripts::channelDeliveryScript(message), {});
}

void VedaDiziBackend::setSaveDialog(SaveDialog dialog)
{
    saveDialogOverride() = std::move(dialog);
}

void VedaDiziBackend::sendKeyEvent(QKeyEvent* event)
{
    if (!d->ready) {
        event->ignore();
        return;
    }
    const unsigned vk = input::virtualKey(*event);
    const bool systemKey = event->modifiers().testFlag(Qt::AltModifier);
    if (event->type() == QEvent::KeyRelease) {
        if (g_api->mbFireKeyUpEvent)
            g_api->mbFireKeyUpEvent(d->webView, vk, 0, systemKey);
        event->accept();
        return;
    }
    if (g_api->mbFireKeyDownEvent)
        g_api->mbFireKeyDownEvent(d->webView, vk, event->isAutoRepeat() ? input::kKeyRepeatFlag : 0, systemKey);
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        commitText(event->text());
    event->accept();
}

void VedaDiziBackend::sendMouseEvent(QMouseEvent* event)
{
    if (!d->ready) {
        event->ignore();
        return;
    }
    const unsigned message = input::mouseMessage(event->type(), event->button());
    const QPoint at = input::toDevicePixels(event->position(), d->devicePixelRatio);
    if (g_api->mbFireMouseEvent)
        g_api->mbFireMouseEvent(d->webView, message, at.x(), at.y(),
                                input::mouseFlags(event->buttons(), event->modifiers()));
    event->accept();
}

void VedaDiziBackend::sendHoverEvent(QHoverEvent* event)
{
    if (!d->ready || !g_api->mbFireMouseEvent)
        return;
    const unsigned flags = input::hoverFlags(event->modifiers());
    if (event->type() == QEvent::HoverLeave) {
        g_api->mbFireMouseEvent(d->webView, input::kMouseLeave, -1, -1, flags);
    } else if (event->type() == QEvent::HoverMove) {
        const QPoint at = input::toDevicePixels(event->position(), d->devicePixelRatio);
        g_api->mbFireMouseEvent(d->webView, input::kMouseMove, at.x(), at.y(), flags);
    }
}

void VedaDiziBackend::sendWheelEvent(QWheelEvent* event)
{
    if (!d->ready) {
        event->ignore();
        return;
    }
    const QPoint at = input::toDevicePixels(event->position(), d->devicePixelRatio);
    if (g_api->mbFireMouseWheelEvent)
        g_api->mbFireMouseWheelEvent(d->webView, at.x(), at.y(), event->angleDelta().y(),
                                     input::mouseFlags(event->buttons(), event->modifiers()));
    event->accept();
}

void VedaDiziBackend::commitText(const QString& text)
{
    if (!d->ready || !g_api->mbFireKeyPressEvent)
        return;
    for (const QChar unit : text)
        g_api->mbFireKeyPressEvent(d->webView, unit.unicode(), 0, false);
}

void VedaDiziBackend::setFocused(bool focused)
{
    if (!d->ready)
        return;
    if (focused && g_api->mbSetFocus)
        g_api->mbSetFocus(d->webView);
    else if (!focused && g_api->mbKillFocus)
        g_api->mbKillFocus(d->webView);
}

} // namespace orv::webview
