#include "WebEngineView.h"

#include "WebEngineAction.h"
#include "WebEngineContextMenuRequest.h"
#include "WebEngineNavigationRequest.h"
#include "WebEngineProfile.h"
#include "WebEngineSettings.h"

#include <QInputMethodEvent>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSaveFile>

#include <cmath>

namespace orv::webview {

namespace {

constexpr int kSyncIntervalMs = 33;
constexpr int kCursorHeight = 24;

WebRuntimeInitializer& initializer()
{
    static WebRuntimeInitializer start;
    return start;
}

bool initializeRuntime(QString* error)
{
    if (const WebRuntimeInitializer& start = initializer())
        return start(error);
    if (webRuntimeApi())
        return true;
    *error = QStringLiteral("the web runtime is not loaded");
    return false;
}

QString actionText(int action)
{
    static const char* const kTexts[] = {"Back", "Forward", "Stop", "Reload", "Cut",
                                         "Copy", "Paste",   "Undo", "Redo",   "Select all"};
    if (action >= WebEngineView::Back && action <= WebEngineView::SelectAll)
        return QString::fromLatin1(kTexts[action]);
    if (action == WebEngineView::SavePage)
        return QStringLiteral("Save page");
    if (action == WebEngineView::InspectElement)
        return QStringLiteral("Inspect");
    return QStringLiteral("Unsupported action");
}

QString actionIcon(int action)
{
    switch (action) {
    case WebEngineView::Back: return QStringLiteral("go-previous");
    case WebEngineView::Forward: return QStringLiteral("go-next");
    case WebEngineView::Reload: return QStringLiteral("view-refresh");
    case WebEngineView::Cut: return QStringLiteral("edit-cut");
    case WebEngineView::Copy: return QStringLiteral("edit-copy");
    case WebEngineView::Paste: return QStringLiteral("edit-paste");
    case WebEngineView::SavePage: return QStringLiteral("document-save");
    default: return QString();
    }
}

} // namespace

void setWebRuntimeInitializer(WebRuntimeInitializer start)
{
    initializer() = std::move(start);
}

WebEngineView::WebEngineView(QQuickItem* parent) : QQuickPaintedItem(parent), m_settings(new WebEngineSettings(this))
{
    setSmooth(false);
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);
    setFlag(QQuickItem::ItemAcceptsInputMethod, true);
    setActiveFocusOnTab(true);

    m_syncTimer.setInterval(kSyncIntervalMs);
    connect(&m_syncTimer, &QTimer::timeout, this, [this] {
        if (m_backend && isVisible() && window() && window()->isVisible())
            m_backend->updateGeometry();
    });
    connect(m_settings, &WebEngineSettings::settingChanged, this, [this](const QString& name) {
        if (m_backend)
            m_backend->applySettings();
        if (WebEngineSettings::isUnsupportedFeature(name))
            reportUnsupported(name);
    });
    connect(this, &QQuickItem::windowChanged, this, &WebEngineView::syncGeometry);
    connect(this, &QQuickItem::visibleChanged, this, &WebEngineView::syncGeometry);
}

WebEngineView::~WebEngineView()
{
    m_syncTimer.stop();
    if (m_webChannel && m_backend)
        m_webChannel->disconnectFrom(m_backend);
    delete m_backend;
    m_backend = nullptr;
}

void WebEngineView::syncGeometry()
{
    if (m_backend)
        m_backend->updateGeometry();
}

void WebEngineView::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    QString error;
    if (initializeRuntime(&error)) {
        delete m_backend;
        m_backend = new VedaDiziBackend(this);
        if (m_webChannel)
            m_webChannel->connectTo(m_backend);
        m_syncTimer.start();
        if (m_hasPendingHtml)
            m_backend->loadHtml(m_pendingHtml, m_pendingBaseUrl);
        else if (!m_url.isEmpty())
            m_backend->load(m_url);
        return;
    }
    if (m_loading) {
        m_loading = false;
        emit loadingStateChanged();
    }
    emit loadingChanged(WebEngineLoadRequest{m_url, LoadFailedStatus, error, -1, 1});
    updateActions();
    qWarning().noquote() << "ROvuZiv:" << error;
}

void WebEngineView::setUrl(const QUrl& url)
{
    if (url == m_url)
        return;
    m_hasPendingHtml = false;
    m_url = url;
    emit urlChanged();
    if (m_backend && !url.isEmpty())
        m_backend->load(url);
}

bool WebEngineView::canGoBack() const
{
    return m_backend && m_backend->canGoBack();
}

bool WebEngineView::canGoForward() const
{
    return m_backend && m_backend->canGoForward();
}

void WebEngineView::setZoomFactor(double factor)
{
    if (!std::isfinite(factor) || factor < 0.25 || factor > 5.0 || qFuzzyCompare(factor, m_zoomFactor))
        return;
    m_zoomFactor = factor;
    if (m_backend)
        m_backend->setZoomFactor(factor);
    emit zoomFactorChanged();
}

