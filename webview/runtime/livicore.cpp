// The web runtime over Qt WebEngine (Chromium).
//
// Each view is a QML WebEngineView placed in a QQuickWindow that is driven by
// a QQuickRenderControl: the window is never shown, the scene is rendered
// with OpenGL into a framebuffer object of the view's own context, read back
// and handed out as premultiplied ARGB pixels. This works on the host's GUI
// thread without a native window of ours, and under Xvfb with Mesa's software
// GL. Input arrives as window-message style calls and is turned into Qt
// events sent to that window.
//
// Everything runs on the GUI thread; every notification is called there.
#include "livicore.h"

#include "livicore_runtime.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickGraphicsDevice>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QWebEngineScript>
#include <QWheelEvent>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

#include <memory>
#include <iterator>

Q_LOGGING_CATEGORY(lcLivicore, "orv.webview.livicore")

namespace livicore {

namespace {

// The view item and the hooks it reports through. The page-facing query
// function posts its messages as console lines carrying a per-process tag;
// those lines are taken out of the console stream.
const char* const kViewQml = R"QML(
import QtQuick
import QtWebEngine

WebEngineView {
    id: view
    onLoadingChanged: function(info) { host.onLoading(info.status, info.url, info.errorCode, info.errorString) }
    onTitleChanged: host.onTitle(view.title)
    onUrlChanged: host.onHistory()
    onCanGoBackChanged: host.onHistory()
    onCanGoForwardChanged: host.onHistory()
    onLoadProgressChanged: host.onProgress(view.loadProgress)
    onWindowCloseRequested: host.onCloseRequested()
    onJavaScriptConsoleMessage: function(level, message, lineNumber, sourceID) {
        host.onConsole(level, message, lineNumber, sourceID)
    }
    onNavigationRequested: function(request) {
        if (!host.onNavigation(request.navigationType, request.url, request.isMainFrame))
            request.reject()
    }
    // There is no native menu offscreen; the page's own handling decides.
    onContextMenuRequested: function(request) { request.accepted = true }
    onNewWindowRequested: function(request) { }
    function runAction(action) { view.triggerWebAction(action) }
    function runScript(id, script) {
        view.runJavaScript(script, function(result) {
            if (result === undefined)
                host.onScriptResult(id, false, "")
            else
                host.onScriptResult(id, true, typeof result === "string" ? result : String(JSON.stringify(result)))
        })
    }
}
)QML";

// Windows virtual-key codes to Qt keys; the rest pass as their character.
int qtKeyFromVirtualKey(unsigned vk)
{
    if ((vk >= 0x41 && vk <= 0x5A) || (vk >= 0x30 && vk <= 0x39))
        return int(vk);
    if (vk >= 0x70 && vk <= 0x87)
        return Qt::Key_F1 + int(vk - 0x70);
    switch (vk) {
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case 16: return Qt::Key_Shift;
    case 17: return Qt::Key_Control;
    case 18: return Qt::Key_Alt;
    case 27: return Qt::Key_Escape;
    case 32: return Qt::Key_Space;
    case 33: return Qt::Key_PageUp;
    case 34: return Qt::Key_PageDown;
    case 35: return Qt::Key_End;
    case 36: return Qt::Key_Home;
    case 37: return Qt::Key_Left;
    case 38: return Qt::Key_Up;
    case 39: return Qt::Key_Right;
    case 40: return Qt::Key_Down;
    case 45: return Qt::Key_Insert;
    case 46: return Qt::Key_Delete;
    default: return Qt::Key_unknown;
    }
}

// Editing command names to WebEngineView.WebAction values.
int webActionForCommand(const QByteArray& name)
{
    static const QHash<QByteArray, int> actions{
        {"Cut", 4},
        {"Copy", 5},
        {"Paste", 6},
        {"Undo", 7},
        {"Redo", 8},
        {"SelectAll", 9},
        {"PasteAndMatchStyle", 11},
        {"Unselect", 29},
        {"ToggleBold", 33},
        {"ToggleItalic", 34},
        {"ToggleUnderline", 35},
        {"Strikethrough", 36},
        {"JustifyLeft", 37},
        {"JustifyCenter", 38},
        {"JustifyRight", 39},
        {"JustifyFull", 40},
        {"Indent", 41},
        {"Outdent", 42},
        {"InsertOrderedList", 43},
        {"InsertUnorderedList", 44},
        {"MakeTextWritingDirectionLeftToRight", 45},
        {"MakeTextWritingDirectionRightToLeft", 46},
    };
    return actions.value(name, -1);
}

const char* const kSettingNames[] = {
    "javascriptEnabled",          "localStorageEnabled",         "autoLoadImages",
    "javascriptCanAccessClipboard", "javascriptCanPaste",        "localContentCanAccessFileUrls",
    "localContentCanAccessRemoteUrls", "showScrollBars",         "javascriptCanOpenWindows",
    "allowRunningInsecureContent", "dnsPrefetchEnabled",         "hyperlinkAuditingEnabled",
    "printElementBackgrounds",    "spatialNavigationEnabled",
};

} // namespace

