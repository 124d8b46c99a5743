#include "helper/AppInfo.h"
#include "helper/SettingsHelper.h"
#include "helper/SysInfo.h"

#include "EnginePaths.h"
#include "OrvEngine.h"
#include "manager/Database.h"
#include "platform/machine_facts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QMutex>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <thread>

namespace {

using orv::app::AppInfoMemoryStatus;
using orv::app::AppInfoProbes;

constexpr quint64 kMiB = 1048576;

void writeFixtureFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Machine facts with a disk of chosen free space; memory and the rest come
// from the machine. Notes the path each disk query asked about.
class FakeDiskFacts final : public orv::platform::MachineFacts {
public:
    FakeDiskFacts() { orv::platform::setMachineFacts(this); }
    ~FakeDiskFacts() override { orv::platform::setMachineFacts(nullptr); }

    bool globalMemoryStatus(orv::platform::MemoryStatus* out) const override
    {
        out->totalPhys = 8192 * kMiB;
        out->availPhys = 4096 * kMiB;
        return true;
    }
    bool systemTimes(orv::platform::SystemTimes*) const override { return false; }
    bool diskFreeSpace(const QString& path, orv::platform::DiskSpace* out) const override
    {
        QMutexLocker lock(&mutex);
        askedPaths.append(path);
        if (!diskValid)
            return false;
        out->freeToCaller = freeBytes;
        out->totalFree = freeBytes;
        out->total = freeBytes * 2;
        return true;
    }
    int windowsBuildNumber() const override { return 0; }
    QString processorName() const override { return {}; }
    orv::platform::AdapterMemory adapterMemory() const override { return {}; }
    bool monitorFacts(orv::platform::MonitorFacts*) const override { return false; }

    quint64 freeBytes = 0;
    bool diskValid = true;
    mutable QMutex mutex;
    mutable QStringList askedPaths;
};

class AppInfoTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_tmp.isValid()); }
    void TearDown() override
    {
        AppInfo::setSeams({});
        AppInfo::setProbes(AppInfoProbes::system());
    }
    QString tmp(const QString& rel = {}) const { return rel.isEmpty() ? m_tmp.path() : m_tmp.filePath(rel); }
    static QUrl url(const QString& path) { return QUrl::fromLocalFile(path); }

    QTemporaryDir m_tmp;
    AppInfo m_info;
};

TEST_F(AppInfoTest, StartsWithTheProgramsValuesAndTellsTheEngine)
{
    EXPECT_EQ(m_info.version(), QStringLiteral("3.4.6"));
    EXPECT_EQ(m_info.versionCode(), 462);
    EXPECT_EQ(m_info.logLevel(), 2);
    EXPECT_EQ(m_info.drawType(), 0);
    EXPECT_FALSE(m_info.isAdmin());
    EXPECT_FALSE(m_info.includesPersonalTheme());
    EXPECT_FALSE(m_info.showDrawTips());
    EXPECT_FALSE(m_info.drawTipsBlocked());
    EXPECT_FALSE(m_info.hangDetectionTestEnabled());
    EXPECT_TRUE(m_info.newFolder().isEmpty());
    for (const QString& origin : {m_info.baseUrl(), m_info.h5Url()}) {
        EXPECT_TRUE(origin.startsWith(QStringLiteral("https://"))) << origin.toStdString();
        EXPECT_FALSE(origin.endsWith(QLatin1Char('/'))) << origin.toStdString();
    }
    EXPECT_EQ(OrvEngine::getAppVerCode(), 462);
    EXPECT_EQ(OrvEngine::getAppVerName(), QStringLiteral("3.4.6"));
    EXPECT_EQ(OrvEngine::drawPathAs(), 0);
}

