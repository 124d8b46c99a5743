#include "controller/BaseController.h"

#include "component/Network.h"
#include "helper/AppInfo.h"
#include "helper/SysInfo.h"
#include "helper/UserHelper.h"

#include <QJsonObject>
#include <QSysInfo>
#include <QThread>
#include <QUrl>

namespace {

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
           b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

BaseController::BaseController(QObject* parent) : QObject(parent) {}

void BaseController::emitOnOwnThread(std::function<void()> fn)
{
    if (QThread::currentThread() == thread())
        fn();
    else
        QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

QString BaseController::apiUrl(const QString& path)
{
    return AppInfo::instance()->baseUrl() + path;
}

void BaseController::commonParams(NetworkParams* params)
{
    if (!params)
        return;
    const UserHelper* session = UserHelper::instance();
    const bool signedIn = session->isLogin();
    const QJsonObject user = signedIn ? session->user() : QJsonObject();
    // The id is a double in the record; QVariant writes it in its shortest
    // form (1024, not 1024.0).
    const QVariant id = signedIn ? QVariant(user.value(QStringLiteral("id")).toDouble()) : QVariant(-1);
    // The login token goes only to the API server, never to another host
    // that a reply names (a store or CDN address).
    const QString token = signedIn && sameOrigin(QUrl(params->_url), QUrl(AppInfo::instance()->baseUrl()))
                              ? user.value(QStringLiteral("tokeninfo")).toObject().value(QStringLiteral("token")).toString()
                              : QString();
    const QString version = QString::fromLatin1(AppInfo::kVersionName);
    params->addQuery(QStringLiteral("cur_user_id"), id);
    params->addQuery(QStringLiteral("userId"), id);
    params->addQuery(QStringLiteral("token"), token);
    params->addQuery(QStringLiteral("appVer"), version);
    params->addQuery(QStringLiteral("deviceId"), QString::fromUtf8(QSysInfo::machineUniqueId()));
    params->addQuery(QStringLiteral("channel"), AppInfo::getChannel());
    params->addQuery(QStringLiteral("version_code"), AppInfo::kVersionCode);
    params->addQuery(QStringLiteral("version_name"), version);
    params->addQuery(QStringLiteral("os_version"), QSysInfo::productVersion());
    params->addQuery(QStringLiteral("device_brand"), SysInfo::systemManufacturer());
    params->addQuery(QStringLiteral("device_model"), SysInfo::systemProductName());
    params->addQuery(QStringLiteral("_appId"), AppInfo::kAppId);
    // The server tells programs apart by this name; it keeps the value it
    // has always had.
    params->addQuery(QStringLiteral("platform"), QString::fromLatin1(AppInfo::kPlatformName));
}