Runtime& Runtime::instance()
{
    static Runtime runtime;
    return runtime;
}

bool Runtime::onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void Runtime::start()
{
    if (!onGuiThread()) {
        qCWarning(lcLivicore) << "the web runtime must start on the GUI thread";
        return;
    }
    if (m_root)
        return;
    m_root = new QObject;
    m_queryTag = "\x01livicore-query:" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + ":";
}

QQmlEngine* Runtime::engine()
{
    if (!m_root)
        return nullptr;
    if (!m_engine) {
        m_engine = new QQmlEngine(m_root);
        m_component = new QQmlComponent(m_engine, m_root);
        m_component->setData(kViewQml, QUrl(QStringLiteral("qrc:/livicore/WebView.qml")));
        if (m_component->isError())
            qCWarning(lcLivicore).noquote() << m_component->errorString();
    }
    return m_engine;
}

QQmlComponent* Runtime::viewComponent()
{
    engine();
    return m_component && m_component->isReady() ? m_component : nullptr;
}

QObject* Runtime::profileFor(const QString& localStoragePath)
{
    engine();
    if (QObject* known = m_profiles.value(localStoragePath))
        return known;
    auto* profile = new QQuickWebEngineProfile(m_root);
    if (localStoragePath.isEmpty() || localStoragePath.startsWith(QLatin1String("orvwebview-memory:"))) {
        // Memory only: one profile per memory id, nothing on disk.
        profile->setOffTheRecord(true);
    } else {
        // Chromium keeps its whole store (local storage, cookies) in one
        // folder; the local-storage folder is that folder, and the HTTP cache
        // goes beside it.
        const QString storage = QDir::cleanPath(localStoragePath);
        profile->setStorageName(QString::fromLatin1(
            QCryptographicHash::hash(storage.toUtf8(), QCryptographicHash::Sha256).toHex()));
        profile->setOffTheRecord(false);
        profile->setPersistentStoragePath(storage);
        profile->setCachePath(QFileInfo(storage).dir().filePath(QStringLiteral("cache")));
    }
    m_profiles.insert(localStoragePath, profile);
    return profile;
}

void Runtime::clearCaches(qsv_clear_cache_callback done, void* context)
{
    for (QObject* object : std::as_const(m_profiles)) {
        if (auto* profile = qobject_cast<QQuickWebEngineProfile*>(object))
            profile->clearHttpCache();
    }
    if (!done)
        return;
    // Answered once, later, on the GUI thread.
    QObject* anchor = m_root ? m_root : QCoreApplication::instance();
    QMetaObject::invokeMethod(anchor, [done, context] { done(nullptr, context); }, Qt::QueuedConnection);
}

void Runtime::ensureShutdownHook()
{
    if (m_shutdownHooked)
        return;
    m_shutdownHooked = true;
    // Added once the engine's own context exists, so it runs before the
    // engine tears that context down at application exit.
    qAddPostRoutine([] { Runtime::instance().shutdown(); });
}

void Runtime::shutdown()
{
    for (ViewHost* host : m_views.values())
        delete host;
    m_views.clear();
    delete m_root;
    m_root = nullptr;
    m_engine = nullptr;
    m_component = nullptr;
    m_profiles.clear();
}

ViewHost* Runtime::host(mbWebView view) const
{
    return view ? m_views.value(view) : nullptr;
}

mbWebView Runtime::createView()
{
    if (!onGuiThread() || !m_root)
        return nullptr;
    auto* host = new ViewHost;
    m_views.insert(host->handle(), host);
    return host->handle();
}

void Runtime::destroyView(mbWebView view)
{
    ViewHost* host = m_views.take(view);
    if (!host)
        return;
    // Nothing reaches the caller from here on; the objects go once the
    // stack has unwound, as a notification of this view may be on it.
    host->detach();
    host->deleteLater();
}

void Runtime::storeScriptText(mbJsValue value, QByteArray text)
{
    m_scriptTexts[value] = std::move(text);
}

void Runtime::dropScriptText(mbJsValue value)
{
    m_scriptTexts.remove(value);
}

const char* Runtime::scriptText(mbJsValue value) const
{
    const auto it = m_scriptTexts.constFind(value);
    return it == m_scriptTexts.constEnd() ? "" : it->constData();
}

// ---- one view ----

