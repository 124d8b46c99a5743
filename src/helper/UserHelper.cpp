#include "helper/UserHelper.h"

#include "component/Network.h"
#include "helper/QmlCallbackRegistry.h"
#include "helper/SettingsHelper.h"

#include <QCryptographicHash>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace {

const QString kId = QStringLiteral("id");
const QString kTokenInfo = QStringLiteral("tokeninfo");
const QString kToken = QStringLiteral("token");
const QString kPhone = QStringLiteral("phone");
const QString kZone = QStringLiteral("zone");

// The record a JSON text holds; empty when it holds no object.
QJsonObject parseRecord(const QString& text, bool* isObject = nullptr)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (isObject)
        *isObject = doc.isObject();
    return doc.isObject() ? doc.object() : QJsonObject();
}

QString compactText(const QJsonObject& record)
{
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

// A value read as an int the way the server sends them: numbers, numeric
// texts or booleans.
int readInt(const QJsonValue& value, int fallback = 0)
{
    if (value.isDouble())
        return value.toInt(fallback);
    bool ok = false;
    const int n = value.toVariant().toInt(&ok);
    return ok ? n : fallback;
}

QString tokenOf(const QJsonObject& record)
{
    return record.value(kTokenInfo).toObject().value(kToken).toString();
}

} // namespace

struct UserHelper::OssTask {
    // Owned here until the task's end is handled on the GUI thread, so the
    // pool thread never works on a client that is already gone.
    std::unique_ptr<UserHelperOssClient> client;
    QFuture<bool> future;
    QFutureWatcher<bool>* watcher = nullptr;
    quint64 generation = 0;
};

UserHelper* UserHelper::instance()
{
    static UserHelper* const helper = [] {
        auto* made = new UserHelper(SettingsHelper::instance(), UserHelperServices::production());
        // Every answer of the server is looked at for a refused session, the
        // refresh at start included.
        QObject::connect(Network::instance(), &Network::sessionRejected, made, &UserHelper::sessionRejected);
        return made;
    }();
    return helper;
}

void UserHelper::sessionRejected(const QString& token)
{
    if (!m_isLogin || token.isEmpty() || token != tokenOf(m_user) || m_sessionExpired)
        return;
    qWarning() << "UserHelper: the server refused the session; asking to sign in again";
    m_sessionExpired = true;
    emit sessionExpiredChanged();
    emit signInAgainRequested();
}

UserHelper::UserHelper(SettingsHelper* settings, UserHelperServices services)
    : m_settings(settings), m_services(std::move(services))
{
    m_callbacks = new QmlCallbackRegistry(this);
    m_lastRefresh = now();

    const QString saved = m_settings ? m_settings->getUser() : QString();
    if (!saved.isEmpty()) {
        // A record that is no JSON object has no id and no token: it is no
        // sign-in, and stays stored until the next login replaces it.
        bool isObject = false;
        const QJsonObject record = parseRecord(saved, &isObject);
        if (isObject && !record.isEmpty()) {
            updateUser(saved);
            m_isLogin = true;
            emit isLoginChanged();
        } else {
            qWarning() << "UserHelper: saved user record is not a JSON object, signed out";
        }
    }

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(kRefreshTickMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &UserHelper::periodicRefresh);
    m_refreshTimer->start();
}

UserHelper::~UserHelper()
{
    if (m_ossTask)
        m_ossTask->future.waitForFinished();
}

QDateTime UserHelper::now() const
{
    return m_services.now ? m_services.now() : QDateTime::currentDateTimeUtc();
}

// ---- Properties ----

void UserHelper::setIsLogin(bool v)
{
    if (m_isLogin == v)
        return;
    m_isLogin = v;
    emit isLoginChanged();
}

void UserHelper::setCanvasTemplate(const QString& v)
{
    if (m_canvasTemplate == v)
        return;
    m_canvasTemplate = v;
    emit canvasTemplateChanged();
}

void UserHelper::setUser(const QJsonObject& v)
{
    if (m_user == v)
        return;
    m_user = v;
    emit userChanged();
}

void UserHelper::setInitCompleted(bool v)
{
    if (m_initCompleted == v)
        return;
    m_initCompleted = v;
    emit initCompletedChanged();
}

// ---- The record ----

int UserHelper::identityLevel(const QJsonObject& user)
{
    const QJsonArray profile = user.value(QStringLiteral("profile")).toArray();
    for (const QJsonValue& entry : profile) {
        const QJsonObject item = entry.toObject();
        if (readInt(item.value(QStringLiteral("type")), -1) != 20)
            continue;
        bool ok = false;
        const int level = item.value(QStringLiteral("val")).toVariant().toString().toInt(&ok, 10);
        if (ok)
            return level;
    }
    return 0;
}

void UserHelper::tellEngine(const QJsonObject& record)
{
    if (!m_services.setEngineUser)
        return;
    m_services.setEngineUser(readInt(record.value(kId)), identityLevel(record),
                             record.value(QStringLiteral("nick")).toString(),
                             record.value(QStringLiteral("realName")).toString());
}

