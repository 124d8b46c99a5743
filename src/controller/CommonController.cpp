#include "controller/CommonController.h"

#include "component/Network.h"
#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"

#include <QJsonDocument>
#include <QJsonParseError>

CommonController::CommonController(QObject* parent)
    : BaseController(parent)
{
}

int CommonController::userId()
{
    const UserHelper* session = UserHelper::instance();
    return session->isLogin() ? int(session->user().value(QStringLiteral("id")).toDouble()) : -1;
}

QString CommonController::deviceInfo()
{
    const QString saved = SettingsHelper::instance()->getGLInfoForDictionary();
    if (saved.isEmpty())
        return QString();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(saved.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || doc.isNull())
        return saved;
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

void CommonController::getDictionary(int ts, const QString& encryptedSecret, NetworkCallable* callable)
{
    Q_UNUSED(encryptedSecret);
    NetworkParams* params = Network::instance()->get(apiUrl(QStringLiteral("/api/dictionary/allV2")));
    params->addQuery(QStringLiteral("userId"), userId())
        ->addQuery(QStringLiteral("ts"), QString::number(ts))
        ->addQuery(QStringLiteral("encryptedSecret"), QString());
    const QString info = deviceInfo();
    if (!info.isEmpty())
        params->addQuery(QStringLiteral("device_info"), info);
    commonParams(params);
    params->go(callable);
}

void CommonController::uploadCrashFile(const QString& targetPath, NetworkCallable* callable)
{
    NetworkParams* params = Network::instance()->postForm(apiUrl(QStringLiteral("/api/log/uploadCrashCollect")));
    params->add(QStringLiteral("userId"), userId())->add(QStringLiteral("ossUrl"), targetPath);
    commonParams(params);
    params->go(callable);
}

void CommonController::submitSmsVerifyRid(const QString& rid, NetworkCallable* callable)
{
    // Sent once: the verification is used up by the first try that reaches
    // the server.
    NetworkParams* params = Network::instance()->get(apiUrl(QStringLiteral("/api/safe/submitRid")))->setRetry(1);
    params->addQuery(QStringLiteral("userId"), userId())->addQuery(QStringLiteral("rid"), rid);
    commonParams(params);
    params->go(callable);
}

void CommonController::getSystemMessageForPro(int pageIndex, NetworkCallable* callable)
{
    NetworkParams* params =
        Network::instance()->postForm(apiUrl(QStringLiteral("/api/message/getSystemMessageForPro")));
    params->add(QStringLiteral("pageIndex"), pageIndex)->add(QStringLiteral("pageSize"), kMessagePageSize);
    commonParams(params);
    params->go(callable);
}
