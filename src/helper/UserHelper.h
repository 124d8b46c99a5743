#pragma once

#include "helper/UserHelperServices.h"

#include <QDateTime>
#include <QHash>
#include <QJSValue>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

class QmlCallbackRegistry;
class QTimer;
class SettingsHelper;

// The signed-in user: the record the server returned at login (saved
// enciphered through the settings store), the login state, the object-store
// client of the cloud pictures and a cache of presigned download links.
// Lives on the GUI thread; read by the screens as "UserHelper".
class UserHelper : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLogin READ isLogin WRITE setIsLogin NOTIFY isLoginChanged)
    Q_PROPERTY(QString canvasTemplate READ canvasTemplate WRITE setCanvasTemplate NOTIFY canvasTemplateChanged)
    Q_PROPERTY(QJsonObject user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(bool initCompleted READ initCompleted WRITE setInitCompleted NOTIFY initCompletedChanged)
    // The server refused the session's token: the user is asked to sign in
    // again, once, and work kept for the session waits for that.
    Q_PROPERTY(bool sessionExpired READ sessionExpired NOTIFY sessionExpiredChanged)

public:
    static constexpr int kRefreshTickMs = 3000;
    static constexpr qint64 kLinkLifetimeMs = 600000;
    static constexpr int kOssScene = 23;
    static constexpr int kCloudDraftBucket = 3;

    // The process-wide session on the program's settings store; created on
    // first use (on the GUI thread), never destroyed.
    static UserHelper* instance();

    // Restores the record saved in settings. Tests make their own.
    UserHelper(SettingsHelper* settings, UserHelperServices services);
    ~UserHelper() override;

    bool isLogin() const { return m_isLogin; }
    void setIsLogin(bool v);
    QString canvasTemplate() const { return m_canvasTemplate; }
    void setCanvasTemplate(const QString& v);
    QJsonObject user() const { return m_user; }
    void setUser(const QJsonObject& v);
    bool initCompleted() const { return m_initCompleted; }
    void setInitCompleted(bool v);
    bool sessionExpired() const { return m_sessionExpired; }

    // A server answered a request made with this token by refusing it (HTTP
    // 401). For the current session's token the session counts as expired:
    // signInAgainRequested is emitted the first time only, however many
    // calls fail after it. A token of an earlier session changes nothing.
    void sessionRejected(const QString& token);

    Q_INVOKABLE void login(const QString& user = QString());
    Q_INVOKABLE void logout();
    Q_INVOKABLE void updateUser(const QString& user);
    Q_INVOKABLE void refreshUserInfo(int level);
    Q_INVOKABLE void updateBoundPhone(const QString& phone, const QString& zone);
    Q_INVOKABLE void loadUser();
    Q_INVOKABLE QString toDownloadUrl(const QString& cover);
    Q_INVOKABLE void refreshOss();
    Q_INVOKABLE void checkIsPhoneBind(const QJSValue& callback);
    Q_INVOKABLE void showError(const QString& message);
    Q_INVOKABLE void clearHelpUnreadMsgCount(int unreadCount);

    // The identity level of a record: the first profile entry of type 20
    // whose value reads as a decimal int; 0 without one.
    static int identityLevel(const QJsonObject& user);
    // The object key of a cloud picture address: the text before its "?".
    static QString objectKey(const QString& cover);

    // One tick of the refresh timer.
    void periodicRefresh();
    // The object-store initialisation task is running.
    bool ossTaskRunning() const;
    bool refreshTimerActive() const;

signals:
    void isLoginChanged();
    void canvasTemplateChanged();
    void userChanged();
    void initCompletedChanged();
    void showErrorEvent(QString message);
    void updateHelpUnreadMsgCount(int unreadCount);
    void phoneChanged(QString newPhone);
    void sessionExpiredChanged();
    // Ask the user to sign in again (once per expiry).
    void signInAgainRequested();
    // A sign-in after an expiry: work kept for the session goes on.
    void sessionRenewed();

private:
    struct OssTask;

    void initOss();
    void finishOssTask();
    void applyPersonReply(const QByteArray& body);
    void saveRecord(const QJsonObject& record);
    void tellEngine(const QJsonObject& record);
    QDateTime now() const;

    SettingsHelper* m_settings;
    UserHelperServices m_services;

    bool m_isLogin = false;
    QString m_canvasTemplate;
    QJsonObject m_user;
    bool m_initCompleted = false;
    bool m_sessionExpired = false;

    // The client that finished its initialisation; links come only from it.
    std::unique_ptr<UserHelperOssClient> m_ossClient;
    // The running initialisation and the client it works on.
    std::unique_ptr<OssTask> m_ossTask;
    // Counts logouts and initialisations, so that a task outlived by either
    // leaves its result unused.
    quint64 m_ossGeneration = 0;

    QHash<QString, QString> m_linkCache;
    QDateTime m_lastRefresh;
    QTimer* m_refreshTimer = nullptr;
    QmlCallbackRegistry* m_callbacks = nullptr;
};
