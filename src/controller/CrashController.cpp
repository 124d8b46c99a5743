#include "controller/CrashController.h"

#include "component/NetworkInternal.h"
#include "helper/AppInfo.h"
#include "helper/MainThread.h"
#include "helper/SettingsHelper.h"
#include "helper/SettingsKeys.h"
#include "manager/DraftEngineManager.h"
#include "manager/OssManager.h"

#include "platform/aes_cipher.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

constexpr bool kCrashRegionalEndpoint = false;
constexpr int kCrashLogOssScene = 18;
constexpr int kCrashLogKeyKind = 27;
constexpr int kCrashLogTagType = 22;
constexpr int kCrashFeedbackBucket = 1;
constexpr int kCrashNewestTextLogs = 7;
constexpr int kCrashUpgradeLogDays = 7;
const char kCrashBuildTime[] = "2026-10-18 10:20:24";
const char kCrashBusinessAction[] = "901";
const char kCrashBusinessType[] = "9";

// The AES block: PKCS #7 pads an empty text to one whole block of 16s.
constexpr int kCrashAesBlock = 16;

bool crashIsNonEmptyPlainFile(const QFileInfo& info)
{
    return info.exists() && info.isFile() && !info.isSymLink() && info.isReadable() && info.size() > 0;
}

// Every archive key this process has handed out.
QMutex g_archiveKeysMutex;
QSet<QString> g_archiveKeys;

} // namespace

QString CrashController::uniqueArchiveKey(const QString& key)
{
    // "debug/action/yyyy_MM_dd_HH_mm_ss_<user id>.zip": the time stamp is
    // the part that moves on.
    static const QRegularExpression kStamped(QStringLiteral("^(.*/)(\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2})(_[^/]*)$"));
    static const QString kStampFormat = QStringLiteral("yyyy_MM_dd_HH_mm_ss");
    QMutexLocker lock(&g_archiveKeysMutex);
    QString unique = key;
    const QRegularExpressionMatch m = kStamped.match(key);
    QDateTime stamp = m.hasMatch() ? QDateTime::fromString(m.captured(2), kStampFormat) : QDateTime();
    while (g_archiveKeys.contains(unique) && stamp.isValid()) {
        stamp = stamp.addSecs(1);
        unique = m.captured(1) + stamp.toString(kStampFormat) + m.captured(3);
    }
    g_archiveKeys.insert(unique);
    return unique;
}

CrashController::CrashController(QObject* parent) : BaseController(parent)
{
    const QString root = SettingsHelper::instance()->rootDir();
    sharedLogZipPath = root + QStringLiteral("/tmp/shared_log.zip");
    // The settings' help page and the main window each hold a controller:
    // each zips into a file of its own, so that two uploads never write one.
    static std::atomic<int> s_controllers{0};
    const int serial = ++s_controllers;
    textLogZipPath = root + QStringLiteral("/tmp/text_log_%1.zip").arg(serial);
    upgradeLogZipPath = root + QStringLiteral("/tmp/upgrade_log_%1.zip").arg(serial);
    m_logDir = root + QStringLiteral("/log");
    // Made here, on the GUI thread, before any job asks for it.
    m_zipper = orv::app::DraftEngineManager::instance();

    // A flow runs from its job's start to its answer; these come first, so
    // that a caller told of the end may start the next one at once.
    connect(this, &CrashController::successUploadTextLog, this, [this] { m_textLogRunning = false; });
    connect(this, &CrashController::errorUploadTextLog, this, [this] { m_textLogRunning = false; });
    connect(this, &CrashController::successUploadUpgradeLog, this, [this] { m_upgradeLogRunning = false; });
    connect(this, &CrashController::errorUploadUpgradeLog, this, [this] { m_upgradeLogRunning = false; });
    connect(&logCallable, &NetworkCallable::success, this, [this](const QString& result) {
        // The reply is the server's text: logged with its secret members masked.
        qDebug() << "崩溃日志上传成功" << orv::net::maskedText(result);
        emit successUploadLog();
    });
    connect(&logCallable, &NetworkCallable::error, this,
            [this](int status, const QString& errorString, const QString& result) {
                qDebug() << "崩溃日志上传失败" << status << errorString << orv::net::maskedText(result);
                emit errorUploadLog(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "崩溃日志上传失败")));
            });
    connect(&textLogCallable, &NetworkCallable::success, this, [this](const QString&) { emit successUploadTextLog(); });
    connect(&textLogCallable, &NetworkCallable::error, this,
            [this](int, const QString&, const QString&) { emit errorUploadTextLog(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "日志上传失败"))); });
    connect(&upgradeLogCallable, &NetworkCallable::success, this,
            [this](const QString&) { emit successUploadUpgradeLog(); });
    connect(&upgradeLogCallable, &NetworkCallable::error, this,
            [this](int, const QString&, const QString&) { emit errorUploadUpgradeLog(tr("升级日志上传失败")); });
}