TEST(AppInfoApiAddress, ASettingMayNameAnHttpsServerOrPlainHttpOnThisMachineOnly)
{
    const std::vector<std::pair<QString, bool>> cases = {
        {"https://api.example.test", true},
        {"https://api.example.test:8443", true},
        {"HTTPS://API.example.test", true},
        {"http://127.0.0.1:5000", true},
        {"http://localhost:5000", true},
        {"http://[::1]:5000", true},
        {"http://api.example.test", false},
        {"http://127.0.0.1.example.test", false},
        {"ftp://api.example.test", false},
        {"https://user:pw@api.example.test", false},
        {"https://api.example.test?x=1", false},
        {"https://", false},
        {"api.example.test", false},
        {"", false},
    };
    for (const auto& [configured, accepted] : cases) {
        EXPECT_EQ(AppInfo::acceptedApiBaseUrl(configured), accepted ? configured : QString())
            << configured.toStdString();
    }
}

TEST_F(AppInfoTest, SettersSignalOnlyRealChanges)
{
    int changes = 0;
    QObject::connect(&m_info, &AppInfo::logLevelChanged, [&] { ++changes; });
    QObject::connect(&m_info, &AppInfo::newFolderChanged, [&] { ++changes; });
    m_info.setLogLevel(2);
    m_info.setNewFolder(QUrl());
    EXPECT_EQ(changes, 0);
    m_info.setLogLevel(4);
    m_info.setNewFolder(url(tmp()));
    m_info.setNewFolder(url(tmp()));
    EXPECT_EQ(changes, 2);
}

TEST_F(AppInfoTest, FullLogOnlyAtLevelThreeAndTheEngineFollows)
{
    const struct {
        int level;
        bool full;
    } cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {4, false}};
    for (const auto& c : cases) {
        m_info.setLogLevel(c.level);
        EXPECT_EQ(m_info.isFullLog(), c.full) << c.level;
        EXPECT_EQ(OrvEngine::isFullLog(), c.full) << c.level;
    }
    // Later draw types stay with the screens.
    m_info.setDrawType(5);
    EXPECT_EQ(OrvEngine::drawPathAs(), 0);
}

TEST_F(AppInfoTest, BusinessLogFromAnEngineThreadIsUploadedOnTheGuiThread)
{
    QVariantList uploaded;
    QThread* uploadedOn = nullptr;
    AppInfoSeams seams;
    seams.uploadBusinessLogs = [&](const QVariantList& logs) {
        uploaded = logs;
        uploadedOn = QThread::currentThread();
    };
    AppInfo::setSeams(seams);

    std::thread([] { OrvEngine::uploadBussinessLog(5, 17, QStringLiteral("{\"k\":\"值\"}")); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !uploaded.isEmpty(); }, 30000));
    EXPECT_EQ(uploadedOn, QCoreApplication::instance()->thread());
    ASSERT_EQ(uploaded.size(), 1);
    const QVariantMap entry = uploaded.first().toMap();
    EXPECT_EQ(entry.size(), 3);
    EXPECT_EQ(entry.value(QStringLiteral("type")), QVariant(QStringLiteral("5")));
    EXPECT_EQ(entry.value(QStringLiteral("action")), QVariant(QStringLiteral("17")));
    EXPECT_EQ(entry.value(QStringLiteral("extData")), QVariant(QStringLiteral("{\"k\":\"值\"}")));
}

