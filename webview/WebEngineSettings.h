// The switches and default text encoding of one web view. The item owns it
// and hands it out; the backend turns it into the runtime's flag word.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace orv::webview {

class WebEngineSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool localStorageEnabled READ localStorageEnabled WRITE setLocalStorageEnabled NOTIFY localStorageEnabledChanged)
    Q_PROPERTY(bool javascriptEnabled READ javascriptEnabled WRITE setJavascriptEnabled NOTIFY javascriptEnabledChanged)
    Q_PROPERTY(bool accelerated2dCanvasEnabled READ accelerated2dCanvasEnabled WRITE setAccelerated2dCanvasEnabled NOTIFY accelerated2dCanvasEnabledChanged)
    Q_PROPERTY(bool allowGeolocationOnInsecureOrigins READ allowGeolocationOnInsecureOrigins WRITE setAllowGeolocationOnInsecureOrigins NOTIFY allowGeolocationOnInsecureOriginsChanged)
    Q_PROPERTY(bool allowRunningInsecureContent READ allowRunningInsecureContent WRITE setAllowRunningInsecureContent NOTIFY allowRunningInsecureContentChanged)
    Q_PROPERTY(bool allowWindowActivationFromJavaScript READ allowWindowActivationFromJavaScript WRITE setAllowWindowActivationFromJavaScript NOTIFY allowWindowActivationFromJavaScriptChanged)
    Q_PROPERTY(bool autoLoadIconsForPage READ autoLoadIconsForPage WRITE setAutoLoadIconsForPage NOTIFY autoLoadIconsForPageChanged)
    Q_PROPERTY(bool autoLoadImages READ autoLoadImages WRITE setAutoLoadImages NOTIFY autoLoadImagesChanged)
    Q_PROPERTY(bool dnsPrefetchEnabled READ dnsPrefetchEnabled WRITE setDnsPrefetchEnabled NOTIFY dnsPrefetchEnabledChanged)
    Q_PROPERTY(bool errorPageEnabled READ errorPageEnabled WRITE setErrorPageEnabled NOTIFY errorPageEnabledChanged)
    Q_PROPERTY(bool focusOnNavigationEnabled READ focusOnNavigationEnabled WRITE setFocusOnNavigationEnabled NOTIFY focusOnNavigationEnabledChanged)
    Q_PROPERTY(bool hyperlinkAuditingEnabled READ hyperlinkAuditingEnabled WRITE setHyperlinkAuditingEnabled NOTIFY hyperlinkAuditingEnabledChanged)
    Q_PROPERTY(bool javascriptCanAccessClipboard READ javascriptCanAccessClipboard WRITE setJavascriptCanAccessClipboard NOTIFY javascriptCanAccessClipboardChanged)
    Q_PROPERTY(bool javascriptCanOpenWindows READ javascriptCanOpenWindows WRITE setJavascriptCanOpenWindows NOTIFY javascriptCanOpenWindowsChanged)
    Q_PROPERTY(bool javascriptCanPaste READ javascriptCanPaste WRITE setJavascriptCanPaste NOTIFY javascriptCanPasteChanged)
    Q_PROPERTY(bool linksIncludedInFocusChain READ linksIncludedInFocusChain WRITE setLinksIncludedInFocusChain NOTIFY linksIncludedInFocusChainChanged)
    Q_PROPERTY(bool localContentCanAccessFileUrls READ localContentCanAccessFileUrls WRITE setLocalContentCanAccessFileUrls NOTIFY localContentCanAccessFileUrlsChanged)
    Q_PROPERTY(bool localContentCanAccessRemoteUrls READ localContentCanAccessRemoteUrls WRITE setLocalContentCanAccessRemoteUrls NOTIFY localContentCanAccessRemoteUrlsChanged)
    Q_PROPERTY(bool pdfViewerEnabled READ pdfViewerEnabled WRITE setPdfViewerEnabled NOTIFY pdfViewerEnabledChanged)
    Q_PROPERTY(bool playbackRequiresUserGesture READ playbackRequiresUserGesture WRITE setPlaybackRequiresUserGesture NOTIFY playbackRequiresUserGestureChanged)
    Q_PROPERTY(bool pluginsEnabled READ pluginsEnabled WRITE setPluginsEnabled NOTIFY pluginsEnabledChanged)
    Q_PROPERTY(bool printElementBackgrounds READ printElementBackgrounds WRITE setPrintElementBackgrounds NOTIFY printElementBackgroundsChanged)
    Q_PROPERTY(bool screenCaptureEnabled READ screenCaptureEnabled WRITE setScreenCaptureEnabled NOTIFY screenCaptureEnabledChanged)
    Q_PROPERTY(bool showScrollBars READ showScrollBars WRITE setShowScrollBars NOTIFY showScrollBarsChanged)
    Q_PROPERTY(bool spatialNavigationEnabled READ spatialNavigationEnabled WRITE setSpatialNavigationEnabled NOTIFY spatialNavigationEnabledChanged)
    Q_PROPERTY(bool touchIconsEnabled READ touchIconsEnabled WRITE setTouchIconsEnabled NOTIFY touchIconsEnabledChanged)
    Q_PROPERTY(bool webGLEnabled READ webGLEnabled WRITE setWebGLEnabled NOTIFY webGLEnabledChanged)
    Q_PROPERTY(bool webRTCPublicInterfacesOnly READ webRTCPublicInterfacesOnly WRITE setWebRTCPublicInterfacesOnly NOTIFY webRTCPublicInterfacesOnlyChanged)
    Q_PROPERTY(QString defaultTextEncoding READ defaultTextEncoding WRITE setDefaultTextEncoding NOTIFY defaultTextEncodingChanged)

