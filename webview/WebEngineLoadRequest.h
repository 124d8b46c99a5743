// What a view reports with each change of its load state.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace orv::webview {

class WebEngineLoadRequest {
    Q_GADGET
    QML_VALUE_TYPE(webEngineLoadRequest)
    Q_PROPERTY(QUrl url MEMBER url)
    Q_PROPERTY(int status MEMBER status)
    Q_PROPERTY(QString errorString MEMBER errorString)
    Q_PROPERTY(int errorCode MEMBER errorCode)
    Q_PROPERTY(int errorDomain MEMBER errorDomain)

public:
    QUrl url;
    int status = 0;
    QString errorString;
    int errorCode = 0;
    int errorDomain = 0;

    bool operator==(const WebEngineLoadRequest& other) const
    {
        return url == other.url && status == other.status && errorString == other.errorString &&
               errorCode == other.errorCode && errorDomain == other.errorDomain;
    }
};

// Lets QML take a list of requests as a sequence.
struct WebEngineLoadRequestList {
    Q_GADGET
    QML_FOREIGN(QList<orv::webview::WebEngineLoadRequest>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(orv::webview::WebEngineLoadRequest)
};

} // namespace orv::webview