TEST_F(AppInfoTest, ChannelAcceptsOnlyKnownNamesExactly)
{
    const struct {
        const char* stored;
        const char* channel;
    } cases[] = {
        {"pro.main", "pro.main"},       {"pro.microsoft", "pro.microsoft"}, {"pro.yingyongbao", "pro.yingyongbao"},
        {"pro.huawei", "pro.huawei"},   {"pro.lenovo", "pro.lenovo"},       {"pro.360", "pro.360"},
        {"PRO.HUAWEI", "pro.main"},     {"pro.huawei ", "pro.main"},        {"", "pro.main"},
        {"pro.other", "pro.main"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppInfo::channelFor(QString::fromUtf8(c.stored)), QString::fromUtf8(c.channel)) << c.stored;
}

TEST_F(AppInfoTest, ChannelValueIsReadFromTheMachineWideSettings)
{
    const QString systemDefault = QLibraryInfo::path(QLibraryInfo::SettingsPath);
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, tmp());
    EXPECT_EQ(orv::app::readChannelValue(QStringLiteral("pro.main")), QStringLiteral("pro.main"));
    writeFixtureFile(tmp(QStringLiteral("Qarvel/OrvinaPro.conf")), "[General]\nChannel=pro.lenovo\n");
    EXPECT_EQ(orv::app::readChannelValue(QStringLiteral("pro.main")), QStringLiteral("pro.lenovo"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, systemDefault);
}

TEST_F(AppInfoTest, InfoDescribesTheClientAndTheSignedInUser)
{
    SysInfo::setBiosFolder(tmp(QStringLiteral("dmi")));
    writeFixtureFile(tmp(QStringLiteral("dmi/sys_vendor")), "Acme\n");
    writeFixtureFile(tmp(QStringLiteral("dmi/product_name")), "Box 7\n");

    QJsonObject info = m_info.getInfo();
    const QStringList keys{"appVer",   "deviceId", "channel",    "version_code", "version_name", "_appId",
                           "token",    "userId",   "os_version", "device_brand", "device_model", "platform"};
    EXPECT_EQ(info.size(), keys.size());
    for (const QString& key : keys)
        EXPECT_TRUE(info.contains(key)) << key.toStdString();
    EXPECT_EQ(info.value("appVer").toString(), QStringLiteral("3.4.6"));
    EXPECT_EQ(info.value("version_name").toString(), QStringLiteral("3.4.6"));
    EXPECT_TRUE(info.value("version_code").isDouble());
    EXPECT_EQ(info.value("version_code").toInt(), 462);
    EXPECT_EQ(info.value("_appId").toInt(), 4);
    EXPECT_EQ(info.value("platform").toString(), QStringLiteral("Windows"));
    EXPECT_EQ(info.value("channel").toString(), AppInfo::getChannel());
    EXPECT_EQ(info.value("deviceId").toString(), QString::fromUtf8(QSysInfo::machineUniqueId()));
    EXPECT_EQ(info.value("os_version").toString(), QSysInfo::prettyProductName());
    EXPECT_EQ(info.value("device_brand").toString(), QStringLiteral("Acme"));
    EXPECT_EQ(info.value("device_model").toString(), QStringLiteral("Box 7"));
    // Logged out.
    EXPECT_EQ(info.value("token").toString(), QString());
    EXPECT_TRUE(info.value("userId").isDouble());
    EXPECT_EQ(info.value("userId").toInt(), 0);

    AppInfoSeams seams;
    seams.currentUserRecord = [] {
        return QJsonObject{{"id", 4242}, {"tokeninfo", QJsonObject{{"token", "tk-1"}}}, {"nickname", "n"}};
    };
    AppInfo::setSeams(seams);
    info = m_info.getInfo();
    EXPECT_EQ(info.value("token").toString(), QStringLiteral("tk-1"));
    EXPECT_EQ(info.value("userId").toInt(), 4242);

    SysInfo::setBiosFolder({});
}

TEST_F(AppInfoTest, EngineFactsPassThrough)
{
    // The engine's report (its memory figures change between two calls),
    // carrying the version this object handed to the engine.
    const QString report = m_info.getSystemInfo();
    EXPECT_TRUE(report.startsWith(QStringLiteral("APP 3.4.6(462) engine build "))) << report.toStdString();
    const QStringList lines = report.split(QLatin1Char('\n'));
    const QStringList engineLines = OrvEngine::getDeviceInfo().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(0, 3), engineLines.mid(0, 3));
    const QJsonObject runtime = m_info.getRuntimeSystemInfo();
    EXPECT_TRUE(runtime.value("memory").isObject());
    EXPECT_TRUE(runtime.value("disk").isObject());
    EXPECT_TRUE(m_info.emptyImage().isNull());
}