CrashController::~CrashController()
{
    logFuture.waitForFinished();
    textLogFuture.waitForFinished();
    upgradeLogFuture.waitForFinished();
}

QString CrashController::encipherContent(const QString& plain)
{
    const orv::platform::AesCipher cipher(SettingsKeys::userRecordKey(), SettingsKeys::userRecordIv());
    const QByteArray bytes = plain.toUtf8();
    QByteArray sealed;
    if (bytes.isEmpty()) {
        // The cipher gives nothing for an empty text, but the server expects
        // the one padding block: the first block of a full padding block
        // enciphered is exactly that.
        sealed = cipher.encrypt(QByteArray(kCrashAesBlock, char(kCrashAesBlock))).left(kCrashAesBlock);
    } else {
        sealed = cipher.encrypt(bytes);
    }
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(sealed.toBase64())));
}

QString CrashController::crashContentJson(const QString& plain)
{
    QJsonObject object;
    object.insert(QStringLiteral("versionName"), QString::fromLatin1(AppInfo::kVersionName));
    object.insert(QStringLiteral("versionCode"), AppInfo::kVersionCode);
    object.insert(QStringLiteral("versionTime"), QString::fromLatin1(kCrashBuildTime));
    object.insert(QStringLiteral("content"), encipherContent(plain));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void CrashController::uploadCrashLog(const QString& content, const QString& ossUrl, NetworkCallable* callable)
{
    const QString json = crashContentJson(content);
    qDebug() << "uploadCrashLog content:" << json;
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(content.toUtf8(), QCryptographicHash::Md5).toHex());
    NetworkParams* params = Network::instance()
                                ->postForm(BaseController::apiUrl(QStringLiteral("/api/log/uploadCrashLog")))
                                ->add(QStringLiteral("content"), json)
                                ->add(QStringLiteral("crashVersionName"), QString::fromLatin1(AppInfo::kVersionName))
                                ->add(QStringLiteral("crashVersionCode"), AppInfo::kVersionCode)
                                ->add(QStringLiteral("buildSymbol"), QString::fromLatin1(kCrashBuildTime))
                                ->add(QStringLiteral("ossUrl"), ossUrl)
                                ->add(QStringLiteral("traceMd5"), md5);
    BaseController::commonParams(params);
    params->go(callable);
}

void CrashController::uploadBusinessLog(const QString& extData, NetworkCallable* callable)
{
    QVariantMap entry;
    entry.insert(QStringLiteral("action"), QString::fromLatin1(kCrashBusinessAction));
    entry.insert(QStringLiteral("type"), QString::fromLatin1(kCrashBusinessType));
    entry.insert(QStringLiteral("extData"), extData);
    uploadBusinessLogs(QVariantList{entry}, callable);
}

void CrashController::uploadBusinessLogs(const QVariantList& logs, NetworkCallable* callable)
{
    NetworkParams* params = Network::instance()
                                ->postJsonArray(BaseController::apiUrl(QStringLiteral("/api/log/uploadBussinessLog")))
                                ->setJsonArray(logs)
                                ->openLog(true);
    BaseController::commonParams(params);
    params->go(callable);
}

