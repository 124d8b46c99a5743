#include "helper/AppInfo.h"
#include "manager/GuiThreadObject.h"

#include "helper/DataFolder.h"
#include "helper/SettingsHelper.h"
#include "helper/SysInfo.h"
#include "log/Log.h"

#include "OrvEngine.h"
#include "platform/machine_facts.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMutex>
#include <QPixmap>
#include <QPointer>
#include <QPromise>
#include <QSysInfo>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <limits>

using orv::app::AppInfoMemoryStatus;
using orv::app::AppInfoProbes;

const char* const AppInfo::kVersionName = "3.4.6";
const char* const AppInfo::kPlatformName = "Windows";

namespace {

constexpr qint64 kMoveReserveBytes = 536870912;  // 512 MiB beyond the data moved
constexpr quint64 kMinFreeDiskBytes = 1073741824; // 1 GiB
constexpr quint64 kLowMemoryBytes = 268435456;    // 256 MiB
constexpr qint64 kLowMemoryWarningGapMs = 15000;
constexpr int kHangTestIntervalMs = 5000;
constexpr unsigned long kHangTestBlockMs = 10000;
constexpr quint64 kMiB = 1048576;

// Process-wide state guarded together: the seams, the probes and the time of
// the last low-memory warning (-1: none yet).
struct Shared {
    QMutex mutex;
    AppInfoSeams seams;
    AppInfoProbes probes = AppInfoProbes::system();
    qint64 lastLowMemoryWarningMs = -1;
};

Shared& shared()
{
    static Shared s;
    return s;
}

AppInfoSeams seams()
{
    QMutexLocker lock(&shared().mutex);
    return shared().seams;
}

// Sum of file sizes below a folder; hidden entries are not listed. Symbolic
// links are skipped, so a link back to a parent cannot make the walk endless
// and data outside the folder is not counted.
qint64 folderSize(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    qint64 total = 0;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir())
            total += folderSize(entry.absoluteFilePath());
        else
            total += entry.size();
    }
    return total;
}

QString workspaceFolder(const QUrl& folder)
{
    const QString local = folder.toLocalFile();
    return local.isEmpty() ? QString() : local + QStringLiteral("/OrvinaPro");
}

QString withTrailingSlash(const QString& path)
{
    QString p = QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

} // namespace

AppInfo* AppInfo::instance()
{
    // The engine may ask first, from one of its own threads; the object
    // still belongs to the GUI thread.
    static AppInfo* const s_instance = orv::app::onGuiThread(new AppInfo());
    return s_instance;
}

QString AppInfo::acceptedApiBaseUrl(const QString& configured)
{
    const QUrl url(configured, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return {};
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    const bool loopback = host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1")
        || host == QLatin1String("::1");
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && loopback))
        return {};
    return configured;
}

AppInfo::AppInfo(QObject* parent)
    : QObject(parent)
    , m_version(QString::fromLatin1(kVersionName))
    , m_baseUrl(QStringLiteral(ORV_API_BASE_URL))
    , m_h5Url(QStringLiteral(ORV_H5_BASE_URL))
{
    m_startClock.start();
    // The main settings may point the program at another API server.
    const QString configured = SettingsHelper::instance()->getApiBaseUrl();
    const QString configuredApi = acceptedApiBaseUrl(configured);
    if (!configuredApi.isEmpty())
        m_baseUrl = configuredApi;
    else if (!configured.isEmpty())
        qWarning() << "[AppInfo] the configured API address is not https (or plain http to this machine); the built-in "
                      "address is used";
    // And the web pages (the captcha among them) at another origin.
    const QString configuredH5 = SettingsHelper::instance()->getH5BaseUrl();
    if (!acceptedApiBaseUrl(configuredH5).isEmpty())
        m_h5Url = configuredH5;
    else if (!configuredH5.isEmpty())
        qWarning() << "[AppInfo] the configured web page address is not https (or plain http to this machine); the "
                      "built-in address is used";
    OrvEngine::setApp(kVersionCode, QString::fromLatin1(kVersionName));

    // The engine may report from any of its threads, also after a test's
    // instance is gone; the work always lands on this object's thread.
    QPointer<AppInfo> self(this);
    m_businessLogCallback = [self](int type, int action, const QString& extData) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [self, type, action, extData] {
                if (self)
                    self->uploadBusinessLog(type, action, extData);
            },
            Qt::QueuedConnection);
    };
    OrvEngine::setUploadBussinessLogCallback(m_businessLogCallback);

    OrvEngine::setLogLevel(m_logLevel);
    OrvEngine::setDrawPathAs(m_drawType);
    connect(this, &AppInfo::logLevelChanged, this, [this] { OrvEngine::setLogLevel(m_logLevel); });

    m_hangTestTimer = new QTimer(this);
    m_hangTestTimer->setInterval(kHangTestIntervalMs);
    connect(m_hangTestTimer, &QTimer::timeout, this, &AppInfo::onHangTestTimer);
    connect(this, &AppInfo::hangDetectionTestEnabledChanged, this, [this] {
        qInfo() << "[HangTest] enabled:" << m_hangDetectionTestEnabled;
        if (m_hangDetectionTestEnabled)
            m_hangTestTimer->start();
        else
            m_hangTestTimer->stop();
    });
}