TEST_F(AppInfoTest, UndoCacheIsMeasuredAndEmptiedInTheEnginesRoot)
{
    const QString oldRoot = OrvEngine::getWorkRootPath();
    OrvEngine::setWorkRootPath(tmp(QStringLiteral("root")));
    writeFixtureFile(tmp(QStringLiteral("root/cache2/undoredo/a.bin")), QByteArray(100, 'a'));
    writeFixtureFile(tmp(QStringLiteral("root/cache2/undoredo/sub/b.bin")), QByteArray(23, 'b'));
    EXPECT_EQ(m_info.getUndoRedoCacheBytes(), 123);
    m_info.clarUndoRedoCacheBytes();
    EXPECT_EQ(m_info.getUndoRedoCacheBytes(), 0);
    OrvEngine::setWorkRootPath(oldRoot);
}

TEST_F(AppInfoTest, FolderOfRoot)
{
    const QString root = tmp(QStringLiteral("Data"));
    const struct {
        QString root;
        QUrl folder;
        bool inside;
    } cases[] = {
        {root, url(root), true},
        {root, url(root + QStringLiteral("/")), true},
        {root, url(tmp(QStringLiteral("data/Sub"))), true},
        {root + QStringLiteral("/"), url(root + QStringLiteral("/a/b")), true},
        {root, url(tmp(QStringLiteral("Data2"))), false},
        {root, url(tmp()), false},
        // Letter case does not matter, as on the Windows build.
        {QStringLiteral("/Data"), QUrl(QStringLiteral("file:///data/Sub")), true},
        {QStringLiteral("/Data"), QUrl(QStringLiteral("file:///Data2")), false},
        {QString(), url(root), false},
        {root, QUrl(), false},
        {root, QUrl(QStringLiteral("https://example.com/Data")), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_info.folderOfRoot(c.root, c.folder), c.inside)
            << c.root.toStdString() << " vs " << c.folder.toString().toStdString();
}

TEST_F(AppInfoTest, WorkspaceChecks)
{
    const QString empty = tmp(QStringLiteral("none"));
    const QString started = tmp(QStringLiteral("started"));
    const QString ready = tmp(QStringLiteral("ready"));
    QDir().mkpath(empty);
    writeFixtureFile(started + QStringLiteral("/OrvinaPro/config/orvina.ini"), "x");
    writeFixtureFile(started + QStringLiteral("/OrvinaPro/.hidden"), "x");
    writeFixtureFile(started + QStringLiteral("/OrvinaPro/notes.txt"), "x");
    writeFixtureFile(ready + QStringLiteral("/OrvinaPro/db/orvina.db"), "db");

    const struct {
        QUrl folder;
        bool ready;
        int items;
    } cases[] = {
        {url(empty), false, 0},
        {url(tmp(QStringLiteral("missing"))), false, 0},
        {url(started), false, 3},
        {url(ready), true, 1},
        {QUrl(), false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_info.isWorkspaceReady(c.folder), c.ready) << c.folder.toString().toStdString();
        EXPECT_EQ(m_info.workspaceItemCount(c.folder), c.items) << c.folder.toString().toStdString();
    }
}

// A data folder as the program leaves it: the engine's store made its
// database there; nothing else of the program's data has been written yet.
TEST_F(AppInfoTest, AWorkspaceTheEngineMadeIsReadyToUse)
{
    const QString made = tmp(QStringLiteral("made"));
    const QString oldRoot = OrvEngine::getWorkRootPath();
    orv::paths::setWorkRootPath(made + QStringLiteral("/OrvinaPro"));
    orv::paths::createWorkFolders();
    Database::getInstance()->onInit();
    const QString database = Database::filePath();
    orv::paths::setWorkRootPath(oldRoot);
    ASSERT_TRUE(QFileInfo::exists(database)) << database.toStdString();

    EXPECT_TRUE(m_info.isWorkspaceReady(url(made)));
    EXPECT_LE(m_info.workspaceItemCount(url(made)), 20);
}

class FolderSizeTest : public AppInfoTest {
protected:
    void SetUp() override
    {
        AppInfoTest::SetUp();
        writeFixtureFile(tmp(QStringLiteral("tree/a.bin")), QByteArray(10, 'a'));
        writeFixtureFile(tmp(QStringLiteral("tree/sub/b.bin")), QByteArray(20, 'b'));
        writeFixtureFile(tmp(QStringLiteral("tree/sub/deeper/c.bin")), QByteArray(30, 'c'));
        writeFixtureFile(tmp(QStringLiteral("tree/sub/empty.bin")), QByteArray());
        QDir().mkpath(tmp(QStringLiteral("tree/emptyDir")));
        // Not listed: hidden entries and links (one loops back to the top).
        writeFixtureFile(tmp(QStringLiteral("tree/.hidden.bin")), QByteArray(1000, 'h'));
        writeFixtureFile(tmp(QStringLiteral("outside/big.bin")), QByteArray(5000, 'o'));
        QFile::link(tmp(QStringLiteral("tree")), tmp(QStringLiteral("tree/sub/loop")));
        QFile::link(tmp(QStringLiteral("outside/big.bin")), tmp(QStringLiteral("tree/big-link.bin")));
    }
    static constexpr qint64 kTreeBytes = 60;
};

TEST_F(FolderSizeTest, SumsTheFilesOfTheTree)
{
    EXPECT_EQ(m_info.getFolderSize(tmp(QStringLiteral("tree"))), kTreeBytes);
    EXPECT_EQ(m_info.getFolderSize(tmp(QStringLiteral("tree/sub"))), 50);
    EXPECT_EQ(m_info.getFolderSize(tmp(QStringLiteral("tree/emptyDir"))), 0);
    EXPECT_EQ(m_info.getFolderSize(tmp(QStringLiteral("missing"))), 0);
}

TEST_F(FolderSizeTest, BackgroundWalksRunOneAfterAnother)
{
    QMutex mutex;
    QList<qint64> sizes;
    QList<QThread*> threads;
    QObject::connect(&m_info, &AppInfo::folderSizeCompleted, [&](qint64 size) {
        QMutexLocker lock(&mutex);
        sizes.append(size);
        threads.append(QThread::currentThread());
    });
    m_info.getFolderSizeAsync(tmp(QStringLiteral("tree")));
    m_info.getFolderSizeAsync(tmp(QStringLiteral("tree/sub")));
    {
        // The second call waited for the first walk to finish.
        QMutexLocker lock(&mutex);
        EXPECT_GE(sizes.size(), 1);
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QMutexLocker lock(&mutex);
            return sizes.size() == 2;
        },
        30000));
    EXPECT_EQ(sizes, (QList<qint64>{kTreeBytes, 50}));
    for (QThread* t : threads)
        EXPECT_NE(t, QCoreApplication::instance()->thread());
}