ViewHost::ViewHost() : m_handle(new livicore_view_)
{
    m_handle->host = this;
    m_renderTimer.setSingleShot(true);
    m_renderTimer.setInterval(8);
    connect(&m_renderTimer, &QTimer::timeout, this, &ViewHost::renderFrame);
    m_keyFlushTimer.setSingleShot(true);
    m_keyFlushTimer.setInterval(0);
    connect(&m_keyFlushTimer, &QTimer::timeout, this, &ViewHost::flushKeyDown);
}

void ViewHost::detach()
{
    m_callbacks = {};
    m_scripts.clear();
    m_renderTimer.stop();
    m_keyFlushTimer.stop();
    m_pendingKey = {};
}

ViewHost::~ViewHost()
{
    m_callbacks = {};
    if (m_context && m_surface)
        m_context->makeCurrent(m_surface.get());
    delete m_item;
    m_item = nullptr;
    delete m_window;
    m_window = nullptr;
    delete m_renderControl;
    m_renderControl = nullptr;
    m_fbo.reset();
    if (m_context)
        m_context->doneCurrent();
    m_context.reset();
    m_surface.reset();
    delete m_handle;
}

void ViewHost::prepare(const QString& localStoragePath, qsv_prepared_callback prepared)
{
    // A view whose page cannot be made still answers: the caller waits for
    // it, and every later call on the view does nothing.
    if (!m_item && createScene(localStoragePath))
        Runtime::instance().ensureShutdownHook();
    if (!prepared)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, prepared] {
            if (Runtime::instance().host(m_handle) == this)
                prepared(m_handle);
        },
        Qt::QueuedConnection);
}

bool ViewHost::createScene(const QString& localStoragePath)
{
    Runtime& runtime = Runtime::instance();
    QQmlComponent* component = runtime.viewComponent();
    if (!component)
        return false;

    m_profile = runtime.profileFor(localStoragePath);
    if (m_userAgentSet)
        m_profile->setProperty("httpUserAgent", QString::fromUtf8(m_userAgent));

    m_context = std::make_unique<QOpenGLContext>();
    if (QOpenGLContext* share = QOpenGLContext::globalShareContext())
        m_context->setShareContext(share);
    if (!m_context->create()) {
        qCWarning(lcLivicore) << "cannot create an OpenGL context for a web view";
        return false;
    }
    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->setFormat(m_context->format());
    m_surface->create();

    m_renderControl = new QQuickRenderControl;
    m_window = new QQuickWindow(m_renderControl);
    m_window->setGraphicsDevice(QQuickGraphicsDevice::fromOpenGLContext(m_context.get()));
    m_window->setColor(m_transparent ? QColor(Qt::transparent) : QColor(Qt::white));
    m_window->setGeometry(0, 0, m_size.width(), m_size.height());
    connect(m_renderControl, &QQuickRenderControl::renderRequested, this, &ViewHost::scheduleRender);
    connect(m_renderControl, &QQuickRenderControl::sceneChanged, this, &ViewHost::scheduleRender);

    if (!m_context->makeCurrent(m_surface.get()) || !m_renderControl->initialize()) {
        qCWarning(lcLivicore) << "cannot initialise offscreen rendering for a web view";
        return false;
    }
    resizeTarget();

    auto* qmlContext = new QQmlContext(runtime.engine(), this);
    qmlContext->setContextProperty(QStringLiteral("host"), this);
    QObject* object = component->createWithInitialProperties(
        {{QStringLiteral("profile"), QVariant::fromValue(m_profile.data())}}, qmlContext);
    m_item = qobject_cast<QQuickItem*>(object);
    if (!m_item) {
        delete object;
        qCWarning(lcLivicore).noquote() << "cannot create the web view:" << component->errorString();
        return false;
    }
    m_item->setParentItem(m_window->contentItem());
    m_item->setSize(m_size);
    m_item->setProperty("zoomFactor", m_zoom);
    applyBackground();
    applySettings();
    installScripts();
    return true;
}

void ViewHost::resizeTarget()
{
    if (!m_window || !m_context)
        return;
    m_window->setGeometry(0, 0, m_size.width(), m_size.height());
    if (m_item)
        m_item->setSize(m_size);
    if (m_fbo && m_fbo->size() == m_size)
        return;
    m_context->makeCurrent(m_surface.get());
    m_fbo = std::make_unique<QOpenGLFramebufferObject>(m_size, QOpenGLFramebufferObject::CombinedDepthStencil);
    m_window->setRenderTarget(QQuickRenderTarget::fromOpenGLTexture(m_fbo->texture(), m_size));
    scheduleRender();
}

void ViewHost::scheduleRender()
{
    if (!m_renderTimer.isActive())
        m_renderTimer.start();
}

