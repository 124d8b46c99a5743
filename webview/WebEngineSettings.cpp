#include "WebEngineSettings.h"

namespace orv::webview {

WebEngineSettings::WebEngineSettings(QObject* parent) : QObject(parent) {}

const QStringList& WebEngineSettings::unsupportedFeatureList()
{
    static const QStringList names{
        QStringLiteral("webGLEnabled"),
        QStringLiteral("accelerated2dCanvasEnabled"),
        QStringLiteral("playbackRequiresUserGesture"),
        QStringLiteral("screenCaptureEnabled"),
        QStringLiteral("webRTCPublicInterfacesOnly"),
        QStringLiteral("pluginsEnabled"),
        QStringLiteral("pdfViewerEnabled"),
        QStringLiteral("allowGeolocationOnInsecureOrigins"),
        QStringLiteral("allowWindowActivationFromJavaScript"),
        QStringLiteral("autoLoadIconsForPage"),
        QStringLiteral("touchIconsEnabled"),
        QStringLiteral("errorPageEnabled"),
        QStringLiteral("devToolsView"),
        QStringLiteral("showInspector"),
    };
    return names;
}

bool WebEngineSettings::isUnsupportedFeature(const QString& name)
{
    return unsupportedFeatureList().contains(name);
}

void WebEngineSettings::write(bool& field, bool value, void (WebEngineSettings::*changed)(), const char* name)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*changed)();
    Q_EMIT settingChanged(QString::fromLatin1(name));
}

void WebEngineSettings::setLocalStorageEnabled(bool value)
{
    write(m_localStorageEnabled, value, &WebEngineSettings::localStorageEnabledChanged, "localStorageEnabled");
}

void WebEngineSettings::setJavascriptEnabled(bool value)
{
    write(m_javascriptEnabled, value, &WebEngineSettings::javascriptEnabledChanged, "javascriptEnabled");
}

void WebEngineSettings::setAccelerated2dCanvasEnabled(bool value)
{
    write(m_accelerated2dCanvasEnabled, value, &WebEngineSettings::accelerated2dCanvasEnabledChanged, "accelerated2dCanvasEnabled");
}

void WebEngineSettings::setAllowGeolocationOnInsecureOrigins(bool value)
{
    write(m_allowGeolocationOnInsecureOrigins, value, &WebEngineSettings::allowGeolocationOnInsecureOriginsChanged, "allowGeolocationOnInsecureOrigins");
}

void WebEngineSettings::setAllowRunningInsecureContent(bool value)
{
    write(m_allowRunningInsecureContent, value, &WebEngineSettings::allowRunningInsecureContentChanged, "allowRunningInsecureContent");
}

void WebEngineSettings::setAllowWindowActivationFromJavaScript(bool value)
{
    write(m_allowWindowActivationFromJavaScript, value, &WebEngineSettings::allowWindowActivationFromJavaScriptChanged, "allowWindowActivationFromJavaScript");
}

void WebEngineSettings::setAutoLoadIconsForPage(bool value)
{
    write(m_autoLoadIconsForPage, value, &WebEngineSettings::autoLoadIconsForPageChanged, "autoLoadIconsForPage");
}

void WebEngineSettings::setAutoLoadImages(bool value)
{
    write(m_autoLoadImages, value, &WebEngineSettings::autoLoadImagesChanged, "autoLoadImages");
}

void WebEngineSettings::setDnsPrefetchEnabled(bool value)
{
    write(m_dnsPrefetchEnabled, value, &WebEngineSettings::dnsPrefetchEnabledChanged, "dnsPrefetchEnabled");
}

void WebEngineSettings::setErrorPageEnabled(bool value)
{
    write(m_errorPageEnabled, value, &WebEngineSettings::errorPageEnabledChanged, "errorPageEnabled");
}

void WebEngineSettings::setFocusOnNavigationEnabled(bool value)
{
    write(m_focusOnNavigationEnabled, value, &WebEngineSettings::focusOnNavigationEnabledChanged, "focusOnNavigationEnabled");
}