TEST_F(AppInfoTest, MoveSpaceCheckNeedsTheSizePlusHalfAGibibyte)
{
    FakeDiskFacts facts;
    const qint64 reserve = 536870912;
    const struct {
        qint64 storageSize;
        quint64 freeBytes;
        bool valid;
        bool enough;
    } cases[] = {
        {0, quint64(reserve) - 1, true, false},
        {0, quint64(reserve), true, true},
        {1000, quint64(reserve) + 999, true, false},
        {1000, quint64(reserve) + 1000, true, true},
        {0, quint64(reserve) * 100, false, false},
        {std::numeric_limits<qint64>::max(), std::numeric_limits<quint64>::max() / 2, true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        facts.freeBytes = c.freeBytes;
        facts.diskValid = c.valid;
        const QString target = tmp(QStringLiteral("move%1/deeper").arg(n++));
        EXPECT_EQ(m_info.calculateSapce(c.storageSize, url(target)), c.enough) << c.storageSize << " " << c.freeBytes;
        EXPECT_TRUE(QDir(target).exists()) << "the target folder is created before the check";
        EXPECT_EQ(facts.askedPaths.last(), target);
    }
    facts.freeBytes = quint64(reserve) * 100;
    EXPECT_FALSE(m_info.calculateSapce(0, QUrl()));
}

TEST_F(AppInfoTest, BackgroundSpaceCheckReportsThroughItsSignal)
{
    FakeDiskFacts facts;
    facts.freeBytes = 536870912;
    std::atomic<int> results{0};
    std::atomic<bool> last{false};
    QObject::connect(&m_info, &AppInfo::calculateSapceCompleted, [&](bool enough) {
        last = enough;
        ++results;
    });
    m_info.calculateSapceSync(0, url(tmp(QStringLiteral("a"))));
    m_info.calculateSapceSync(1, url(tmp(QStringLiteral("b"))));
    EXPECT_GE(results.load(), 1) << "the second call waited for the first check";
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.load() == 2; }, 30000));
    EXPECT_FALSE(last.load());
}

