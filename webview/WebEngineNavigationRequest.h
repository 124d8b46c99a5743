// A navigation the page is about to make, handed to QML, which may refuse it.
#pragma once

#include <QObject>
#include <QUrl>

namespace orv::webview {

class WebEngineNavigationRequest : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url CONSTANT)
    Q_PROPERTY(bool isMainFrame READ isMainFrame CONSTANT)
    Q_PROPERTY(int navigationType READ navigationType CONSTANT)
    Q_PROPERTY(int action READ action WRITE setAction NOTIFY actionChanged)

public:
    // The item's NavigationType and NavigationRequestAction values.
    enum NavigationType {
        LinkClickedNavigation = 0,
        TypedNavigation = 1,
        FormSubmittedNavigation = 2,
        BackForwardNavigation = 3,
        ReloadNavigation = 4,
        OtherNavigation = 5,
        RedirectNavigation = 6,
    };
    enum Action { AcceptRequest = 0, IgnoreRequest = 255 };

    WebEngineNavigationRequest(const QUrl& url, bool isMainFrame, int navigationType, QObject* parent = nullptr);

    // The item's navigation type for the runtime's number.
    static int navigationTypeFromRuntime(int runtimeType);

    QUrl url() const { return m_url; }
    bool isMainFrame() const { return m_isMainFrame; }
    int navigationType() const { return m_navigationType; }
    int action() const { return m_action; }
    void setAction(int action);

    Q_INVOKABLE void accept() { setAction(AcceptRequest); }
    Q_INVOKABLE void reject() { setAction(IgnoreRequest); }

signals:
    void actionChanged();

private:
    QUrl m_url;
    bool m_isMainFrame = false;
    int m_navigationType = OtherNavigation;
    int m_action = AcceptRequest;
};

} // namespace orv::webview