void CrashController::uploadLogCollect(const QString& ossUrl, NetworkCallable* callable)
{
    NetworkParams* params = Network::instance()
                                ->postForm(BaseController::apiUrl(QStringLiteral("/api/log/uploadCrashCollect")))
                                ->add(QStringLiteral("ossUrl"), ossUrl);
    BaseController::commonParams(params);
    params->go(callable);
}

void CrashController::getNewMsgCount(NetworkCallable* callable)
{
    NetworkParams* params =
        Network::instance()->get(BaseController::apiUrl(QStringLiteral("/api/message/getNewMsgCountV3")));
    BaseController::commonParams(params);
    params->go(callable);
}

bool CrashController::zipLog(const QString& dumpPath)
{
    const QFileInfo dump(dumpPath);
    const QString base = dump.completeBaseName();
    QStringList files;
    QStringList names;
    if (dump.isFile() && dump.size() > 0) {
        files << dumpPath;
        names << base + QStringLiteral(".dmp");
    }
    const QString info = dumpPath + QStringLiteral(".txt");
    if (QFileInfo(info).isFile()) {
        files << info;
        names << base + QStringLiteral(".dmp.txt");
    }
    if (files.isEmpty()) {
        qWarning() << "No files exist to zip:" << (QStringLiteral("\nDMP:") + dumpPath);
        return false;
    }
    QDir().mkpath(m_logDir);
    const QString dayLogName = QStringLiteral("orvina_%1.log").arg(base.left(8));
    const QString dayLog = m_logDir + QLatin1Char('/') + dayLogName;
    if (QFileInfo(dayLog).isFile()) {
        files << dayLog;
        names << dayLogName;
    }
    QDir().mkpath(QFileInfo(sharedLogZipPath).absolutePath());
    return m_zipper->zip(sharedLogZipPath, files, names, false);
}

QString CrashController::stackText(const QString& dumpPath) const
{
    const QString path = dumpPath + QStringLiteral(".stack.txt");
    qDebug() << "【uploadLog】getLogContent----->" << path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString CrashController::storeZip(const QString& zipPath, void (CrashController::*error)(QString))
{
    std::unique_ptr<OssManager> oss(new OssManager());
    if (!oss->initOss(kCrashRegionalEndpoint, kCrashLogOssScene)) {
        emit(this->*error)(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "OSS凭证获取失败")));
        return {};
    }
    const QString key = uniqueArchiveKey(oss->getTargetPath(zipPath, kCrashLogKeyKind));
    qDebug() << "【uploadLog】" << zipPath;
    qDebug() << "【uploadLog】" << key;
    if (!oss->uploadFile2(zipPath, kCrashLogTagType, kCrashFeedbackBucket, key, [](quint64, qint64, qint64, void*) {})) {
        emit(this->*error)(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "文件上传失败")));
        return {};
    }
    return key;
}

void CrashController::uploadLog(const QString& dumpPath)
{
    emit startUploadLog();
    const QFileInfo dump(dumpPath);
    if (!dump.isFile() || dump.size() <= 0) {
        SettingsHelper::instance()->saveCrashFilePath(QString());
        emit errorUploadLog(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "dump文件不存在或为空")));
        return;
    }
    // Only the report the user agreed to send in the crash prompt leaves.
    if (SettingsHelper::instance()->crashUploadConsent() != dumpPath) {
        emit errorUploadLog(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "用户未同意发送崩溃报告")));
        return;
    }
    logFuture.waitForFinished();
    QPointer<CrashController> weak(this);
    logFuture = QtConcurrent::run([weak, dumpPath] {
        CrashController* self = weak.data();
        if (!self)
            return;
        qDebug() << "【uploadLog】dump:" << dumpPath;
        if (!self->zipLog(dumpPath)) {
            emit self->errorUploadLog(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "文件压缩失败")));
            return;
        }
        const QString key = self->storeZip(self->sharedLogZipPath, &CrashController::errorUploadLog);
        if (key.isEmpty())
            return;
        qDebug() << "【uploadLog】key:" << key;
        const QString stack = self->stackText(dumpPath);
        const bool hang = QFileInfo(dumpPath).fileName().endsWith(QStringLiteral("_hang.dmp"), Qt::CaseInsensitive);
        MainThread::post([weak, key, stack, hang] {
            CrashController* controller = weak.data();
            if (!controller)
                return;
            if (hang) {
                qDebug() << "上传hang.dmp";
                controller->uploadBusinessLog(key, &controller->logCallable);
            } else {
                controller->uploadCrashLog(stack, key, &controller->logCallable);
            }
        });
    });
}