TEST_F(AppInfoTest, DiskSpaceOfTheDataRootNeedsOneGibibyte)
{
    FakeDiskFacts facts;
    const QString oldRoot = SettingsHelper::instance()->rootDir();
    SettingsHelper::instance()->setRootDir(tmp(QStringLiteral("data")));
    const struct {
        quint64 freeBytes;
        bool valid;
        bool enough;
    } cases[] = {
        {1073741823, true, false},
        {1073741824, true, true},
        {0, true, false},
        {0, false, true},
    };
    for (const auto& c : cases) {
        facts.freeBytes = c.freeBytes;
        facts.diskValid = c.valid;
        EXPECT_EQ(m_info.hasEnoughDiskSpace(), c.enough) << c.freeBytes << " valid " << c.valid;
        EXPECT_EQ(facts.askedPaths.last(), tmp(QStringLiteral("data")));
    }
    SettingsHelper::instance()->setRootDir(oldRoot);
}

TEST_F(AppInfoTest, LowMemoryIsReportedAtMostOncePerFifteenSeconds)
{
    qint64 now = 0;
    AppInfoMemoryStatus status;
    bool queryWorks = true;
    AppInfoProbes probes;
    probes.memoryStatus = [&](AppInfoMemoryStatus* out) {
        *out = status;
        return queryWorks;
    };
    probes.workingSet = [] { return quint64(300) * kMiB; };
    probes.clockMs = [&] { return now; };
    AppInfo::setProbes(probes);

    const quint64 low = 268435455;
    const quint64 enough = 268435456;
    const struct {
        qint64 at;
        quint64 availPhys;
        quint64 availPageFile;
        bool works;
        bool result;
    } steps[] = {
        {0, low, enough, true, true},       // page file still has room
        {0, enough, low, true, true},       // physical memory still has room
        {0, low, low, false, true},         // query failed
        {1000, low, low, true, false},      // first warning
        {2000, low, low, true, true},       // too soon
        {16000, low, low, true, true},      // exactly 15 s later: not yet
        {16001, low, low, true, false},     // more than 15 s later
        {17000, 10 * kMiB, 0, true, true},  // too soon again
        {40000, enough, enough, true, true},
        {40001, 0, 0, true, false},
    };
    for (const auto& s : steps) {
        now = s.at;
        status = {8192 * kMiB, s.availPhys, s.availPageFile};
        queryWorks = s.works;
        EXPECT_EQ(m_info.hasEnoughMemory(), s.result) << "at " << s.at;
    }
}

