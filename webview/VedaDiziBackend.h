// Binds one web view item to one view of the web runtime: creates the runtime
// view, queues page operations until the runtime has prepared it, brings
// runtime notifications to the GUI thread, turns frames into the item's
// picture, maps web actions and settings onto runtime calls and forwards
// input. Also the item's web channel transport. GUI thread unless noted.
#pragma once

#include "LivicoreApi.h"

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWebChannelAbstractTransport>

#include <functional>

class QHoverEvent;
class QKeyEvent;
class QMouseEvent;
class QWebChannel;
class QWheelEvent;
class QWindow;

namespace orv::webview {

class VedaDiziBackendPrivate;
class WebEngineContextMenuRequest;
class WebEngineNavigationRequest;
class WebEngineProfile;
class WebEngineSettings;

// The runtime's entry points the plug-in bound at start-up (null before).
const LivicoreApi* webRuntimeApi();
void setWebRuntimeApi(const LivicoreApi* api);
// Hands the bound runtime to the web view types and registers them in
// module "ROvuZiv" 1.0. GUI thread; repeatable.
void registerWebViewTypes(const LivicoreApi* api);
// Registers the module's types alone, leaving the runtime as it is.
void registerWebViewQmlTypes();

// What the backend reads from and reports to its web view item. The item
// type implements it; until then tests stand in for it.
class WebEngineViewSeam {
public:
    virtual ~WebEngineViewSeam() = default;

    virtual QObject* itemObject() = 0;
    virtual WebEngineSettings* settings() const = 0;
    // Null means the default profile.
    virtual WebEngineProfile* profile() const = 0;
    virtual double zoomFactor() const = 0;
    virtual QColor backgroundColor() const = 0;
    virtual bool isLoading() const = 0;
    virtual QSizeF itemSize() const = 0;
    // The effective ratio of the item's window; 0 without a window.
    virtual double windowDevicePixelRatio() const = 0;
    // Owner of modal dialogs; null without a window.
    virtual QWindow* itemWindow() const = 0;
    virtual void forceActiveFocus() = 0;

    virtual void setLoadStatus(int status, const QString& errorString, int errorCode) = 0;
    virtual void setLoadProgress(int progress) = 0;
    virtual void setPageTitle(const QString& title) = 0;
    virtual void setPageUrl(const QUrl& url) = 0;
    virtual void setPageImage(const QImage& image) = 0;
    virtual void updateActions() = 0;
    virtual void reportUnsupported(const QString& name) = 0;
    virtual void saveHtml(const QUrl& fileUrl) = 0;

    virtual void emitJavaScriptConsoleMessage(int level, const QString& message, int lineNumber,
                                              const QString& sourceId) = 0;
    virtual void emitWindowCloseRequested() = 0;

    // The item's web channel; null when it has none (or it is gone).
    virtual QWebChannel* webChannel() const { return nullptr; }
    // The item's signals for page requests. A handler may reject the
    // navigation or delete either request; without one nothing changes.
    virtual void emitContextMenuRequested(WebEngineContextMenuRequest*) {}
    virtual void emitNavigationRequested(WebEngineNavigationRequest*) {}
};

class VedaDiziBackend : public QWebChannelAbstractTransport {
    Q_OBJECT

public:
    // The item's load statuses and console levels as the backend reports them.
    enum LoadStatus { LoadStartedStatus = 0, LoadStoppedStatus = 1, LoadSucceededStatus = 2, LoadFailedStatus = 3 };
    enum ConsoleLevel { InfoMessageLevel = 0, WarningMessageLevel = 1, ErrorMessageLevel = 2 };

    // Asks for the save-page file; returns the chosen path, empty on cancel.
    using SaveDialog = std::function<QString(QWindow* owner)>;

    explicit VedaDiziBackend(WebEngineViewSeam* view);
    ~VedaDiziBackend() override;

    void load(const QUrl& url);
    void loadHtml(const QString& html, const QUrl& baseUrl);
    void evaluate(const QString& script, std::function<void(QVariant)> callback);
    void navigate(int action);
    void runWhenReady(std::function<void()> operation);

    void applySettings();
    void updateGeometry();
    void setBackgroundColor(const QColor& color);
    void setZoomFactor(double factor);
    void updateChannelScript();
    void showInspector();

    bool canGoBack() const;
    bool canGoForward() const;
    bool isActionEnabled(int action) const;

    void sendKeyEvent(QKeyEvent* event);
    void sendMouseEvent(QMouseEvent* event);
    void sendHoverEvent(QHoverEvent* event);
    void sendWheelEvent(QWheelEvent* event);
    void commitText(const QString& text);
    void setFocused(bool focused);

    void sendMessage(const QJsonObject& message) override;

    bool isReady() const;
    mbWebView runtimeView() const;
    double devicePixelRatio() const;

    // The runtime flag word of a settings object.
    static uint64_t runtimeSettingFlags(const WebEngineSettings& settings);
    // Replaces the platform's save dialog (tests); an empty function restores it.
    static void setSaveDialog(SaveDialog dialog);

private:
    VedaDiziBackendPrivate* d;
};

} // namespace orv::webview