void ViewHost::renderFrame()
{
    if (!m_fbo || !m_renderControl || !m_context->makeCurrent(m_surface.get()))
        return;
    m_renderControl->polishItems();
    m_renderControl->beginFrame();
    m_renderControl->sync();
    m_renderControl->render();
    m_renderControl->endFrame();

    const QImage frame = m_fbo->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (frame.isNull() || !m_callbacks.paint)
        return;
    const mbRect rect{0, 0, frame.width(), frame.height()};
    m_callbacks.paint(m_handle, m_callbacks.paintParam, frame.constBits(), &rect, frame.width(), frame.height());
}

void ViewHost::resize(int width, int height)
{
    const QSize size(qMax(1, width), qMax(1, height));
    if (size == m_size)
        return;
    m_size = size;
    resizeTarget();
}

void ViewHost::setZoom(double factor)
{
    m_zoom = factor > 0 ? factor : 1.0;
    if (m_item)
        m_item->setProperty("zoomFactor", m_zoom);
}

void ViewHost::setTransparent(bool transparent)
{
    m_transparent = transparent;
    if (m_window)
        m_window->setColor(transparent ? QColor(Qt::transparent) : QColor(Qt::white));
}

void ViewHost::setBackground(uint32_t argb)
{
    m_background = QColor::fromRgba(argb);
    applyBackground();
}

void ViewHost::applyBackground()
{
    if (m_item && m_background.isValid())
        m_item->setProperty("backgroundColor", m_background);
}

void ViewHost::setSettings(uint64_t flags, const QByteArray& encoding)
{
    m_settingFlags = flags;
    m_encoding = encoding;
    m_haveSettings = true;
    applySettings();
}

void ViewHost::applySettings()
{
    if (!m_item || !m_haveSettings)
        return;
    QObject* settings = m_item->property("settings").value<QObject*>();
    if (!settings)
        return;
    for (size_t bit = 0; bit < std::size(kSettingNames); ++bit)
        settings->setProperty(kSettingNames[bit], bool(m_settingFlags & (uint64_t(1) << bit)));
    settings->setProperty("defaultTextEncoding", QString::fromUtf8(m_encoding));
}

void ViewHost::setUserAgent(const QByteArray& userAgent)
{
    m_userAgent = userAgent;
    m_userAgentSet = true;
    // The engine keeps one per profile; an empty text restores its own.
    if (m_profile)
        m_profile->setProperty("httpUserAgent", QString::fromUtf8(userAgent));
}

void ViewHost::setDocumentScript(const QByteArray& script)
{
    m_documentScript = script;
    installScripts();
}

QString ViewHost::bridgeScript() const
{
    const QByteArray tag = QJsonDocument(QJsonArray{QString::fromUtf8(Runtime::instance().queryTag())})
                               .toJson(QJsonDocument::Compact);
    return QStringLiteral(
               "(function(){var tag=%1[0];if(window.mbQuery)return;"
               "var log=console.debug.bind(console);"
               "Object.defineProperty(window,'mbQuery',{value:function(n,text){"
               "log(tag+JSON.stringify([Number(n),String(text)]));},writable:false,configurable:false});})();")
        .arg(QString::fromUtf8(tag));
}

void ViewHost::installScripts()
{
    if (!m_item)
        return;
    QObject* scripts = m_item->property("userScripts").value<QObject*>();
    if (!scripts)
        return;
    QMetaObject::invokeMethod(scripts, "clear");
    auto add = [scripts](const QString& name, const QString& source) {
        QWebEngineScript script;
        script.setName(name);
        script.setSourceCode(source);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(true);
        QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, script));
    };
    add(QStringLiteral("livicore-bridge"), bridgeScript());
    if (!m_documentScript.isEmpty())
        add(QStringLiteral("livicore-document"), QString::fromUtf8(m_documentScript));
}

void ViewHost::injectDocumentScript()
{
    if (m_item && !m_documentScript.isEmpty())
        runScript(0, bridgeScript() + QString::fromUtf8(m_documentScript));
}

void ViewHost::runScript(qint64 id, const QString& script)
{
    if (m_item)
        QMetaObject::invokeMethod(m_item, "runScript", Q_ARG(QVariant, id), Q_ARG(QVariant, script));
}

void ViewHost::runJs(const QString& script, mbRunJsCallback callback, void* param)
{
    if (!m_item) {
        if (callback)
            callback(m_handle, param, nullptr, 0);
        return;
    }
    const qint64 id = m_nextScriptId++;
    if (callback)
        m_scripts.insert(id, {callback, param});
    runScript(id, script);
}

void ViewHost::onScriptResult(const QVariant& id, bool hasValue, const QString& text)
{
    const auto pending = m_scripts.take(id.toLongLong());
    if (!pending.callback)
        return;
    if (!hasValue) {
        pending.callback(m_handle, pending.param, nullptr, 0);
        return;
    }
    // Strings come as they are, anything else as its JSON form.
    Runtime& runtime = Runtime::instance();
    const mbJsValue value = runtime.nextValueId();
    runtime.storeScriptText(value, text.toUtf8());
    pending.callback(m_handle, pending.param, m_handle, value);
    runtime.dropScriptText(value);
}