void UserHelper::saveRecord(const QJsonObject& record)
{
    if (m_settings)
        m_settings->saveUser(compactText(record));
}

void UserHelper::updateUser(const QString& user)
{
    m_user = parseRecord(user);
    emit userChanged();
    tellEngine(m_user);
}

void UserHelper::login(const QString& user)
{
    // Saving a text that is no record would replace the stored sign-in with
    // nothing usable.
    bool isObject = false;
    if (parseRecord(user, &isObject).isEmpty() || !isObject) {
        qWarning() << "UserHelper::login: the user record is not a JSON object, ignored";
        return;
    }
    if (m_services.clearOssCredentials)
        m_services.clearOssCredentials();
    if (m_settings)
        m_settings->saveUser(user);
    updateUser(user);
    m_isLogin = true;
    emit isLoginChanged();
    const bool renewed = m_sessionExpired;
    if (renewed) {
        m_sessionExpired = false;
        emit sessionExpiredChanged();
    }
    if (m_services.loginSuccess)
        m_services.loginSuccess();
    initOss();
    // Logout stops the timer; without it a new session never refreshes its
    // links and credentials.
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
    if (renewed)
        emit sessionRenewed();
}

void UserHelper::logout()
{
    if (m_settings)
        m_settings->saveUser(QString());
    m_isLogin = false;
    emit isLoginChanged();
    if (m_sessionExpired) {
        m_sessionExpired = false;
        emit sessionExpiredChanged();
    }
    m_user = QJsonObject();
    emit userChanged();
    if (m_services.setEngineUser)
        m_services.setEngineUser(-1, 0, QString(), QString());
    if (m_services.clearOssCredentials)
        m_services.clearOssCredentials();
    m_linkCache.clear();
    m_ossClient.reset();
    // A running task keeps its client until it ends; its result is unused.
    ++m_ossGeneration;
    if (m_ossTask)
        m_ossTask->future.cancel();
    m_refreshTimer->stop();
    if (m_services.logoutSuccess)
        m_services.logoutSuccess();
}

void UserHelper::refreshUserInfo(int level)
{
    if (!m_isLogin)
        return;
    QJsonObject record = m_user;
    record.insert(QStringLiteral("level"), level);
    const QString text = compactText(record);
    if (m_settings)
        m_settings->saveUser(text);
    updateUser(text);
}

void UserHelper::updateBoundPhone(const QString& phone, const QString& zone)
{
    if (!m_isLogin || phone.isEmpty())
        return;
    QJsonObject record = m_user;
    record.insert(kPhone, phone);
    record.insert(kZone, zone);
    saveRecord(record);
    m_user = record;
    emit userChanged();
}

// ---- Server refresh ----

void UserHelper::loadUser()
{
    if (!m_isLogin)
        return;
    const QJsonValue id = m_user.value(kId);
    const QString token = tokenOf(m_user);
    const int loginType = readInt(m_user.value(kTokenInfo).toObject().value(QStringLiteral("loginType")));
    const QString phone = m_user.value(kPhone).toString();

    QJsonObject body;
    body.insert(QStringLiteral("visitorId"), id.toDouble());
    body.insert(kToken, token);
    body.insert(QStringLiteral("needLoginType"), loginType == -1);
    if (!phone.isEmpty())
        body.insert(QStringLiteral("encryptPhone"),
                    QString::fromLatin1(QCryptographicHash::hash(phone.toUtf8(), QCryptographicHash::Md5).toHex()));

    if (!m_services.requests) {
        qWarning() << "UserHelper::loadUser: no server connection";
        return;
    }
    QPointer<UserHelper> self(this);
    m_services.requests->postJson(
        QStringLiteral("/api/user/getPerson"), body, [self, id, token](const UserHelperReply& reply) {
            if (!self || !reply.ok)
                return;
            // Only for the session that asked: a reply after a logout or a
            // change of user is dropped.
            if (!self->m_isLogin || self->m_user.value(kId) != id || tokenOf(self->m_user) != token)
                return;
            self->applyPersonReply(reply.body);
        });
}

void UserHelper::applyPersonReply(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) {
        qWarning() << "UserHelper::loadUser: reply is not a JSON object";
        return;
    }
    QJsonObject reply = doc.object();
    qDebug().noquote() << "UserHelper::loadUser reply" << compactText(userHelperMaskedForLog(reply));
    if (readInt(reply.value(kId)) <= 0)
        return;

    reply.insert(kTokenInfo, m_user.value(kTokenInfo));
    for (const QString& key : {kPhone, kZone}) {
        if (reply.value(key).toString().isEmpty())
            reply.insert(key, m_user.value(key));
    }
    saveRecord(reply);
    m_user = reply;
    emit userChanged();
    tellEngine(reply);
    if (readInt(reply.value(QStringLiteral("phoneChanged"))) == 1)
        emit phoneChanged(reply.value(QStringLiteral("newPhone")).toString());
}

