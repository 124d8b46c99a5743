#pragma once

#include "controller/BaseController.h"

#include <QString>

class NetworkCallable;
class NetworkParams;

// Signing in and the account's security operations: SMS codes, code and
// password login, WeChat login, registration, password reset, binding a new
// phone, cancelling a pending deletion, a passed captcha. Keeps no state:
// what a login means for the session is the screens' part, which hand the
// reply's user object to the user session.
class LoginController : public BaseController {
    Q_OBJECT

public:
    // appId given as this is left out of the request.
    static constexpr int kNoAppId = -1;

    explicit LoginController(QObject* parent = nullptr);

    Q_INVOKABLE void smsCode(const QString& zone, const QString& phone, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void checkSmsCode(const QString& phone, const QString& code, const QString& zone,
                                  NetworkCallable* callable = nullptr);
    Q_INVOKABLE void submitRid(const QString& rid, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void checkCodeAndLogin(const QString& zone, const QString& phone, const QString& code,
                                       int appId = kNoAppId, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void phoneLogin(const QString& phone, const QString& password, int appId = kNoAppId,
                                NetworkCallable* callable = nullptr);
    Q_INVOKABLE void wxCallback(const QString& code, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void cancelUnregister(int userId, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void regist(const QString& nick, const QString& phone, const QString& zone, const QString& password,
                            const QString& code, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void resetPassword(int userId, const QString& phone, const QString& code, const QString& password,
                                   const QString& zone, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void bindPhone(const QString& newPhone, const QString& newZone, const QString& newCode,
                               const QString& oldPhone, const QString& oldCode, NetworkCallable* callable = nullptr);

    // What the server takes as the password: the lower-case hex MD5 of its
    // UTF-8 bytes.
    static QString hashPassword(const QString& password);
    // A fresh unguessable "state" for one WeChat sign-in page: the code its
    // callback hands back is taken only with the state the page was given.
    Q_INVOKABLE QString newWxLoginState() const;

private:
    // Sends through a callable of our own whose start, success, error and
    // finish are passed on to the caller's, while this controller lives.
    void goForwarded(NetworkParams* params, NetworkCallable* callable);
};
