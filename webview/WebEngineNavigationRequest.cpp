#include "WebEngineNavigationRequest.h"

namespace orv::webview {

WebEngineNavigationRequest::WebEngineNavigationRequest(const QUrl& url, bool isMainFrame, int navigationType,
                                                       QObject* parent)
    : QObject(parent), m_url(url), m_isMainFrame(isMainFrame), m_navigationType(navigationType)
{
}

int WebEngineNavigationRequest::navigationTypeFromRuntime(int runtimeType)
{
    switch (runtimeType) {
    case 0: return LinkClickedNavigation;
    case 1:
    case 4: return FormSubmittedNavigation;
    case 2: return BackForwardNavigation;
    case 3: return ReloadNavigation;
    default: return OtherNavigation;
    }
}

void WebEngineNavigationRequest::setAction(int action)
{
    if (m_action == action)
        return;
    m_action = action;
    emit actionChanged();
}

} // namespace orv::webview
