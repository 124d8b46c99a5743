// Web profiles: storage naming, off-the-record memory ids, freezing once a
// view has used them, the HTTP cache clear and the default profile. Web
// settings: defaults, change signals and the unsupported-name list.
#include "VedaDiziBackend.h"
#include "WebEngineProfile.h"
#include "WebEngineSettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMetaProperty>
#include <QMutex>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

using namespace orv::webview;

namespace {

const char kFrozen[] = "ROvuZiv: configure profile storage before attaching a WebEngineView";

// Collects warnings while alive.
class WarningLog {
public:
    WarningLog()
    {
        {
            QMutexLocker lock(&s_mutex);
            s_lines.clear();
        }
        m_previous = qInstallMessageHandler(&WarningLog::handle);
    }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    int count(const QString& line) const { return int(lines().count(line)); }
    QStringList lines() const
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg) {
            QMutexLocker lock(&s_mutex);
            s_lines << message;
        }
    }
    static inline QMutex s_mutex;
    static inline QStringList s_lines; // under s_mutex
    QtMessageHandler m_previous = nullptr;
};

class WebHostProfile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    }
    void TearDown() override
    {
        if (previousDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previousDataHome);
        setWebRuntimeApi(nullptr);
    }

    QString expectedRoot(const QString& name) const
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
               QStringLiteral("/ROvuZiv/profiles/") +
               QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex());
    }

    QTemporaryDir data;
    QByteArray previousDataHome;
};

} // namespace

TEST_F(WebHostProfile, NamedProfileBecomesPersistentInItsHashedFolder)
{
    WebEngineProfile profile;
    QStringList order;
    QObject::connect(&profile, &WebEngineProfile::offTheRecordChanged, [&] { order << "offTheRecord"; });
    QObject::connect(&profile, &WebEngineProfile::storageNameChanged, [&] { order << "storageName"; });
    QObject::connect(&profile, &WebEngineProfile::persistentStoragePathChanged,
                     [&] { order << "persistentStoragePath"; });
    QObject::connect(&profile, &WebEngineProfile::cachePathChanged, [&] { order << "cachePath"; });

    EXPECT_TRUE(profile.offTheRecord());
    profile.setStorageName(QStringLiteral("shop"));
    EXPECT_FALSE(profile.offTheRecord());
    EXPECT_EQ(order, (QStringList{"offTheRecord", "storageName", "persistentStoragePath", "cachePath"}));

    const QString root = expectedRoot(QStringLiteral("shop"));
    ASSERT_TRUE(root.startsWith(data.path()));
    EXPECT_EQ(root.section('/', -1).size(), 64);
    EXPECT_EQ(profile.persistentStoragePath(), root);
    EXPECT_EQ(profile.cachePath(), root + "/cache");

    // Same name again changes nothing.
    order.clear();
    profile.setStorageName(QStringLiteral("shop"));
    EXPECT_TRUE(order.isEmpty());

    EXPECT_FALSE(profile.isStorageResolved());
    EXPECT_EQ(profile.cookieJarPath(), root + "/cookies.dat");
    EXPECT_EQ(profile.localStoragePath(), root + "/localstorage");
    EXPECT_TRUE(QFileInfo(root + "/localstorage").isDir());
    EXPECT_TRUE(QFileInfo(root + "/cache").isDir());
    EXPECT_FALSE(QFileInfo::exists(root + "/cookies.dat"));
}

TEST_F(WebHostProfile, ExplicitPathsWinAndCacheFolderIsMade)
{
    QTemporaryDir elsewhere;
    WebEngineProfile profile;
    profile.setStorageName(QStringLiteral("named"));
    profile.setPersistentStoragePath(elsewhere.path() + "/store");
    EXPECT_EQ(profile.cachePath(), elsewhere.path() + "/store/cache");
    profile.setCachePath(elsewhere.path() + "/c/d");
    EXPECT_EQ(profile.localStoragePath(), elsewhere.path() + "/store/localstorage");
    EXPECT_TRUE(QFileInfo(elsewhere.path() + "/store/localstorage").isDir());
    EXPECT_TRUE(QFileInfo(elsewhere.path() + "/c/d").isDir());
}

