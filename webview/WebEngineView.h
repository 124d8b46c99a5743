// The QML item that shows a web page: it paints the runtime's picture, passes
// input on and hands all page work to one VedaDiziBackend, created when QML
// completes the item.
#pragma once

#include "VedaDiziBackend.h"
#include "WebEngineLoadRequest.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QJSValue>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QWebChannel>

#include <functional>

namespace orv::webview {

class WebEngineAction;
class WebEngineContextMenuRequest;
class WebEngineNavigationRequest;
class WebEngineProfile;
class WebEngineSettings;

// Starts the web runtime for a completing view; false and the reason when it
// cannot. The plug-in sets its own start; without one a view starts when the
// runtime's entry points are bound.
using WebRuntimeInitializer = std::function<bool(QString* error)>;
void setWebRuntimeInitializer(WebRuntimeInitializer initializer);

class WebEngineView : public QQuickPaintedItem, public WebEngineViewSeam {
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingStateChanged)
    Q_PROPERTY(int loadProgress READ loadProgress NOTIFY loadProgressChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY canGoForwardChanged)
    Q_PROPERTY(double zoomFactor READ zoomFactor WRITE setZoomFactor NOTIFY zoomFactorChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(orv::webview::WebEngineSettings* settings READ settings CONSTANT)
    Q_PROPERTY(orv::webview::WebEngineProfile* profile READ profile WRITE setProfile NOTIFY profileChanged)
    Q_PROPERTY(QWebChannel* webChannel READ webChannel WRITE setWebChannel NOTIFY webChannelChanged)
    Q_PROPERTY(orv::webview::WebEngineView* devToolsView READ devToolsView WRITE setDevToolsView NOTIFY
                   devToolsViewChanged)
    Q_PROPERTY(QString backendName READ backendName CONSTANT)
    Q_PROPERTY(QStringList unsupportedFeatures READ unsupportedFeatures CONSTANT)

public:
    enum WebAction {
        NoWebAction = -1,
        Back,
        Forward,
        Stop,
        Reload,
        Cut,
        Copy,
        Paste,
        Undo,
        Redo,
        SelectAll,
        ReloadAndBypassCache,
        PasteAndMatchStyle,
        OpenLinkInThisWindow,
        OpenLinkInNewWindow,
        OpenLinkInNewTab,
        CopyLinkToClipboard,
        DownloadLinkToDisk,
        CopyImageToClipboard,
        CopyImageUrlToClipboard,
        DownloadImageToDisk,
        CopyMediaUrlToClipboard,
        ToggleMediaControls,
        ToggleMediaLoop,
        ToggleMediaPlayPause,
        ToggleMediaMute,
        DownloadMediaToDisk,
        InspectElement,
        ExitFullScreen,
        RequestClose,
        Unselect,
        SavePage,
        OpenLinkInNewBackgroundTab,
        ViewSource,
        ToggleBold,
        ToggleItalic,
        ToggleUnderline,
        ToggleStrikethrough,
        AlignLeft,
        AlignCenter,
        AlignRight,
        AlignJustified,
        Indent,
        Outdent,
        InsertOrderedList,
        InsertUnorderedList,
        ChangeTextDirectionLTR,
        ChangeTextDirectionRTL,
        WebActionCount
    };
    Q_ENUM(WebAction)
    enum LoadStatus { LoadStartedStatus = 0, LoadStoppedStatus = 1, LoadSucceededStatus = 2, LoadFailedStatus = 3 };
    Q_ENUM(LoadStatus)
    enum NavigationType {
        LinkClickedNavigation = 0,
        TypedNavigation = 1,
        FormSubmittedNavigation = 2,
        BackForwardNavigation = 3,
        ReloadNavigation = 4,
        OtherNavigation = 5,
        RedirectNavigation = 6
    };
    Q_ENUM(NavigationType)
    enum NavigationRequestAction { AcceptRequest = 0, IgnoreRequest = 255 };
    Q_ENUM(NavigationRequestAction)
    enum JavaScriptConsoleMessageLevel { InfoMessageLevel = 0, WarningMessageLevel = 1, ErrorMessageLevel = 2 };
    Q_ENUM(JavaScriptConsoleMessageLevel)

    explicit WebEngineView(QQuickItem* parent = nullptr);
    ~WebEngineView() override;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url);
    QString title() const { return m_title; }
    bool isLoading() const override { return m_loading; }
    int loadProgress() const { return m_loadProgress; }
    bool canGoBack() const;
    bool canGoForward() const;
    double zoomFactor() const override { return m_zoomFactor; }
    void setZoomFactor(double factor);
    QColor backgroundColor() const override { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    WebEngineSettings* settings() const override { return m_settings; }
    // The profile set while it exists, else the default one.
    WebEngineProfile* profile() const override;
    void setProfile(WebEngineProfile* profile);
    QWebChannel* webChannel() const override { return m_webChannel.data(); }
    void setWebChannel(QWebChannel* channel);
    WebEngineView* devToolsView() const { return m_devToolsView.data(); }
    void setDevToolsView(WebEngineView* view);
    QString backendName() const;
    QStringList unsupportedFeatures() const;

    // The backend, once completion created one (tests).
    VedaDiziBackend* backend() const { return m_backend; }

    Q_INVOKABLE void loadHtml(const QString& html, const QUrl& baseUrl = QUrl(QStringLiteral("about:blank")));
    Q_INVOKABLE void runJavaScript(const QString& script, const QJSValue& callback = QJSValue());
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void reloadAndBypassCache();
    Q_INVOKABLE void stop();
    Q_INVOKABLE orv::webview::WebEngineAction* action(orv::webview::WebEngineView::WebAction action);
    Q_INVOKABLE void triggerWebAction(orv::webview::WebEngineView::WebAction action);
    Q_INVOKABLE void showInspector();
    Q_INVOKABLE void saveHtml(const QUrl& destination) override;

    // What the backend reports.
    QObject* itemObject() override { return this; }
    QSizeF itemSize() const override { return size(); }
    double windowDevicePixelRatio() const override;
    QWindow* itemWindow() const override;
    void forceActiveFocus() override { QQuickItem::forceActiveFocus(); }
    void setLoadStatus(int status, const QString& errorString, int errorCode) override;
    void setLoadProgress(int progress) override;
    void setPageTitle(const QString& title) override;
    void setPageUrl(const QUrl& url) override;
    void setPageImage(const QImage& image) override;
    void updateActions() override;
    void reportUnsupported(const QString& name) override;
    void emitJavaScriptConsoleMessage(int level, const QString& message, int lineNumber,
                                      const QString& sourceId) override;
    void emitWindowCloseRequested() override;
    void emitContextMenuRequested(WebEngineContextMenuRequest* request) override;
    void emitNavigationRequested(WebEngineNavigationRequest* request) override;

    void paint(QPainter* painter) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void urlChanged();
    void titleChanged();
    void loadingStateChanged();
    void loadProgressChanged();
    void canGoBackChanged();
    void canGoForwardChanged();
    void zoomFactorChanged();
    void backgroundColorChanged();
    void webChannelChanged();
    void profileChanged();
    void devToolsViewChanged();
    void loadingChanged(const orv::webview::WebEngineLoadRequest& loadRequest);
    void navigationRequested(orv::webview::WebEngineNavigationRequest* request);
    void contextMenuRequested(orv::webview::WebEngineContextMenuRequest* request);
    void javaScriptConsoleMessage(orv::webview::WebEngineView::JavaScriptConsoleMessageLevel level,
                                  const QString& message, int lineNumber, const QString& sourceID);
    void windowCloseRequested();
    void unsupportedFeatureRequested(const QString& feature);
    void htmlSaved(const QUrl& destination, bool success);

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    void syncGeometry();
    void handleAction(int action);

    VedaDiziBackend* m_backend = nullptr;
    WebEngineSettings* m_settings = nullptr;
    QPointer<QWebChannel> m_webChannel;
    QPointer<WebEngineProfile> m_profile;
    QPointer<WebEngineView> m_devToolsView;
    QHash<int, WebEngineAction*> m_actions;
    QSet<QString> m_reportedFeatures;
    QTimer m_syncTimer;
    QImage m_pageImage;
    QUrl m_url;
    QString m_title;
    QString m_pendingHtml;
    QUrl m_pendingBaseUrl;
    bool m_hasPendingHtml = false;
    bool m_loading = false;
    int m_loadProgress = 0;
    double m_zoomFactor = 1.0;
    QColor m_backgroundColor = Qt::white;
};

} // namespace orv::webview