AppInfo::~AppInfo()
{
    m_spaceTask.waitForFinished();
    m_folderSizeTask.waitForFinished();
}

// ---- Process-wide values ----

QString AppInfo::channelFor(const QString& stored)
{
    static const QStringList accepted{
        QStringLiteral("pro.main"),   QStringLiteral("pro.microsoft"), QStringLiteral("pro.yingyongbao"),
        QStringLiteral("pro.huawei"), QStringLiteral("pro.lenovo"),    QStringLiteral("pro.360"),
    };
    return accepted.contains(stored) ? stored : QStringLiteral("pro.main");
}

QString AppInfo::getChannel()
{
    static const QString channel = channelFor(orv::app::readChannelValue(QStringLiteral("pro.main")));
    return channel;
}

void AppInfo::setSeams(AppInfoSeams s)
{
    QMutexLocker lock(&shared().mutex);
    shared().seams = std::move(s);
}

void AppInfo::setProbes(AppInfoProbes probes)
{
    QMutexLocker lock(&shared().mutex);
    shared().probes = std::move(probes);
    shared().lastLowMemoryWarningMs = -1;
}

// ---- Properties ----

void AppInfo::setIsAdmin(bool v)
{
    if (m_isAdmin == v)
        return;
    m_isAdmin = v;
    emit isAdminChanged();
}

void AppInfo::setIncludesPersonalTheme(bool v)
{
    if (m_includesPersonalTheme == v)
        return;
    m_includesPersonalTheme = v;
    emit includesPersonalThemeChanged();
}

void AppInfo::setVersionCode(int v)
{
    if (m_versionCode == v)
        return;
    m_versionCode = v;
    emit versionCodeChanged();
}

void AppInfo::setLogLevel(int v)
{
    if (m_logLevel == v)
        return;
    m_logLevel = v;
    emit logLevelChanged();
}

void AppInfo::setDrawType(int v)
{
    if (m_drawType == v)
        return;
    m_drawType = v;
    emit drawTypeChanged();
}

void AppInfo::setDrawTipsBlocked(bool v)
{
    if (m_drawTipsBlocked == v)
        return;
    m_drawTipsBlocked = v;
    emit drawTipsBlockedChanged();
}

void AppInfo::setHangDetectionTestEnabled(bool v)
{
    if (m_hangDetectionTestEnabled == v)
        return;
    m_hangDetectionTestEnabled = v;
    emit hangDetectionTestEnabledChanged();
}

void AppInfo::setVersion(const QString& v)
{
    if (m_version == v)
        return;
    m_version = v;
    emit versionChanged();
}

void AppInfo::setBaseUrl(const QString& v)
{
    if (m_baseUrl == v)
        return;
    m_baseUrl = v;
    emit baseUrlChanged();
}

void AppInfo::setH5Url(const QString& v)
{
    if (m_h5Url == v)
        return;
    m_h5Url = v;
    emit h5UrlChanged();
}

void AppInfo::setNewFolder(const QUrl& v)
{
    if (m_newFolder == v)
        return;
    m_newFolder = v;
    emit newFolderChanged();
}

void AppInfo::setShowDrawTips(bool v)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, v] { setShowDrawTips(v); }, Qt::QueuedConnection);
        return;
    }
    if (m_showDrawTips == v)
        return;
    m_showDrawTips = v;
    emit showDrawTipsChanged();
}

// ---- Information ----

QJsonObject AppInfo::getInfo() const
{
    const AppInfoSeams s = seams();
    const QJsonObject user = s.currentUserRecord ? s.currentUserRecord() : QJsonObject();
    QJsonObject info;
    info.insert(QStringLiteral("appVer"), QString::fromLatin1(kVersionName));
    info.insert(QStringLiteral("deviceId"), QString::fromUtf8(QSysInfo::machineUniqueId()));
    info.insert(QStringLiteral("channel"), getChannel());
    info.insert(QStringLiteral("version_code"), kVersionCode);
    info.insert(QStringLiteral("version_name"), QString::fromLatin1(kVersionName));
    info.insert(QStringLiteral("_appId"), kAppId);
    info.insert(QStringLiteral("token"),
                user.value(QStringLiteral("tokeninfo")).toObject().value(QStringLiteral("token")).toString());
    info.insert(QStringLiteral("userId"), user.value(QStringLiteral("id")).toInteger(0));
    info.insert(QStringLiteral("os_version"), QSysInfo::prettyProductName());
    info.insert(QStringLiteral("device_brand"), SysInfo::systemManufacturer());
    info.insert(QStringLiteral("device_model"), SysInfo::systemProductName());
    info.insert(QStringLiteral("platform"), QString::fromLatin1(kPlatformName));
    return info;
}