TEST_F(WebHostProfile, OffTheRecordWrittenFirstKeepsMemoryWhateverTheName)
{
    WebEngineProfile profile;
    int offChanges = 0;
    QObject::connect(&profile, &WebEngineProfile::offTheRecordChanged, [&] { ++offChanges; });
    profile.setOffTheRecord(true); // equal value: marked as written, no signal
    EXPECT_EQ(offChanges, 0);
    profile.setStorageName(QStringLiteral("kept-in-memory"));
    EXPECT_TRUE(profile.offTheRecord());
    EXPECT_EQ(offChanges, 0);

    const QString local = profile.localStoragePath();
    EXPECT_TRUE(local.startsWith("orvwebview-memory:"));
    EXPECT_EQ(QUuid::fromString(local.mid(int(strlen("orvwebview-memory:")))).isNull(), false);
    EXPECT_FALSE(local.contains('{'));
    EXPECT_EQ(profile.cookieJarPath(), local);
    // Nothing on disk.
    EXPECT_TRUE(QDir(data.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(WebHostProfile, EmptyNameReturnsToMemoryUnlessOffTheRecordWasWritten)
{
    WebEngineProfile following;
    following.setStorageName(QStringLiteral("a"));
    EXPECT_FALSE(following.offTheRecord());
    following.setStorageName(QString());
    EXPECT_TRUE(following.offTheRecord());

    WebEngineProfile pinned;
    pinned.setOffTheRecord(false);
    pinned.setStorageName(QStringLiteral("a"));
    pinned.setStorageName(QString());
    EXPECT_FALSE(pinned.offTheRecord());
}

TEST_F(WebHostProfile, StorageIsFrozenOnceResolvedButUserAgentIsNot)
{
    WebEngineProfile profile;
    profile.setStorageName(QStringLiteral("frozen"));
    const QString local = profile.localStoragePath();
    const QString cache = profile.cachePath();

    int signalsSeen = 0;
    for (auto signal : {&WebEngineProfile::storageNameChanged, &WebEngineProfile::offTheRecordChanged,
                        &WebEngineProfile::persistentStoragePathChanged, &WebEngineProfile::cachePathChanged})
        QObject::connect(&profile, signal, [&] { ++signalsSeen; });

    WarningLog log;
    profile.setCachePath(QStringLiteral("/elsewhere"));
    profile.setCachePath(QStringLiteral("/elsewhere"));
    EXPECT_EQ(log.count(kFrozen), 2); // once per write
    EXPECT_EQ(profile.cachePath(), cache);

    profile.setCachePath(QString()); // equal to the stored value: no warning
    profile.setStorageName(QStringLiteral("frozen"));
    profile.setPersistentStoragePath(QString());
    EXPECT_EQ(log.count(kFrozen), 2);

    profile.setStorageName(QStringLiteral("other"));
    profile.setPersistentStoragePath(QStringLiteral("/x"));
    profile.setOffTheRecord(false); // equal, still refused with a warning
    profile.setOffTheRecord(true);
    EXPECT_EQ(log.count(kFrozen), 6);
    EXPECT_EQ(signalsSeen, 0);
    EXPECT_EQ(profile.storageName(), QStringLiteral("frozen"));
    EXPECT_FALSE(profile.offTheRecord());
    EXPECT_EQ(profile.localStoragePath(), local);

    int agentChanges = 0;
    QObject::connect(&profile, &WebEngineProfile::httpUserAgentChanged, [&] { ++agentChanges; });
    profile.setHttpUserAgent(QStringLiteral("Orvina/1"));
    profile.setHttpUserAgent(QStringLiteral("Orvina/1"));
    EXPECT_EQ(profile.httpUserAgent(), QStringLiteral("Orvina/1"));
    EXPECT_EQ(agentChanges, 1);
    EXPECT_EQ(log.count(kFrozen), 6);
}

namespace {
qsv_clear_cache_callback g_clearDone = nullptr;
void* g_clearContext = nullptr;
int g_clearCalls = 0;
void fakeClearCache(qsv_clear_cache_callback done, void* context)
{
    ++g_clearCalls;
    g_clearDone = done;
    g_clearContext = context;
}
} // namespace

TEST_F(WebHostProfile, ClearHttpCacheCompletesAtOnceWhenUnusedAndAfterTheRuntimeOtherwise)
{
    LivicoreApi api;
    api.qsv_clear_cache = &fakeClearCache;
    setWebRuntimeApi(&api);
    g_clearCalls = 0;

    WebEngineProfile unused;
    int unusedDone = 0;
    QObject::connect(&unused, &WebEngineProfile::clearHttpCacheCompleted, [&] { ++unusedDone; });
    unused.clearHttpCache();
    EXPECT_EQ(unusedDone, 1);
    EXPECT_EQ(g_clearCalls, 0);

    WebEngineProfile used;
    used.localStoragePath();
    int usedDone = 0;
    QObject::connect(&used, &WebEngineProfile::clearHttpCacheCompleted, [&] { ++usedDone; });
    used.clearHttpCache();
    ASSERT_EQ(g_clearCalls, 1);
    EXPECT_EQ(usedDone, 0);
    g_clearDone(nullptr, g_clearContext);
    EXPECT_EQ(usedDone, 1);

    // A profile gone before the runtime answers gets nothing; the context is still freed.
    auto gone = std::make_unique<WebEngineProfile>();
    gone->localStoragePath();
    gone->clearHttpCache();
    ASSERT_EQ(g_clearCalls, 2);
    gone.reset();
    g_clearDone(nullptr, g_clearContext);
}

TEST_F(WebHostProfile, DefaultProfileIsSharedInMemoryAndRecreatedWhenDestroyed)
{
    WebEngineProfile* first = WebEngineProfile::defaultProfile();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(WebEngineProfile::defaultProfile(), first);
    EXPECT_EQ(first->parent(), QCoreApplication::instance());
    EXPECT_TRUE(first->offTheRecord());
    const QString memoryId = first->localStoragePath();
    EXPECT_TRUE(memoryId.startsWith("orvwebview-memory:"));
    EXPECT_EQ(WebEngineProfile::defaultProfile()->localStoragePath(), memoryId);

    QPointer<WebEngineProfile> guard(first);
    delete first;
    WebEngineProfile* second = WebEngineProfile::defaultProfile();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(guard.isNull());
    EXPECT_NE(second->localStoragePath(), memoryId);
}

namespace {
struct SettingDefault {
    const char* name;
    bool value;
};
const SettingDefault kSettings[] = {
    {"localStorageEnabled", true},
    {"javascriptEnabled", true},
    {"accelerated2dCanvasEnabled", true},
    {"allowGeolocationOnInsecureOrigins", false},
    {"allowRunningInsecureContent", false},
    {"allowWindowActivationFromJavaScript", false},
    {"autoLoadIconsForPage", true},
    {"autoLoadImages", true},
    {"dnsPrefetchEnabled", false},
    {"errorPageEnabled", true},
    {"focusOnNavigationEnabled", true},
    {"hyperlinkAuditingEnabled", false},
    {"javascriptCanAccessClipboard", false},
    {"javascriptCanOpenWindows", true},
    {"javascriptCanPaste", false},
    {"linksIncludedInFocusChain", true},
    {"localContentCanAccessFileUrls", true},
    {"localContentCanAccessRemoteUrls", false},
    {"pdfViewerEnabled", true},
    {"playbackRequiresUserGesture", true},
    {"pluginsEnabled", false},
    {"printElementBackgrounds", true},
    {"screenCaptureEnabled", false},
    {"showScrollBars", true},
    {"spatialNavigationEnabled", false},
    {"touchIconsEnabled", false},
    {"webGLEnabled", true},
    {"webRTCPublicInterfacesOnly", false},
};
} // namespace

TEST(WebHostSettings, PropertiesAndSignalsComeInOrderWithTheirDefaults)
{
    WebEngineSettings settings;
    const QMetaObject* meta = settings.metaObject();
    ASSERT_EQ(meta->propertyCount() - meta->propertyOffset(), 29);
    QStringList signalNames;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            signalNames << QString::fromLatin1(meta->method(i).name());
    }
    ASSERT_EQ(signalNames.size(), 30);
    EXPECT_EQ(signalNames[0], "settingChanged");
    EXPECT_EQ(signalNames[1], "defaultTextEncodingChanged");
    for (int i = 0; i < 28; ++i) {
        const QMetaProperty property = meta->property(meta->propertyOffset() + i);
        SCOPED_TRACE(kSettings[i].name);
        EXPECT_STREQ(property.name(), kSettings[i].name);
        EXPECT_EQ(property.read(&settings).toBool(), kSettings[i].value);
        EXPECT_EQ(signalNames[2 + i], QString::fromLatin1(kSettings[i].name) + "Changed");
    }
    const QMetaProperty encoding = meta->property(meta->propertyOffset() + 28);
    EXPECT_STREQ(encoding.name(), "defaultTextEncoding");
    EXPECT_EQ(settings.defaultTextEncoding(), "UTF-8");
}

TEST(WebHostSettings, EveryWriteThatChangesEmitsItsSignalThenSettingChanged)
{
    WebEngineSettings settings;
    QStringList seen;
    QObject::connect(&settings, &WebEngineSettings::settingChanged, [&](const QString& name) { seen << name; });
    QObject::connect(&settings, &WebEngineSettings::javascriptEnabledChanged,
                     [&] { seen << "own:javascriptEnabled"; });

    for (const SettingDefault& setting : kSettings) {
        SCOPED_TRACE(setting.name);
        seen.clear();
        ASSERT_TRUE(settings.setProperty(setting.name, setting.value)); // equal: nothing
        EXPECT_TRUE(seen.isEmpty());
        settings.setProperty(setting.name, !setting.value);
        EXPECT_EQ(settings.property(setting.name).toBool(), !setting.value);
        EXPECT_EQ(seen.value(seen.size() - 1), QString::fromLatin1(setting.name));
        settings.setProperty(setting.name, setting.value);
    }
    seen.clear();
    settings.setJavascriptEnabled(false);
    EXPECT_EQ(seen, (QStringList{"own:javascriptEnabled", "javascriptEnabled"}));

    seen.clear();
    settings.setDefaultTextEncoding(QStringLiteral("GBK"));
    settings.setDefaultTextEncoding(QStringLiteral("GBK"));
    EXPECT_EQ(seen, QStringList{"defaultTextEncoding"});
}

TEST(WebHostSettings, UnsupportedListNamesFourteenInOrder)
{
    const QStringList expected{"webGLEnabled", "accelerated2dCanvasEnabled", "playbackRequiresUserGesture",
                               "screenCaptureEnabled", "webRTCPublicInterfacesOnly", "pluginsEnabled",
                               "pdfViewerEnabled", "allowGeolocationOnInsecureOrigins",
                               "allowWindowActivationFromJavaScript", "autoLoadIconsForPage", "touchIconsEnabled",
                               "errorPageEnabled", "devToolsView", "showInspector"};
    EXPECT_EQ(WebEngineSettings::unsupportedFeatureList(), expected);
    EXPECT_TRUE(WebEngineSettings::isUnsupportedFeature("webGLEnabled"));
    EXPECT_FALSE(WebEngineSettings::isUnsupportedFeature("linksIncludedInFocusChain"));
    EXPECT_FALSE(WebEngineSettings::isUnsupportedFeature("javascriptEnabled"));
}

TEST(WebHostRegistration, ProfileIsCreatableInTheModuleAndSettingsAreNot)
{
    registerWebViewTypes(nullptr);
    QQmlEngine engine;
    QQmlComponent profileComponent(&engine);
    profileComponent.setData("import ROvuZiv 1.0\nWebEngineProfile { storageName: \"qml\" }", QUrl("qrc:/p.qml"));
    std::unique_ptr<QObject> object(profileComponent.create());
    ASSERT_NE(object, nullptr) << profileComponent.errorString().toStdString();
    auto* profile = qobject_cast<WebEngineProfile*>(object.get());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->storageName(), "qml");
    EXPECT_FALSE(profile->offTheRecord());

    QQmlComponent settingsComponent(&engine);
    settingsComponent.setData("import ROvuZiv 1.0\nWebEngineSettings {}", QUrl("qrc:/s.qml"));
    EXPECT_TRUE(settingsComponent.isError());
}