void CrashController::uploadTextLog()
{
    // One upload at a time: a call while one runs joins it and hears its end.
    if (m_textLogRunning)
        return;
    emit startUploadTextLog();
    if (!SettingsHelper::instance()->logUploadConsent()) {
        emit errorUploadTextLog(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "用户未同意上传日志")));
        return;
    }
    if (!QFileInfo(m_logDir).isDir()) {
        emit errorUploadTextLog(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "log文件夹不存在")));
        return;
    }
    m_textLogRunning = true;
    QPointer<CrashController> weak(this);
    textLogFuture = QtConcurrent::run([weak] {
        CrashController* self = weak.data();
        if (!self)
            return;
        QFileInfoList logs = QDir(self->m_logDir)
                                 .entryInfoList({QStringLiteral("*.log")}, QDir::Files | QDir::NoSymLinks, QDir::Time);
        if (logs.isEmpty()) {
            emit self->errorUploadTextLog(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "没有日志文件")));
            return;
        }
        if (logs.size() > kCrashNewestTextLogs)
            logs = logs.mid(0, kCrashNewestTextLogs);
        QStringList files;
        QStringList names;
        for (const QFileInfo& log : logs) {
            files << log.absoluteFilePath();
            names << log.fileName();
        }
        QDir().mkpath(QFileInfo(self->textLogZipPath).absolutePath());
        if (!self->m_zipper->zip(self->textLogZipPath, files, names, true)) {
            emit self->errorUploadTextLog(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "文本日志压缩失败")));
            return;
        }
        const QString key = self->storeZip(self->textLogZipPath, &CrashController::errorUploadTextLog);
        QFile::remove(self->textLogZipPath);
        if (key.isEmpty())
            return;
        MainThread::post([weak, key] {
            if (CrashController* controller = weak.data())
                controller->uploadLogCollect(key, &controller->textLogCallable);
        });
    });
}

QString CrashController::upgradeSessionsDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("update-helper"));
}