void ViewHost::onLoading(int status, const QUrl& url, int errorCode, const QString& errorString)
{
    Q_UNUSED(errorString);
    // WebEngineView.LoadStatus: 0 started, 1 stopped, 2 succeeded, 3 failed.
    if (status == 0) {
        if (m_callbacks.loadStarted)
            m_callbacks.loadStarted(m_handle);
        return;
    }
    onHistory();
    int result = 0;
    QByteArray reason;
    if (status == 1) {
        result = 2;
    } else if (status == 3) {
        result = 1;
        reason = QByteArray::number(errorCode);
    }
    if (m_callbacks.loadingFinish) {
        const QByteArray urlText = url.toEncoded();
        m_callbacks.loadingFinish(m_handle, m_callbacks.loadingFinishParam, LIVICORE_MAIN_FRAME,
                                  urlText.constData(), result, reason.constData());
    }
}

void ViewHost::onTitle(const QString& title)
{
    if (m_callbacks.title)
        m_callbacks.title(m_handle, m_callbacks.titleParam, title.toUtf8().constData());
}

void ViewHost::onHistory()
{
    if (!m_item || m_settingUrl)
        return;
    const QByteArray url = m_item->property("url").toUrl().toEncoded();
    const bool back = m_item->property("canGoBack").toBool();
    const bool forward = m_item->property("canGoForward").toBool();
    if (url == m_lastUrl && back == m_lastBack && forward == m_lastForward)
        return;
    m_lastUrl = url;
    m_lastBack = back;
    m_lastForward = forward;
    if (m_callbacks.url)
        m_callbacks.url(m_handle, m_callbacks.urlParam, url.constData(), back, forward);
}

void ViewHost::onProgress(int percent)
{
    if (m_callbacks.progress)
        m_callbacks.progress(m_handle, percent);
}

void ViewHost::onCloseRequested()
{
    if (m_callbacks.closeRequested)
        m_callbacks.closeRequested(m_handle);
}

void ViewHost::onConsole(int level, const QString& message, int line, const QString& source)
{
    const QByteArray text = message.toUtf8();
    const QByteArray& tag = Runtime::instance().queryTag();
    if (text.startsWith(tag)) {
        const QJsonArray query = QJsonDocument::fromJson(text.mid(tag.size())).array();
        if (query.size() == 2 && m_callbacks.jsQuery)
            m_callbacks.jsQuery(m_handle, m_callbacks.jsQueryParam, m_handle, 0, query.at(0).toInt(),
                                query.at(1).toString().toUtf8().constData());
        return;
    }
    if (!m_callbacks.console)
        return;
    // WebEngineView levels 0 info, 1 warning, 2 error to 1, 2, 3.
    const int runtimeLevel = level == 2 ? 3 : level == 1 ? 2 : 1;
    m_callbacks.console(m_handle, m_callbacks.consoleParam, runtimeLevel, text.constData(),
                        source.toUtf8().constData(), unsigned(qMax(0, line)), "");
}

bool ViewHost::onNavigation(int type, const QUrl& url, bool mainFrame)
{
    if (!m_callbacks.navigation)
        return true;
    // WebEngineNavigationRequest types to the runtime's numbering.
    int runtimeType = 5;
    switch (type) {
    case 0: runtimeType = 0; break; // link clicked
    case 2: runtimeType = 1; break; // form submitted
    case 3: runtimeType = 2; break; // back / forward
    case 4: runtimeType = 3; break; // reload
    default: break;
    }
    return m_callbacks.navigation(m_handle, runtimeType, url.toEncoded().constData(), mainFrame ? 1 : 0) != 0;
}

void ViewHost::load(const QUrl& url)
{
    if (!m_item)
        return;
    // The item takes the new URL at once; it is reported when the
    // navigation commits, and never for a refused one.
    m_settingUrl = true;
    m_item->setProperty("url", url);
    m_settingUrl = false;
}

void ViewHost::loadHtml(const QString& html, const QUrl& baseUrl)
{
    if (m_item)
        QMetaObject::invokeMethod(m_item, "loadHtml", Q_ARG(QString, html), Q_ARG(QUrl, baseUrl));
}

void ViewHost::invoke(const char* method)
{
    if (m_item)
        QMetaObject::invokeMethod(m_item, method);
}

void ViewHost::edit(const QByteArray& command)
{
    const int action = webActionForCommand(command);
    if (m_item && action >= 0)
        QMetaObject::invokeMethod(m_item, "runAction", Q_ARG(QVariant, action));
}

// ---- input ----

