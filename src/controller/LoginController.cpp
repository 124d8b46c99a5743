#include "controller/LoginController.h"

#include "component/Network.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>

namespace {
// These calls carry passwords, codes and captcha results, and their replies
// the session token: whatever the client's log switch, they are not logged.
NetworkParams* unlogged(NetworkParams* params) { return params->openLog(false); }
} // namespace

LoginController::LoginController(QObject* parent)
    : BaseController(parent)
{
}

QString LoginController::hashPassword(const QString& password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString LoginController::newWxLoginState() const
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex());
}

void LoginController::smsCode(const QString& zone, const QString& phone, NetworkCallable* callable)
{
    NetworkParams* params = unlogged(Network::instance()->postJson(apiUrl(QStringLiteral("/api/login/smsCode"))));
    params->add(QStringLiteral("phone"), phone)->add(QStringLiteral("zone"), zone);
    commonParams(params);
    params->go(callable);
}

void LoginController::checkSmsCode(const QString& phone, const QString& code, const QString& zone,
                                   NetworkCallable* callable)
{
    // Sent once: a code is used up, and an account restored, by the first
    // try that reaches the server.
    NetworkParams* params =
        unlogged(Network::instance()->get(apiUrl(QStringLiteral("/api/login/checkSmsCode"))))->setRetry(1);
    params->addQuery(QStringLiteral("phone"), phone)
        ->addQuery(QStringLiteral("code"), code)
        ->addQuery(QStringLiteral("zone"), zone);
    commonParams(params);
    params->go(callable);
}

void LoginController::submitRid(const QString& rid, NetworkCallable* callable)
{
    NetworkParams* params = unlogged(Network::instance()->postJson(apiUrl(QStringLiteral("/api/safe/submitRid"))));
    params->add(QStringLiteral("rid"), rid);
    commonParams(params);
    params->go(callable);
}

void LoginController::checkCodeAndLogin(const QString& zone, const QString& phone, const QString& code, int appId,
                                        NetworkCallable* callable)
{
    NetworkParams* params = unlogged(Network::instance()->postForm(apiUrl(QStringLiteral("/api/login/checkCodeAndLogin"))));
    params->add(QStringLiteral("zone"), zone)->add(QStringLiteral("phone"), phone)->add(QStringLiteral("code"), code);
    if (appId != kNoAppId)
        params->add(QStringLiteral("appId"), appId);
    commonParams(params);
    goForwarded(params, callable);
}

void LoginController::phoneLogin(const QString& phone, const QString& password, int appId, NetworkCallable* callable)
{
    NetworkParams* params = unlogged(Network::instance()->postForm(apiUrl(QStringLiteral("/api/user/phoneLogin"))));
    params->add(QStringLiteral("phone"), phone)->add(QStringLiteral("password"), hashPassword(password));
    if (appId != kNoAppId)
        params->add(QStringLiteral("appId"), appId);
    commonParams(params);
    goForwarded(params, callable);
}

void LoginController::wxCallback(const QString& code, NetworkCallable* callable)
{
    NetworkParams* params = unlogged(Network::instance()->postForm(apiUrl(QStringLiteral("/api/login/wxCallback"))));
    params->add(QStringLiteral("code"), code);
    commonParams(params);
    goForwarded(params, callable);
}

void LoginController::cancelUnregister(int userId, NetworkCallable* callable)
{
    // Sent once: a code is used up, and an account restored, by the first
    // try that reaches the server.
    NetworkParams* params =
        unlogged(Network::instance()->get(apiUrl(QStringLiteral("/api/login/cancelUnregist"))))->setRetry(1);
    // The common items first: the account being restored is the given one,
    // not whoever is signed in.
    commonParams(params);
    params->addQuery(QStringLiteral("userId"), userId);
    params->go(callable);
}

void LoginController::regist(const QString& nick, const QString& phone, const QString& zone, const QString& password,
                             const QString& code, NetworkCallable* callable)
{
    NetworkParams* params =
        unlogged(Network::instance()->postForm(apiUrl(QStringLiteral("/api/login/checkCodeAndRegistWithPwd"))));
    params->add(QStringLiteral("nick"), nick)
        ->add(QStringLiteral("phone"), phone)
        ->add(QStringLiteral("zone"), zone)
        ->add(QStringLiteral("password"), hashPassword(password))
        ->add(QStringLiteral("code"), code);
    commonParams(params);
    params->go(callable);
}

void LoginController::resetPassword(int userId, const QString& phone, const QString& code, const QString& password,
                                    const QString& zone, NetworkCallable* callable)
{
    NetworkParams* params = unlogged(Network::instance()->postForm(apiUrl(QStringLiteral("/api/login/resetPassword"))));
    params->add(QStringLiteral("userId"), userId)
        ->add(QStringLiteral("phone"), phone)
        ->add(QStringLiteral("code"), code)
        ->add(QStringLiteral("password"), hashPassword(password))
        ->add(QStringLiteral("zone"), zone);
    commonParams(params);
    params->go(callable);
}

void LoginController::bindPhone(const QString& newPhone, const QString& newZone, const QString& newCode,
                                const QString& oldPhone, const QString& oldCode, NetworkCallable* callable)
{
    NetworkParams* params = unlogged(Network::instance()->postForm(apiUrl(QStringLiteral("/api/safe/bindNewPhone"))));
    params->add(QStringLiteral("newPhone"), newPhone)
        ->add(QStringLiteral("newZone"), newZone)
        ->add(QStringLiteral("newCode"), newCode)
        ->add(QStringLiteral("oldPhone"), oldPhone)
        ->add(QStringLiteral("oldCode"), oldCode);
    commonParams(params);
    params->go(callable);
}

void LoginController::goForwarded(NetworkParams* params, NetworkCallable* callable)
{
    auto* forwarder = new NetworkCallable;
    const QPointer<NetworkCallable> caller(callable);
    const QPointer<LoginController> self(this);
    connect(forwarder, &NetworkCallable::start, this, [caller] {
        if (caller)
            emit caller->start();
    });
    connect(forwarder, &NetworkCallable::success, this, [caller](const QString& result) {
        if (caller)
            emit caller->success(result);
        if (!QJsonDocument::fromJson(result.toUtf8()).isObject())
            qDebug() << "Failed to create JSON object from string.";
    });
    connect(forwarder, &NetworkCallable::error, this,
            [caller](int status, const QString& errorString, const QString& result) {
                if (caller)
                    emit caller->error(status, errorString, result);
            });
    // The client holds the forwarder weakly; it goes once its request ends,
    // from its one finish handler. Going from an earlier one would race with
    // the pool thread still handing that finish on: the forwarder could be
    // gone, its later handlers with it, before they got it, and the caller
    // would wait for ever.
    connect(forwarder, &NetworkCallable::finish, forwarder, [self, caller, forwarder] {
        if (self && caller)
            emit caller->finish();
        forwarder->deleteLater();
    });
    params->go(forwarder);
}