void CrashController::uploadUpgradeLog()
{
    if (m_upgradeLogRunning)
        return;
    emit startUploadUpgradeLog();
    if (!SettingsHelper::instance()->logUploadConsent()) {
        emit errorUploadUpgradeLog(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "用户未同意上传日志")));
        return;
    }
    const QString sessions = upgradeSessionsDir();
    if (!QFileInfo(sessions).isDir()) {
        emit errorUploadUpgradeLog(tr("升级日志目录不存在"));
        return;
    }
    if (!QDir().mkpath(QFileInfo(upgradeLogZipPath).absolutePath())) {
        emit errorUploadUpgradeLog(tr("升级日志临时目录创建失败"));
        return;
    }
    m_upgradeLogRunning = true;
    QFile::remove(upgradeLogZipPath);
    const QDateTime cutOff = QDateTime::currentDateTime().addDays(-kCrashUpgradeLogDays);
    QPointer<CrashController> weak(this);
    upgradeLogFuture = QtConcurrent::run([weak, sessions, cutOff] {
        CrashController* self = weak.data();
        if (!self)
            return;
        QStringList files;
        QStringList names;
        const QFileInfoList folders =
            QDir(sessions).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo& folder : folders) {
            if (folder.isSymLink())
                continue;
            const QDir dir(folder.absoluteFilePath());
            bool recent = false;
            for (const QString& name : {QStringLiteral("helper.log"), QStringLiteral("installer.log")}) {
                const QFileInfo log(dir.filePath(name));
                if (crashIsNonEmptyPlainFile(log) && log.lastModified() >= cutOff) {
                    recent = true;
                    break;
                }
            }
            if (!recent)
                continue;
            for (const QString& name :
                 {QStringLiteral("helper.log"), QStringLiteral("installer.log"), QStringLiteral("status.txt")}) {
                const QFileInfo file(dir.filePath(name));
                if (!crashIsNonEmptyPlainFile(file))
                    continue;
                files << file.absoluteFilePath();
                names << folder.fileName() + QLatin1Char('/') + name;
            }
        }
        const QString zipPath = self->upgradeLogZipPath;
        if (files.isEmpty()) {
            emit self->errorUploadUpgradeLog(tr("最近 7 天没有升级日志"));
            return;
        }
        if (!self->m_zipper->zip(zipPath, files, names, true)) {
            QFile::remove(zipPath);
            emit self->errorUploadUpgradeLog(tr("升级日志压缩失败"));
            return;
        }
        std::unique_ptr<OssManager> oss(new OssManager());
        if (!oss->initOss(kCrashRegionalEndpoint, kCrashLogOssScene)) {
            QFile::remove(zipPath);
            emit self->errorUploadUpgradeLog(tr("OSS凭证获取失败"));
            return;
        }
        const QString key = uniqueArchiveKey(oss->getTargetPath(zipPath, kCrashLogKeyKind));
        const bool stored =
            oss->uploadFile2(zipPath, kCrashLogTagType, kCrashFeedbackBucket, key, [](quint64, qint64, qint64, void*) {});
        QFile::remove(zipPath);
        if (!stored) {
            emit self->errorUploadUpgradeLog(tr("升级日志文件上传失败"));
            return;
        }
        MainThread::post([weak, key] {
            if (CrashController* controller = weak.data())
                controller->uploadLogCollect(key, &controller->upgradeLogCallable);
        });
    });
}

bool CrashController::crashReportAwaitsAnswer()
{
    const QString stored = SettingsHelper::instance()->getCrashFilePath();
    return !stored.isEmpty() && SettingsHelper::instance()->crashUploadConsent() != stored;
}

CrashController* CrashController::sendAgreedCrashReport(QObject* parent)
{
    // The crash prompt keeps the report path and records consent for it when
    // the user agreed, and stores an empty path otherwise. The crash handler
    // stores the same path as it finishes the report, before anyone was
    // asked: without the consent record that path waits for the prompt. (A
    // missing or empty dump goes on to uploadLog, which clears the path and
    // sends nothing.)
    const QString agreed = SettingsHelper::instance()->getCrashFilePath();
    if (agreed.isEmpty())
        return nullptr;
    const QFileInfo dump(agreed);
    if (dump.isFile() && dump.size() > 0 && SettingsHelper::instance()->crashUploadConsent() != agreed) {
        qInfo() << "[CrashUpload] the crash report has not been answered in the crash prompt; not sent";
        return nullptr;
    }
    qInfo() << "[CrashUpload] sending the crash report the user agreed to";
    auto* controller = new CrashController(parent);
    connect(controller, &CrashController::successUploadLog, controller, [controller] {
        // Sent once: the next start finds nothing to send.
        SettingsHelper::instance()->saveCrashFilePath(QString());
        SettingsHelper::instance()->saveCrashUploadConsent(QString());
        controller->deleteLater();
    });
    connect(controller, &CrashController::errorUploadLog, controller, [controller](const QString& message) {
        // Kept for the next start, unless the dump itself is gone (uploadLog
        // has cleared the path then).
        qInfo() << "[CrashUpload] crash report not sent:" << message;
        controller->deleteLater();
    });
    controller->uploadLog(agreed);
    return controller;
}