void UserHelper::checkIsPhoneBind(const QJSValue& callback)
{
    if (!m_isLogin || !m_services.requests) {
        QJSValue call = callback;
        if (call.isCallable())
            call.call({QJSValue(false), QJSValue(false)});
        return;
    }
    // The registry calls the screen back at most once, and never after the
    // screen's engine is gone.
    std::shared_ptr<QmlCallbackRegistry::Request> request = m_callbacks->add(callback);
    QJsonObject body;
    body.insert(QStringLiteral("userId"), m_user.value(kId).toDouble());
    m_services.requests->postJson(
        QStringLiteral("/api/wallet/getUserBalance"), body, [request](const UserHelperReply& reply) {
            bool succeeded = false;
            bool bound = false;
            if (reply.ok) {
                const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
                const QJsonValue isSet =
                    doc.object().value(QStringLiteral("wallet")).toObject().value(QStringLiteral("isPhoneSeted"));
                succeeded = doc.isObject() && readInt(doc.object().value(QStringLiteral("status"))) == 1 &&
                            isSet.isBool();
                bound = succeeded && isSet.toBool();
            }
            if (!request)
                return;
            QmlCallbackRegistry::resolve(request, [bound, succeeded](const QJSValue& cb) {
                QJSValue call = cb;
                call.call({QJSValue(bound), QJSValue(succeeded)});
            });
        });
}

void UserHelper::showError(const QString& message)
{
    emit showErrorEvent(message);
}

void UserHelper::clearHelpUnreadMsgCount(int unreadCount)
{
    emit updateHelpUnreadMsgCount(unreadCount);
}

// ---- Object store and links ----

bool UserHelper::ossTaskRunning() const
{
    return m_ossTask != nullptr;
}

bool UserHelper::refreshTimerActive() const
{
    return m_refreshTimer->isActive();
}

void UserHelper::refreshOss()
{
    if (m_isLogin)
        initOss();
}

void UserHelper::initOss()
{
    if (m_ossTask)
        return;
    m_ossClient.reset();
    std::unique_ptr<UserHelperOssClient> client =
        m_services.createOssClient ? m_services.createOssClient() : nullptr;
    if (!client) {
        qWarning() << "UserHelper::initOss failed, will retry on next refresh";
        return;
    }
    auto task = std::make_unique<OssTask>();
    task->generation = ++m_ossGeneration;
    UserHelperOssClient* worker = client.get();
    task->client = std::move(client);
    task->future = QtConcurrent::run(QThreadPool::globalInstance(), [worker] {
        try {
            return worker->initOss(false, kOssScene);
        } catch (const std::exception& e) {
            qWarning() << "UserHelper::initOss:" << e.what();
            return false;
        }
    });
    task->watcher = new QFutureWatcher<bool>(this);
    connect(task->watcher, &QFutureWatcherBase::finished, this, &UserHelper::finishOssTask);
    m_ossTask = std::move(task);
    m_ossTask->watcher->setFuture(m_ossTask->future);
}

void UserHelper::finishOssTask()
{
    if (!m_ossTask || !m_ossTask->future.isFinished())
        return;
    std::unique_ptr<OssTask> task = std::move(m_ossTask);
    task->watcher->deleteLater();
    if (task->generation != m_ossGeneration) {
        // A logout came while it ran; a sign-in since then was turned away
        // because this task was still running.
        task.reset();
        if (m_isLogin)
            initOss();
        return;
    }
    const bool ok = !task->future.isCanceled() && task->future.resultCount() > 0 && task->future.result();
    if (!ok) {
        qWarning() << "UserHelper::initOss failed, will retry on next refresh";
        return;
    }
    m_ossClient = std::move(task->client);
    m_initCompleted = true;
    emit initCompletedChanged();
}

QString UserHelper::objectKey(const QString& cover)
{
    const qsizetype mark = cover.indexOf(QLatin1Char('?'));
    return mark < 0 ? cover : cover.left(mark);
}

QString UserHelper::toDownloadUrl(const QString& cover)
{
    if (!m_ossClient || !m_initCompleted)
        return {};
    const QString key = objectKey(cover);
    if (key.isEmpty())
        return {};
    const auto cached = m_linkCache.constFind(key);
    if (cached != m_linkCache.constEnd())
        return cached.value();
    const QString link = m_ossClient->getDownloadLink(kCloudDraftBucket, key);
    if (!link.isEmpty())
        m_linkCache.insert(key, link);
    return link;
}

void UserHelper::periodicRefresh()
{
    const QDateTime current = now();
    const qint64 elapsed = m_lastRefresh.msecsTo(current);
    // A clock set back would otherwise keep expired links for as long as it
    // went back.
    if (elapsed < kLinkLifetimeMs && elapsed >= 0)
        return;
    m_linkCache.clear();
    m_lastRefresh = current;
    if (m_isLogin)
        initOss();
}