TEST_F(AppInfoTest, HangTestTimerRunsOnlyWhileEnabled)
{
    QTimer* timer = m_info.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 5000);
    EXPECT_FALSE(timer->isActive());
    m_info.setHangDetectionTestEnabled(true);
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
    m_info.setHangDetectionTestEnabled(false);
    EXPECT_FALSE(timer->isActive());
}

TEST_F(AppInfoTest, DrawTipsSetOnAnotherThreadChangeOnTheGuiThread)
{
    QThread* signalledOn = nullptr;
    QObject::connect(&m_info, &AppInfo::showDrawTipsChanged, [&] { signalledOn = QThread::currentThread(); });
    std::thread([this] { m_info.setShowDrawTips(true); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_info.showDrawTips(); }, 30000));
    EXPECT_EQ(signalledOn, QCoreApplication::instance()->thread());
}

TEST_F(AppInfoTest, ScreensReachItThroughTheContextProperty)
{
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("AppInfo"), &m_info);
    QQmlComponent component(&engine);
    component.setData("import QtQml\n"
                      "QtObject {\n"
                      "  property string version: AppInfo.version\n"
                      "  property int code: AppInfo.versionCode\n"
                      "  property bool full: AppInfo.isFullLog()\n"
                      "  property string appVer: AppInfo.getInfo().appVer\n"
                      "  property bool inside: AppInfo.folderOfRoot('/a/Data', 'file:///a/Data/x')\n"
                      "  Component.onCompleted: AppInfo.logLevel = 3\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/AppInfoUse.qml")));
    std::unique_ptr<QObject> obj(component.create());
    ASSERT_TRUE(obj) << component.errorString().toStdString();
    EXPECT_EQ(obj->property("version").toString(), QStringLiteral("3.4.6"));
    EXPECT_EQ(obj->property("code").toInt(), 462);
    EXPECT_FALSE(obj->property("full").toBool());
    EXPECT_EQ(obj->property("appVer").toString(), QStringLiteral("3.4.6"));
    EXPECT_TRUE(obj->property("inside").toBool());
    EXPECT_EQ(m_info.logLevel(), 3);
}

// ---- The forced exit, run in a child process ----

const char* const kExitChildEnv = "ORV_APPINFO_EXIT_CHILD";

void appendLine(const QString& path, const QByteArray& line)
{
    QFile f(path);
    if (f.open(QIODevice::Append))
        f.write(line + '\n');
}

// Runs only as the child of ExitTerminatesWithCodeOne.
TEST(AppInfoExitChild, Run)
{
    const QString marker = qEnvironmentVariable(kExitChildEnv);
    if (marker.isEmpty())
        GTEST_SKIP() << "runs as a child process only";
    AppInfoSeams seams;
    seams.setHangDumpEnabled = [marker](bool on) { appendLine(marker, "hangDumps " + QByteArray::number(on)); };
    seams.setCrashDumpsEnabled = [marker](bool on) { appendLine(marker, "crashDumps " + QByteArray::number(on)); };
    AppInfo::setSeams(seams);
    AppInfo::instance()->exit();
    appendLine(marker, "returned");
    const bool ended = QTest::qWaitFor([] { return false; }, 20000);
    appendLine(marker, ended ? "ended" : "survived");
}

TEST(AppInfoExit, TerminatesWithCodeOneAfterSwitchingDumpsOff)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("marker.txt"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kExitChildEnv), marker);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=AppInfoExitChild.Run")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 1) << output.toStdString();
    // Ended by the queued termination, not by the test runner.
    EXPECT_FALSE(output.contains("[  PASSED  ]")) << output.toStdString();
    EXPECT_FALSE(output.contains("[  FAILED  ]")) << output.toStdString();
    EXPECT_TRUE(output.contains("OrvEngine::exitEngine")) << output.toStdString();

    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("hangDumps 0\ncrashDumps 0\nreturned\n"));
}

} // namespace