QJsonObject AppInfo::getRuntimeSystemInfo() const
{
    const QJsonDocument doc = QJsonDocument::fromJson(OrvEngine::getRuntimeSystemInfo().toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

QString AppInfo::getSystemInfo() const
{
    return OrvEngine::getDeviceInfo();
}

qint64 AppInfo::getUndoRedoCacheBytes() const
{
    return OrvEngine::getUndoRedoCacheBytes();
}

void AppInfo::clarUndoRedoCacheBytes()
{
    OrvEngine::clarUndoRedoCacheBytes();
}

bool AppInfo::isFullLog() const
{
    return m_logLevel == 3;
}

// ---- Disk, folders and memory ----

bool AppInfo::calculateSapce(qint64 storageSize, const QUrl& folder) const
{
    qDebug() << "calculateSapce ->" << storageSize << folder;
    const QString localPath = folder.toLocalFile();
    if (localPath.isEmpty()) {
        qDebug() << "calculateSapce -> localPath.isEmpty()";
        return false;
    }
    if (!QDir(localPath).exists())
        QDir().mkpath(localPath);
    orv::platform::DiskSpace space;
    if (!orv::platform::machineFacts().diskFreeSpace(localPath, &space)) {
        qDebug() << "calculateSapce -> !storageInfo.isValid() || !storageInfo.isReady()";
        return false;
    }
    // A size no volume can hold must not wrap around into a small one.
    if (storageSize > std::numeric_limits<qint64>::max() - kMoveReserveBytes)
        return false;
    return qint64(space.freeToCaller) >= storageSize + kMoveReserveBytes;
}

// Both background tasks are plain pool tasks behind a promise: waiting on a
// QtConcurrent future could run a task that has not started yet on the
// waiting GUI thread, and its signal would no longer come from the pool.
void AppInfo::calculateSapceSync(qint64 storageSize, const QUrl& folder)
{
    m_spaceTask.waitForFinished();
    auto promise = std::make_shared<QPromise<void>>();
    m_spaceTask = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([this, promise, storageSize, folder] {
        QThread::msleep(500);
        emit calculateSapceCompleted(calculateSapce(storageSize, folder));
        promise->finish();
    });
}

qint64 AppInfo::getFolderSize(const QString& folder) const
{
    return folderSize(folder);
}

void AppInfo::getFolderSizeAsync(const QString& folder)
{
    m_folderSizeTask.waitForFinished();
    auto promise = std::make_shared<QPromise<qint64>>();
    m_folderSizeTask = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([this, promise, folder] {
        const qint64 size = folderSize(folder);
        emit folderSizeCompleted(size);
        promise->addResult(size);
        promise->finish();
    });
}

bool AppInfo::hasEnoughDiskSpace() const
{
    orv::platform::DiskSpace space;
    if (!orv::platform::machineFacts().diskFreeSpace(SettingsHelper::instance()->rootDir(), &space))
        return true;
    return space.freeToCaller >= kMinFreeDiskBytes;
}

bool AppInfo::hasEnoughMemory() const
{
    AppInfoProbes probes;
    {
        QMutexLocker lock(&shared().mutex);
        probes = shared().probes;
    }
    AppInfoMemoryStatus mem;
    if (!probes.memoryStatus(&mem))
        return true;
    const quint64 workingSet = probes.workingSet ? probes.workingSet() : 0;
    const quint64 used = mem.totalPhys > mem.availPhys ? mem.totalPhys - mem.availPhys : 0;
    const double usedPercent = mem.totalPhys > 0 ? double(used) * 100.0 / double(mem.totalPhys) : 0.0;
    qDebug().noquote()
        << QStringLiteral("【AppInfo】内存 ─ 总物理: %1 MB | 已用: %2 MB (%3%) | 剩余: %4 MB | 分页: %5 MB | 本进程: %6 MB")
               .arg(mem.totalPhys / kMiB)
               .arg(used / kMiB)
               .arg(QString::number(usedPercent, 'f', 1))
               .arg(mem.availPhys / kMiB)
               .arg(mem.availPageFile / kMiB)
               .arg(workingSet / kMiB);

    if (mem.availPhys >= kLowMemoryBytes || mem.availPageFile >= kLowMemoryBytes)
        return true;
    const qint64 now = probes.clockMs();
    {
        QMutexLocker lock(&shared().mutex);
        qint64& last = shared().lastLowMemoryWarningMs;
        if (last >= 0 && now - last <= kLowMemoryWarningGapMs)
            return true;
        last = now;
    }
    qDebug().noquote() << QStringLiteral("【AppInfo】内存不足弹窗提示（物理剩余 %1 MB，分页剩余 %2 MB）")
                              .arg(mem.availPhys / kMiB)
                              .arg(mem.availPageFile / kMiB);
    return false;
}

bool AppInfo::folderOfRoot(const QString& root, const QUrl& folder) const
{
    const QString folderPath = folder.toLocalFile();
    if (root.isEmpty() || folderPath.isEmpty())
        return false;
    const QString rootDir = withTrailingSlash(root);
    const QString folderDir = withTrailingSlash(folderPath);
    const bool result = folderDir.toLower().startsWith(rootDir.toLower());
    qDebug() << "Root:" << rootDir << "Folder:" << folderDir << "Result:" << result;
    return result;
}

// Data that this start is still removing after a move is no place to use.
bool AppInfo::isWorkspaceReady(const QUrl& folder) const
{
    const QString workspace = workspaceFolder(folder);
    return orv::app::holdsProgramData(workspace) && !orv::app::isRemovingLeftOver(workspace);
}

int AppInfo::workspaceItemCount(const QUrl& folder) const
{
    const QString workspace = workspaceFolder(folder);
    if (workspace.isEmpty())
        return 0;
    const QDir dir(workspace);
    if (!dir.exists())
        return 0;
    return int(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted)
                   .size());
}

// ---- Small services ----

QImage AppInfo::emptyImage() const
{
    return QImage();
}

void AppInfo::aboutQt()
{
    // The dialog is a widget; a GUI-only application cannot show it.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning() << "AppInfo::aboutQt needs a widget application";
        return;
    }
    QApplication::aboutQt();
}