Qt::KeyboardModifiers ViewHost::modifiers(unsigned flags) const
{
    Qt::KeyboardModifiers result = m_heldModifiers;
    if (flags & 4)
        result |= Qt::ShiftModifier;
    if (flags & 8)
        result |= Qt::ControlModifier;
    return result;
}

void ViewHost::setFocused(bool focused)
{
    if (!m_window || !m_item)
        return;
    if (focused) {
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_window, &in);
        m_item->forceActiveFocus(Qt::OtherFocusReason);
    } else {
        flushKeyDown();
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_window, &out);
    }
}

bool ViewHost::mouse(unsigned message, int x, int y, unsigned flags)
{
    if (!m_window)
        return false;
    flushKeyDown();
    if (message == 675) { // the pointer left the view
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(m_window, &leave);
        return true;
    }
    Qt::MouseButtons buttons;
    if (flags & 1)
        buttons |= Qt::LeftButton;
    if (flags & 2)
        buttons |= Qt::RightButton;
    if (flags & 16)
        buttons |= Qt::MiddleButton;

    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    if (message >= 513 && message <= 521) {
        const unsigned index = (message - 513) / 3;
        const unsigned kind = (message - 513) % 3;
        button = index == 0 ? Qt::LeftButton : index == 1 ? Qt::RightButton : Qt::MiddleButton;
        // A double click is the second press; the engine counts clicks
        // from the presses themselves.
        type = kind == 1 ? QEvent::MouseButtonRelease : QEvent::MouseButtonPress;
        // The held state reported with a press includes its button; a
        // release's does not.
        if (kind == 1)
            buttons &= ~button;
        else
            buttons |= button;
    } else if (message != 512) {
        return false;
    }
    const QPointF position(x, y);
    QMouseEvent event(type, position, position, position, button, buttons, modifiers(flags));
    QCoreApplication::sendEvent(m_window, &event);
    return event.isAccepted();
}

bool ViewHost::wheel(int x, int y, int delta, unsigned flags)
{
    if (!m_window)
        return false;
    Qt::MouseButtons buttons;
    if (flags & 1)
        buttons |= Qt::LeftButton;
    if (flags & 2)
        buttons |= Qt::RightButton;
    if (flags & 16)
        buttons |= Qt::MiddleButton;
    const QPointF position(x, y);
    QWheelEvent event(position, position, QPoint(), QPoint(0, delta), buttons, modifiers(flags), Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(m_window, &event);
    return event.isAccepted();
}

void ViewHost::trackModifier(unsigned vk, bool down)
{
    const Qt::KeyboardModifier modifier = vk == 16   ? Qt::ShiftModifier
                                          : vk == 17 ? Qt::ControlModifier
                                          : vk == 18 ? Qt::AltModifier
                                                     : Qt::NoModifier;
    if (modifier == Qt::NoModifier)
        return;
    if (down)
        m_heldModifiers |= modifier;
    else
        m_heldModifiers &= ~modifier;
}

// A key-down is held back for one turn of the event loop: the characters it
// produces follow it as separate calls and go out with it as one key event,
// the way the engine expects them.
bool ViewHost::keyDown(unsigned vk, unsigned flags, bool systemKey)
{
    if (!m_window)
        return false;
    flushKeyDown();
    trackModifier(vk, true);
    m_pendingKey = PendingKey{true, vk, (flags & 0x4000) != 0, systemKey, QString()};
    m_keyFlushTimer.start();
    return true;
}

bool ViewHost::keyPress(unsigned charCode, unsigned flags, bool systemKey)
{
    Q_UNUSED(flags);
    Q_UNUSED(systemKey);
    if (!m_window || charCode == 0 || charCode > 0xFFFF)
        return false;
    const QChar unit = QChar(static_cast<char16_t>(charCode));
    if (m_pendingKey.active) {
        m_pendingKey.text.append(unit);
        return true;
    }
    // Text without a key (an input method's commit): a high surrogate waits
    // for its partner.
    m_pendingCommit.append(unit);
    if (unit.isHighSurrogate())
        return true;
    QInputMethodEvent commit;
    commit.setCommitString(m_pendingCommit);
    m_pendingCommit.clear();
    QCoreApplication::sendEvent(m_window, &commit);
    return true;
}

bool ViewHost::keyUp(unsigned vk, unsigned flags, bool systemKey)
{
    Q_UNUSED(flags);
    if (!m_window)
        return false;
    flushKeyDown();
    const int key = qtKeyFromVirtualKey(vk);
    Qt::KeyboardModifiers mods = m_heldModifiers;
    if (systemKey)
        mods |= Qt::AltModifier;
    QKeyEvent event(QEvent::KeyRelease, key, mods, 0, vk, 0, QString());
    QCoreApplication::sendEvent(m_window, &event);
    trackModifier(vk, false);
    return event.isAccepted();
}

void ViewHost::flushKeyDown()
{
    if (!m_pendingKey.active || !m_window)
        return;
    const PendingKey key = m_pendingKey;
    m_pendingKey = {};
    m_keyFlushTimer.stop();
    Qt::KeyboardModifiers mods = m_heldModifiers;
    if (key.systemKey)
        mods |= Qt::AltModifier;
    int qtKey = qtKeyFromVirtualKey(key.vk);
    if (qtKey == Qt::Key_unknown && key.text.size() == 1)
        qtKey = key.text.at(0).toUpper().unicode();
    QKeyEvent event(QEvent::KeyPress, qtKey, mods, 0, key.vk, 0, key.text, key.autoRepeat);
    QCoreApplication::sendEvent(m_window, &event);
}

} // namespace livicore