public:
    explicit WebEngineSettings(QObject* parent = nullptr);

    // Settings and item features the runtime cannot honour; using one is reported.
    static const QStringList& unsupportedFeatureList();
    static bool isUnsupportedFeature(const QString& name);

    bool localStorageEnabled() const { return m_localStorageEnabled; }
    bool javascriptEnabled() const { return m_javascriptEnabled; }
    bool accelerated2dCanvasEnabled() const { return m_accelerated2dCanvasEnabled; }
    bool allowGeolocationOnInsecureOrigins() const { return m_allowGeolocationOnInsecureOrigins; }
    bool allowRunningInsecureContent() const { return m_allowRunningInsecureContent; }
    bool allowWindowActivationFromJavaScript() const { return m_allowWindowActivationFromJavaScript; }
    bool autoLoadIconsForPage() const { return m_autoLoadIconsForPage; }
    bool autoLoadImages() const { return m_autoLoadImages; }
    bool dnsPrefetchEnabled() const { return m_dnsPrefetchEnabled; }
    bool errorPageEnabled() const { return m_errorPageEnabled; }
    bool focusOnNavigationEnabled() const { return m_focusOnNavigationEnabled; }
    bool hyperlinkAuditingEnabled() const { return m_hyperlinkAuditingEnabled; }
    bool javascriptCanAccessClipboard() const { return m_javascriptCanAccessClipboard; }
    bool javascriptCanOpenWindows() const { return m_javascriptCanOpenWindows; }
    bool javascriptCanPaste() const { return m_javascriptCanPaste; }
    bool linksIncludedInFocusChain() const { return m_linksIncludedInFocusChain; }
    bool localContentCanAccessFileUrls() const { return m_localContentCanAccessFileUrls; }
    bool localContentCanAccessRemoteUrls() const { return m_localContentCanAccessRemoteUrls; }
    bool pdfViewerEnabled() const { return m_pdfViewerEnabled; }
    bool playbackRequiresUserGesture() const { return m_playbackRequiresUserGesture; }
    bool pluginsEnabled() const { return m_pluginsEnabled; }
    bool printElementBackgrounds() const { return m_printElementBackgrounds; }
    bool screenCaptureEnabled() const { return m_screenCaptureEnabled; }
    bool showScrollBars() const { return m_showScrollBars; }
    bool spatialNavigationEnabled() const { return m_spatialNavigationEnabled; }
    bool touchIconsEnabled() const { return m_touchIconsEnabled; }
    bool webGLEnabled() const { return m_webGLEnabled; }
    bool webRTCPublicInterfacesOnly() const { return m_webRTCPublicInterfacesOnly; }
    QString defaultTextEncoding() const { return m_defaultTextEncoding; }

    void setLocalStorageEnabled(bool value);
    void setJavascriptEnabled(bool value);
    void setAccelerated2dCanvasEnabled(bool value);
    void setAllowGeolocationOnInsecureOrigins(bool value);
    void setAllowRunningInsecureContent(bool value);
    void setAllowWindowActivationFromJavaScript(bool value);
    void setAutoLoadIconsForPage(bool value);
    void setAutoLoadImages(bool value);
    void setDnsPrefetchEnabled(bool value);
    void setErrorPageEnabled(bool value);
    void setFocusOnNavigationEnabled(bool value);
    void setHyperlinkAuditingEnabled(bool value);
    void setJavascriptCanAccessClipboard(bool value);
    void setJavascriptCanOpenWindows(bool value);
    void setJavascriptCanPaste(bool value);
    void setLinksIncludedInFocusChain(bool value);
    void setLocalContentCanAccessFileUrls(bool value);
    void setLocalContentCanAccessRemoteUrls(bool value);
    void setPdfViewerEnabled(bool value);
    void setPlaybackRequiresUserGesture(bool value);
    void setPluginsEnabled(bool value);
    void setPrintElementBackgrounds(bool value);
    void setScreenCaptureEnabled(bool value);
    void setShowScrollBars(bool value);
    void setSpatialNavigationEnabled(bool value);
    void setTouchIconsEnabled(bool value);
    void setWebGLEnabled(bool value);
    void setWebRTCPublicInterfacesOnly(bool value);
    void setDefaultTextEncoding(const QString& value);