void WebEngineView::setBackgroundColor(const QColor& color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    if (m_backend)
        m_backend->setBackgroundColor(color);
    update();
    emit backgroundColorChanged();
}

WebEngineProfile* WebEngineView::profile() const
{
    return m_profile ? m_profile.data() : WebEngineProfile::defaultProfile();
}

void WebEngineView::setProfile(WebEngineProfile* profile)
{
    if (profile == m_profile.data())
        return;
    if (m_backend) {
        reportUnsupported(QStringLiteral("changing profile after view creation"));
        return;
    }
    m_profile = profile;
    emit profileChanged();
}

void WebEngineView::setWebChannel(QWebChannel* channel)
{
    if (channel == m_webChannel.data())
        return;
    if (m_backend) {
        if (m_webChannel)
            m_webChannel->disconnectFrom(m_backend);
    }
    // Stored before the script is made: the page's transport follows what the item holds.
    m_webChannel = channel;
    if (m_backend) {
        if (channel)
            channel->connectTo(m_backend);
        m_backend->updateChannelScript();
    }
    emit webChannelChanged();
}

void WebEngineView::setDevToolsView(WebEngineView* view)
{
    if (view == m_devToolsView.data())
        return;
    m_devToolsView = view;
    if (view)
        reportUnsupported(QStringLiteral("devToolsView"));
    emit devToolsViewChanged();
}

QString WebEngineView::backendName() const
{
    return QStringLiteral("VedaDizi (Windows x64)");
}

QStringList WebEngineView::unsupportedFeatures() const
{
    return WebEngineSettings::unsupportedFeatureList();
}

void WebEngineView::loadHtml(const QString& html, const QUrl& baseUrl)
{
    m_hasPendingHtml = true;
    m_pendingHtml = html;
    m_pendingBaseUrl = baseUrl;
    if (m_backend)
        m_backend->loadHtml(html, baseUrl);
}

void WebEngineView::runJavaScript(const QString& script, const QJSValue& callback)
{
    if (!m_backend) {
        if (callback.isCallable()) {
            QJSValue call = callback;
            call.call({QJSValue(QJSValue::UndefinedValue)});
        }
        return;
    }
    QPointer<WebEngineView> self(this);
    m_backend->evaluate(script, [self, callback](const QVariant& result) {
        if (!self || !callback.isCallable())
            return;
        QJSEngine* engine = qmlEngine(self);
        QJSValue value = engine && result.isValid() ? engine->toScriptValue(result) : QJSValue();
        QJSValue call = callback;
        call.call({value});
    });
}

void WebEngineView::goBack()
{
    if (m_backend)
        m_backend->navigate(Back);
}

void WebEngineView::goForward()
{
    if (m_backend)
        m_backend->navigate(Forward);
}

void WebEngineView::reload()
{
    if (m_backend)
        m_backend->navigate(Reload);
}

void WebEngineView::reloadAndBypassCache()
{
    if (m_backend)
        m_backend->navigate(ReloadAndBypassCache);
}

void WebEngineView::stop()
{
    if (m_backend)
        m_backend->navigate(Stop);
}

WebEngineAction* WebEngineView::action(WebAction value)
{
    if (WebEngineAction* known = m_actions.value(value))
        return known;
    auto* created = new WebEngineAction(actionText(value), actionIcon(value), this);
    QQmlEngine::setObjectOwnership(created, QQmlEngine::CppOwnership);
    const int number = value;
    connect(created, &WebEngineAction::triggered, this, [this, number] { handleAction(number); });
    m_actions.insert(value, created);
    updateActions();
    return created;
}

void WebEngineView::triggerWebAction(WebAction value)
{
    handleAction(value);
}

void WebEngineView::handleAction(int value)
{
    if (!m_backend)
        return;
    if (value == InspectElement) {
        m_backend->showInspector();
    } else if (value == RequestClose) {
        emit windowCloseRequested();
    } else {
        m_backend->navigate(value);
    }
}

void WebEngineView::showInspector()
{
    if (m_backend)
        m_backend->showInspector();
}

void WebEngineView::saveHtml(const QUrl& destination)
{
    if (!m_backend || !destination.isLocalFile()) {
        emit htmlSaved(destination, false);
        return;
    }
    QPointer<WebEngineView> self(this);
    m_backend->evaluate(QStringLiteral("'<!doctype html>\\n' + document.documentElement.outerHTML"),
                        [self, destination](const QVariant& result) {
                            if (!self)
                                return;
                            bool saved = false;
                            if (result.isValid()) {
                                const QByteArray bytes = result.toString().toUtf8();
                                QSaveFile file(destination.toLocalFile());
                                saved = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                                        file.commit();
                            }
                            emit self->htmlSaved(destination, saved);
                        });
}