void WebEngineSettings::setHyperlinkAuditingEnabled(bool value)
{
    write(m_hyperlinkAuditingEnabled, value, &WebEngineSettings::hyperlinkAuditingEnabledChanged, "hyperlinkAuditingEnabled");
}

void WebEngineSettings::setJavascriptCanAccessClipboard(bool value)
{
    write(m_javascriptCanAccessClipboard, value, &WebEngineSettings::javascriptCanAccessClipboardChanged, "javascriptCanAccessClipboard");
}

void WebEngineSettings::setJavascriptCanOpenWindows(bool value)
{
    write(m_javascriptCanOpenWindows, value, &WebEngineSettings::javascriptCanOpenWindowsChanged, "javascriptCanOpenWindows");
}

void WebEngineSettings::setJavascriptCanPaste(bool value)
{
    write(m_javascriptCanPaste, value, &WebEngineSettings::javascriptCanPasteChanged, "javascriptCanPaste");
}

void WebEngineSettings::setLinksIncludedInFocusChain(bool value)
{
    write(m_linksIncludedInFocusChain, value, &WebEngineSettings::linksIncludedInFocusChainChanged, "linksIncludedInFocusChain");
}

void WebEngineSettings::setLocalContentCanAccessFileUrls(bool value)
{
    write(m_localContentCanAccessFileUrls, value, &WebEngineSettings::localContentCanAccessFileUrlsChanged, "localContentCanAccessFileUrls");
}

void WebEngineSettings::setLocalContentCanAccessRemoteUrls(bool value)
{
    write(m_localContentCanAccessRemoteUrls, value, &WebEngineSettings::localContentCanAccessRemoteUrlsChanged, "localContentCanAccessRemoteUrls");
}

void WebEngineSettings::setPdfViewerEnabled(bool value)
{
    write(m_pdfViewerEnabled, value, &WebEngineSettings::pdfViewerEnabledChanged, "pdfViewerEnabled");
}

void WebEngineSettings::setPlaybackRequiresUserGesture(bool value)
{
    write(m_playbackRequiresUserGesture, value, &WebEngineSettings::playbackRequiresUserGestureChanged, "playbackRequiresUserGesture");
}

void WebEngineSettings::setPluginsEnabled(bool value)
{
    write(m_pluginsEnabled, value, &WebEngineSettings::pluginsEnabledChanged, "pluginsEnabled");
}

void WebEngineSettings::setPrintElementBackgrounds(bool value)
{
    write(m_printElementBackgrounds, value, &WebEngineSettings::printElementBackgroundsChanged, "printElementBackgrounds");
}

void WebEngineSettings::setScreenCaptureEnabled(bool value)
{
    write(m_screenCaptureEnabled, value, &WebEngineSettings::screenCaptureEnabledChanged, "screenCaptureEnabled");
}

void WebEngineSettings::setShowScrollBars(bool value)
{
    write(m_showScrollBars, value, &WebEngineSettings::showScrollBarsChanged, "showScrollBars");
}

void WebEngineSettings::setSpatialNavigationEnabled(bool value)
{
    write(m_spatialNavigationEnabled, value, &WebEngineSettings::spatialNavigationEnabledChanged, "spatialNavigationEnabled");
}

void WebEngineSettings::setTouchIconsEnabled(bool value)
{
    write(m_touchIconsEnabled, value, &WebEngineSettings::touchIconsEnabledChanged, "touchIconsEnabled");
}

void WebEngineSettings::setWebGLEnabled(bool value)
{
    write(m_webGLEnabled, value, &WebEngineSettings::webGLEnabledChanged, "webGLEnabled");
}

void WebEngineSettings::setWebRTCPublicInterfacesOnly(bool value)
{
    write(m_webRTCPublicInterfacesOnly, value, &WebEngineSettings::webRTCPublicInterfacesOnlyChanged, "webRTCPublicInterfacesOnly");
}

void WebEngineSettings::setDefaultTextEncoding(const QString& value)
{
    if (m_defaultTextEncoding == value)
        return;
    m_defaultTextEncoding = value;
    Q_EMIT defaultTextEncodingChanged();
    Q_EMIT settingChanged(QStringLiteral("defaultTextEncoding"));
}

} // namespace orv::webview