Q_SIGNALS:
    void settingChanged(const QString& name);
    void defaultTextEncodingChanged();
    void localStorageEnabledChanged();
    void javascriptEnabledChanged();
    void accelerated2dCanvasEnabledChanged();
    void allowGeolocationOnInsecureOriginsChanged();
    void allowRunningInsecureContentChanged();
    void allowWindowActivationFromJavaScriptChanged();
    void autoLoadIconsForPageChanged();
    void autoLoadImagesChanged();
    void dnsPrefetchEnabledChanged();
    void errorPageEnabledChanged();
    void focusOnNavigationEnabledChanged();
    void hyperlinkAuditingEnabledChanged();
    void javascriptCanAccessClipboardChanged();
    void javascriptCanOpenWindowsChanged();
    void javascriptCanPasteChanged();
    void linksIncludedInFocusChainChanged();
    void localContentCanAccessFileUrlsChanged();
    void localContentCanAccessRemoteUrlsChanged();
    void pdfViewerEnabledChanged();
    void playbackRequiresUserGestureChanged();
    void pluginsEnabledChanged();
    void printElementBackgroundsChanged();
    void screenCaptureEnabledChanged();
    void showScrollBarsChanged();
    void spatialNavigationEnabledChanged();
    void touchIconsEnabledChanged();
    void webGLEnabledChanged();
    void webRTCPublicInterfacesOnlyChanged();

private:
    void write(bool& field, bool value, void (WebEngineSettings::*changed)(), const char* name);

    bool m_localStorageEnabled = true;
    bool m_javascriptEnabled = true;
    bool m_accelerated2dCanvasEnabled = true;
    bool m_allowGeolocationOnInsecureOrigins = false;
    bool m_allowRunningInsecureContent = false;
    bool m_allowWindowActivationFromJavaScript = false;
    bool m_autoLoadIconsForPage = true;
    bool m_autoLoadImages = true;
    bool m_dnsPrefetchEnabled = false;
    bool m_errorPageEnabled = true;
    bool m_focusOnNavigationEnabled = true;
    bool m_hyperlinkAuditingEnabled = false;
    bool m_javascriptCanAccessClipboard = false;
    bool m_javascriptCanOpenWindows = true;
    bool m_javascriptCanPaste = false;
    bool m_linksIncludedInFocusChain = true;
    bool m_localContentCanAccessFileUrls = true;
    bool m_localContentCanAccessRemoteUrls = false;
    bool m_pdfViewerEnabled = true;
    bool m_playbackRequiresUserGesture = true;
    bool m_pluginsEnabled = false;
    bool m_printElementBackgrounds = true;
    bool m_screenCaptureEnabled = false;
    bool m_showScrollBars = true;
    bool m_spatialNavigationEnabled = false;
    bool m_touchIconsEnabled = false;
    bool m_webGLEnabled = true;
    bool m_webRTCPublicInterfacesOnly = false;
    QString m_defaultTextEncoding = QStringLiteral("UTF-8");
};

} // namespace orv::webview