QWindow* WebEngineView::itemWindow() const
{
    return window();
}

double WebEngineView::windowDevicePixelRatio() const
{
    return window() ? window()->effectiveDevicePixelRatio() : 0.0;
}

void WebEngineView::setLoadStatus(int status, const QString& errorString, int errorCode)
{
    const bool loading = status == LoadStartedStatus;
    if (loading != m_loading) {
        m_loading = loading;
        emit loadingStateChanged();
    }
    const int progress = status == LoadStartedStatus ? 0 : status == LoadSucceededStatus ? 100 : m_loadProgress;
    if (progress != m_loadProgress) {
        m_loadProgress = progress;
        emit loadProgressChanged();
    }
    emit loadingChanged(WebEngineLoadRequest{m_url, status, errorString, errorCode, errorCode != 0 ? 1 : 0});
    updateActions();
}

void WebEngineView::setLoadProgress(int progress)
{
    if (progress == m_loadProgress)
        return;
    m_loadProgress = progress;
    emit loadProgressChanged();
}

void WebEngineView::setPageTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void WebEngineView::setPageUrl(const QUrl& url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
}

void WebEngineView::setPageImage(const QImage& image)
{
    m_pageImage = image;
    update();
}

void WebEngineView::updateActions()
{
    emit canGoBackChanged();
    emit canGoForwardChanged();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(m_backend && m_backend->isActionEnabled(it.key()));
}

void WebEngineView::reportUnsupported(const QString& name)
{
    if (m_reportedFeatures.contains(name))
        return;
    m_reportedFeatures.insert(name);
    qWarning().noquote() << "ROvuZiv: unsupported or disabled:" << name;
    emit unsupportedFeatureRequested(name);
}

void WebEngineView::emitJavaScriptConsoleMessage(int level, const QString& message, int lineNumber,
                                                 const QString& sourceId)
{
    emit javaScriptConsoleMessage(JavaScriptConsoleMessageLevel(level), message, lineNumber, sourceId);
}

void WebEngineView::emitWindowCloseRequested()
{
    emit windowCloseRequested();
}

void WebEngineView::emitContextMenuRequested(WebEngineContextMenuRequest* request)
{
    emit contextMenuRequested(request);
}

void WebEngineView::emitNavigationRequested(WebEngineNavigationRequest* request)
{
    emit navigationRequested(request);
}

void WebEngineView::paint(QPainter* painter)
{
    const QRectF bounds = boundingRect();
    painter->fillRect(bounds, m_backgroundColor);
    if (!m_pageImage.isNull())
        painter->drawImage(bounds, m_pageImage);
}

QVariant WebEngineView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: return QRectF(0, height() - kCursorHeight, 1, kCursorHeight);
    default: return QQuickPaintedItem::inputMethodQuery(query);
    }
}

void WebEngineView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (m_backend)
        m_backend->updateGeometry();
}

void WebEngineView::keyPressEvent(QKeyEvent* event)
{
    if (m_backend)
        m_backend->sendKeyEvent(event);
    else
        event->ignore();
}

void WebEngineView::keyReleaseEvent(QKeyEvent* event)
{
    if (m_backend)
        m_backend->sendKeyEvent(event);
    else
        event->ignore();
}

void WebEngineView::inputMethodEvent(QInputMethodEvent* event)
{
    if (m_backend)
        m_backend->commitText(event->commitString());
    event->accept();
}

void WebEngineView::focusInEvent(QFocusEvent* event)
{
    QQuickPaintedItem::focusInEvent(event);
    if (m_backend)
        m_backend->setFocused(true);
}

void WebEngineView::focusOutEvent(QFocusEvent* event)
{
    if (m_backend)
        m_backend->setFocused(false);
    QQuickPaintedItem::focusOutEvent(event);
}

void WebEngineView::mousePressEvent(QMouseEvent* event)
{
    QQuickItem::forceActiveFocus(Qt::MouseFocusReason);
    if (m_backend)
        m_backend->sendMouseEvent(event);
}

void WebEngineView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_backend)
        m_backend->sendMouseEvent(event);
}

void WebEngineView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_backend)
        m_backend->sendMouseEvent(event);
}

void WebEngineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_backend)
        m_backend->sendMouseEvent(event);
}

void WebEngineView::wheelEvent(QWheelEvent* event)
{
    if (m_backend)
        m_backend->sendWheelEvent(event);
}

void WebEngineView::hoverMoveEvent(QHoverEvent* event)
{
    if (m_backend)
        m_backend->sendHoverEvent(event);
}

void WebEngineView::hoverLeaveEvent(QHoverEvent* event)
{
    if (m_backend)
        m_backend->sendHoverEvent(event);
}

} // namespace orv::webview