void AppInfo::printTime() const
{
    qInfo() << "启动耗时:" << m_startClock.elapsed() << "毫秒";
}

void AppInfo::startTime() {}

void AppInfo::setCustomLeftCursor()
{
    setOverrideCursor(QStringLiteral(":/draw/image/ic_audio_left.svg"));
}

void AppInfo::setCustomRightCursor()
{
    setOverrideCursor(QStringLiteral(":/draw/image/ic_audio_right.svg"));
}

void AppInfo::setOverrideCursor(const QString& picture)
{
    const QPixmap pixmap(picture);
    if (pixmap.isNull()) {
        qWarning() << "AppInfo: cursor picture missing" << picture;
        return;
    }
    QGuiApplication::setOverrideCursor(QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2));
}

void AppInfo::clearLogContent()
{
    Log::clearContent();
}

void AppInfo::logCleanup()
{
    Log::shutdown();
}

void AppInfo::setHangDumpEnabled(bool enabled)
{
    if (const auto call = seams().setHangDumpEnabled)
        call(enabled);
}

void AppInfo::openWatchdog()
{
    if (const auto call = seams().openWatchdog)
        call();
}

void AppInfo::exit()
{
    const AppInfoSeams s = seams();
    if (s.setHangDumpEnabled)
        s.setHangDumpEnabled(false);
    if (s.setCrashDumpsEnabled)
        s.setCrashDumpsEnabled(false);
    OrvEngine::exitEngine();
    Log::shutdown();
    // The event loop never returns on this road, so no restart code applies.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { orv::app::terminateCurrentProcess(1); });
}

// ---- Business log and hang test ----

void AppInfo::uploadBusinessLog(int type, int action, const QString& extData)
{
    QVariantMap entry;
    entry.insert(QStringLiteral("action"), QString::number(action));
    entry.insert(QStringLiteral("type"), QString::number(type));
    entry.insert(QStringLiteral("extData"), extData);
    if (const auto upload = seams().uploadBusinessLogs)
        upload(QVariantList{entry});
}

void AppInfo::onHangTestTimer()
{
    qInfo() << "[HangTest] timer triggered";
    testMainThreadHang();
}

void AppInfo::testMainThreadHang()
{
    const QCoreApplication* app = QCoreApplication::instance();
    qInfo() << "[HangTest] blocking started, is GUI thread:" << (app && QThread::currentThread() == app->thread());
    QElapsedTimer blocked;
    blocked.start();
    QThread::msleep(kHangTestBlockMs);
    qInfo() << "[HangTest] blocking finished, elapsed:" << blocked.elapsed() << "ms";
}

// ---- Test hooks ----

void AppInfo::testCrash()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 0;
}

void AppInfo::testFatal()
{
    qFatal("测试qFatal");
}

void AppInfo::testWait()
{
    qWarning() << "[TEST] 主线程等待自身终止...";
    for (;;)
        QThread::msleep(100);
}

void AppInfo::testThread()
{
    QThreadPool::globalInstance()->start([] {
        for (;;)
            QThread::msleep(16);
    });
}