using livicore::Runtime;
using livicore::ViewCallbacks;
using livicore::ViewHost;

namespace {
ViewHost* hostOf(mbWebView view)
{
    return Runtime::onGuiThread() ? Runtime::instance().host(view) : nullptr;
}

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Stores a view's notification function and its parameter.
template <typename Fn>
void setCallback(mbWebView view, Fn ViewCallbacks::*fn, void* ViewCallbacks::*param, Fn callback, void* value)
{
    if (ViewHost* host = hostOf(view)) {
        host->callbacks().*fn = callback;
        host->callbacks().*param = value;
    }
}
} // namespace

extern "C" {

void qsv_start_runtime(void) { Runtime::instance().start(); }

mbWebView mbCreateWebView(void) { return Runtime::instance().createView(); }

void mbDestroyWebView(mbWebView view)
{
    if (Runtime::onGuiThread())
        Runtime::instance().destroyView(view);
}

// Views are rendered offscreen; a host window is not needed.
void mbSetHandle(mbWebView, void*) {}

void mbSetTransparent(mbWebView view, bool transparent)
{
    if (ViewHost* host = hostOf(view))
        host->setTransparent(transparent);
}

void qsv_set_callbacks(mbWebView view, qsv_navigation_callback navigation, qsv_load_started_callback loadStarted,
                       qsv_progress_callback progress, qsv_close_requested_callback closeRequested)
{
    if (ViewHost* host = hostOf(view)) {
        auto& callbacks = host->callbacks();
        callbacks.navigation = navigation;
        callbacks.loadStarted = loadStarted;
        callbacks.progress = progress;
        callbacks.closeRequested = closeRequested;
    }
}

void qsv_set_document_script(mbWebView view, const char* script)
{
    if (ViewHost* host = hostOf(view))
        host->setDocumentScript(script ? QByteArray(script) : QByteArray());
}

void qsv_inject_document_script(mbWebView view, mbWebFrameHandle, int, void*)
{
    if (ViewHost* host = hostOf(view))
        host->injectDocumentScript();
}

void qsv_set_user_agent(mbWebView view, const char* userAgent)
{
    if (ViewHost* host = hostOf(view))
        host->setUserAgent(userAgent ? QByteArray(userAgent) : QByteArray());
}

void qsv_prepare_view(mbWebView view, const char* localStoragePath, const char*, qsv_prepared_callback prepared,
                      void*)
{
    if (ViewHost* host = hostOf(view))
        host->prepare(fromUtf8(localStoragePath), prepared);
}

void qsv_set_settings(mbWebView view, const qsv_settings* settings)
{
    if (ViewHost* host = hostOf(view); host && settings)
        host->setSettings(settings->flags, settings->encoding ? QByteArray(settings->encoding) : QByteArray());
}

void qsv_set_background(mbWebView view, uint32_t argb)
{
    if (ViewHost* host = hostOf(view))
        host->setBackground(argb);
}

void mbResize(mbWebView view, int width, int height)
{
    if (ViewHost* host = hostOf(view))
        host->resize(width, height);
}

void mbSetZoomFactor(mbWebView view, float factor)
{
    if (ViewHost* host = hostOf(view))
        host->setZoom(factor);
}

void mbLoadURL(mbWebView view, const char* url)
{
    if (ViewHost* host = hostOf(view); host && url)
        host->load(QUrl::fromEncoded(QByteArray(url)));
}

void mbLoadHtmlWithBaseUrl(mbWebView view, const char* html, const char* baseUrl)
{
    if (ViewHost* host = hostOf(view); host && html)
        host->loadHtml(QString::fromUtf8(html), baseUrl ? QUrl::fromEncoded(QByteArray(baseUrl)) : QUrl());
}

void mbRunJs(mbWebView view, mbWebFrameHandle, const char* script, bool, mbRunJsCallback callback, void* param,
             void*)
{
    ViewHost* host = hostOf(view);
    if (!host) {
        if (callback && Runtime::onGuiThread())
            callback(view, param, nullptr, 0);
        return;
    }
    host->runJs(fromUtf8(script), callback, param);
}

const char* mbJsToString(mbJsExecState es, mbJsValue value)
{
    return es ? Runtime::instance().scriptText(value) : "";
}

void mbGoBack(mbWebView view)
{
    if (ViewHost* host = hostOf(view))
        host->invoke("goBack");
}

void mbGoForward(mbWebView view)
{
    if (ViewHost* host = hostOf(view))
        host->invoke("goForward");
}

void mbStopLoading(mbWebView view)
{
    if (ViewHost* host = hostOf(view))
        host->invoke("stop");
}

void qsv_reload(mbWebView view, int bypassCache)
{
    if (ViewHost* host = hostOf(view))
        host->invoke(bypassCache ? "reloadAndBypassCache" : "reload");
}

void qsv_edit(mbWebView view, const char* command)
{
    if (ViewHost* host = hostOf(view); host && command)
        host->edit(QByteArray(command));
}

void mbSetFocus(mbWebView view)
{
    if (ViewHost* host = hostOf(view))
        host->setFocused(true);
}

void mbKillFocus(mbWebView view)
{
    if (ViewHost* host = hostOf(view))
        host->setFocused(false);
}

bool mbFireMouseEvent(mbWebView view, unsigned message, int x, int y, unsigned flags)
{
    ViewHost* host = hostOf(view);
    return host && host->mouse(message, x, y, flags);
}

bool mbFireMouseWheelEvent(mbWebView view, int x, int y, int delta, unsigned flags)
{
    ViewHost* host = hostOf(view);
    return host && host->wheel(x, y, delta, flags);
}

bool mbFireKeyDownEvent(mbWebView view, unsigned virtualKey, unsigned flags, bool systemKey)
{
    ViewHost* host = hostOf(view);
    return host && host->keyDown(virtualKey, flags, systemKey);
}

bool mbFireKeyUpEvent(mbWebView view, unsigned virtualKey, unsigned flags, bool systemKey)
{
    ViewHost* host = hostOf(view);
    return host && host->keyUp(virtualKey, flags, systemKey);
}

bool mbFireKeyPressEvent(mbWebView view, unsigned charCode, unsigned flags, bool systemKey)
{
    ViewHost* host = hostOf(view);
    return host && host->keyPress(charCode, flags, systemKey);
}

// Requests are not handed out for interception (see mbOnLoadUrlBegin), so
// there is never a job to answer.
void mbNetSetMIMEType(mbNetJob, const char*) {}
void mbNetSetData(mbNetJob, const void*, int) {}
void mbNetCancelRequest(mbNetJob) {}

void qsv_clear_cache(qsv_clear_cache_callback done, void* context)
{
    if (Runtime::onGuiThread())
        Runtime::instance().clearCaches(done, context);
}

void mbOnPaintBitUpdated(mbWebView view, mbPaintBitUpdatedCallback callback, void* param)
{
    setCallback(view, &ViewCallbacks::paint, &ViewCallbacks::paintParam, callback, param);
}

void mbOnTitleChanged(mbWebView view, mbTitleChangedCallback callback, void* param)
{
    setCallback(view, &ViewCallbacks::title, &ViewCallbacks::titleParam, callback, param);
}

void mbOnURLChanged(mbWebView view, mbURLChangedCallback callback, void* param)
{
    setCallback(view, &ViewCallbacks::url, &ViewCallbacks::urlParam, callback, param);
}

void mbOnLoadingFinish(mbWebView view, mbLoadingFinishCallback callback, void* param)
{
    setCallback(view, &ViewCallbacks::loadingFinish, &ViewCallbacks::loadingFinishParam, callback, param);
}

void mbOnConsole(mbWebView view, mbConsoleCallback callback, void* param)
{
    setCallback(view, &ViewCallbacks::console, &ViewCallbacks::consoleParam, callback, param);
}

// The engine serves "qrc:" itself from the application's resources; other
// requests go to the network. Nothing is offered for interception.
void mbOnLoadUrlBegin(mbWebView view, mbLoadUrlBeginCallback callback, void* param)
{
    setCallback(view, &ViewCallbacks::loadUrlBegin, &ViewCallbacks::loadUrlBeginParam, callback, param);
}

// Document scripts are installed to run at document creation in every frame,
// so no per-context notification is needed.
void mbOnDidCreateScriptContext(mbWebView view, mbDidCreateScriptContextCallback callback, void* param)
{
    setCallback(view, &ViewCallbacks::scriptContext, &ViewCallbacks::scriptContextParam, callback, param);
}

void mbOnJsQuery(mbWebView view, mbJsQueryCallback callback, void* param)
{
    setCallback(view, &ViewCallbacks::jsQuery, &ViewCallbacks::jsQueryParam, callback, param);
}

} // extern "C"
