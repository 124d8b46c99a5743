// The web view backend and its input forwarding against a recording runtime
// table: creation, the queue until the view is prepared, notifications
// brought to the GUI thread, web actions, settings, geometry and every kind
// of forwarded input with its numbers.
#include "webview_test_support.h"

#include "PageScripts.h"
#include "VedaDiziBackend.h"
#include "VedaDiziBackend_p.h"
#include "WebEngineProfile.h"
#include "WebEngineSettings.h"
#include "WebInputForwarder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QWheelEvent>

#include <memory>
#include <mutex>
#include <thread>

using namespace orv::webview;
using namespace orv::webview::test;

namespace {

// Every runtime call with its arguments, one string each.
struct BackendRecorder {
    std::mutex mutex;
    QStringList calls;
    qsv_prepared_callback prepared = nullptr;
    mbPaintBitUpdatedCallback paint = nullptr;
    mbTitleChangedCallback title = nullptr;
    mbURLChangedCallback url = nullptr;
    mbLoadingFinishCallback finish = nullptr;
    mbConsoleCallback console = nullptr;
    qsv_load_started_callback started = nullptr;
    qsv_progress_callback progress = nullptr;
    qsv_close_requested_callback close = nullptr;
    qsv_navigation_callback navigation = nullptr;
    mbRunJsCallback runJs = nullptr;
    void* runJsParam = nullptr;
    int nextView = 1;

    void add(const QString& call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls << call;
    }
    QStringList take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(calls, {});
    }
};
BackendRecorder* g_backendRec = nullptr;

QString b(bool value)
{
    return value ? "1" : "0";
}

LivicoreApi backendRecordingApi()
{
    LivicoreApi api;
    api.mbCreateWebView = [] {
        g_backendRec->add("mbCreateWebView");
        return reinterpret_cast<mbWebView>(intptr_t(g_backendRec->nextView++ * 16));
    };
    api.mbDestroyWebView = [](mbWebView) { g_backendRec->add("mbDestroyWebView"); };
    api.mbSetHandle = [](mbWebView, void*) { g_backendRec->add("mbSetHandle"); };
    api.mbSetTransparent = [](mbWebView, bool on) { g_backendRec->add("mbSetTransparent " + b(on)); };
    api.mbOnPaintBitUpdated = [](mbWebView, mbPaintBitUpdatedCallback cb, void* p) {
        g_backendRec->paint = cb;
        g_backendRec->add(QString("mbOnPaintBitUpdated %1").arg(p == nullptr));
    };
    api.mbOnTitleChanged = [](mbWebView, mbTitleChangedCallback cb, void*) {
        g_backendRec->title = cb;
        g_backendRec->add("mbOnTitleChanged");
    };
    api.mbOnURLChanged = [](mbWebView, mbURLChangedCallback cb, void*) {
        g_backendRec->url = cb;
        g_backendRec->add("mbOnURLChanged");
    };
    api.mbOnLoadingFinish = [](mbWebView, mbLoadingFinishCallback cb, void*) {
        g_backendRec->finish = cb;
        g_backendRec->add("mbOnLoadingFinish");
    };
    api.mbOnConsole = [](mbWebView, mbConsoleCallback cb, void*) {
        g_backendRec->console = cb;
        g_backendRec->add("mbOnConsole");
    };
    api.mbOnLoadUrlBegin = [](mbWebView, mbLoadUrlBeginCallback, void*) { g_backendRec->add("mbOnLoadUrlBegin"); };
    api.mbOnDidCreateScriptContext = [](mbWebView, mbDidCreateScriptContextCallback, void*) {
        g_backendRec->add("mbOnDidCreateScriptContext");
    };
    api.mbOnJsQuery = [](mbWebView, mbJsQueryCallback, void*) { g_backendRec->add("mbOnJsQuery"); };
    api.qsv_set_callbacks = [](mbWebView, qsv_navigation_callback n, qsv_load_started_callback s,
                               qsv_progress_callback p, qsv_close_requested_callback c) {
        g_backendRec->navigation = n;
        g_backendRec->started = s;
        g_backendRec->progress = p;
        g_backendRec->close = c;
        g_backendRec->add(
            QString("qsv_set_callbacks %1").arg(n && s && p && c ? "set" : (!n && !s && !p && !c ? "null" : "mixed")));
    };
    api.qsv_set_user_agent = [](mbWebView, const char* ua) {
        g_backendRec->add(QString("qsv_set_user_agent '%1'").arg(ua));
    };
    api.qsv_prepare_view = [](mbWebView, const char* local, const char* cookies, qsv_prepared_callback cb, void*) {
        g_backendRec->prepared = cb;
        g_backendRec->add(QString("qsv_prepare_view %1 %2").arg(local, cookies));
    };
    api.qsv_set_settings = [](mbWebView, const qsv_settings* s) {
        g_backendRec->add(QString("qsv_set_settings %1 %2").arg(s->flags).arg(s->encoding));
    };
    api.qsv_set_background = [](mbWebView, uint32_t argb) {
        g_backendRec->add(QString("qsv_set_background %1").arg(argb, 8, 16, QChar('0')));
    };
    api.mbResize = [](mbWebView, int w, int h) { g_backendRec->add(QString("mbResize %1 %2").arg(w).arg(h)); };
    api.mbSetZoomFactor = [](mbWebView, float z) { g_backendRec->add(QString("mbSetZoomFactor %1").arg(double(z))); };
    api.mbLoadURL = [](mbWebView, const char* url) { g_backendRec->add(QString("mbLoadURL %1").arg(url)); };
    api.mbLoadHtmlWithBaseUrl = [](mbWebView, const char* html, const char* base) {
        g_backendRec->add(QString("mbLoadHtmlWithBaseUrl %1 %2").arg(QString::fromUtf8(html), base));
    };
    api.mbRunJs = [](mbWebView, mbWebFrameHandle frame, const char* script, bool, mbRunJsCallback cb, void* p,
                     void*) {
        g_backendRec->runJs = cb;
        g_backendRec->runJsParam = p;
        g_backendRec->add(QString("mbRunJs %1 %2").arg(frame == LIVICORE_MAIN_FRAME).arg(script));
    };
    api.mbJsToString = [](mbJsExecState, mbJsValue value) -> const char* {
        return value == 7 ? R"({"ok":true,"value":"seven"})" : "other";
    };
    api.mbGoBack = [](mbWebView) { g_backendRec->add("mbGoBack"); };
    api.mbGoForward = [](mbWebView) { g_backendRec->add("mbGoForward"); };
    api.mbStopLoading = [](mbWebView) { g_backendRec->add("mbStopLoading"); };
    api.qsv_reload = [](mbWebView, int bypass) { g_backendRec->add(QString("qsv_reload %1").arg(bypass)); };
    api.qsv_edit = [](mbWebView, const char* command) { g_backendRec->add(QString("qsv_edit %1").arg(command)); };
    api.mbSetFocus = [](mbWebView) { g_backendRec->add("mbSetFocus"); };
    api.mbKillFocus = [](mbWebView) { g_backendRec->add("mbKillFocus"); };
    api.mbFireMouseEvent = [](mbWebView, unsigned m, int x, int y, unsigned f) {
        g_backendRec->add(QString("mouse %1 %2 %3 %4").arg(m).arg(x).arg(y).arg(f));
        return true;
    };
    api.mbFireMouseWheelEvent = [](mbWebView, int x, int y, int delta, unsigned f) {
        g_backendRec->add(QString("wheel %1 %2 %3 %4").arg(x).arg(y).arg(delta).arg(f));
        return true;
    };
    api.mbFireKeyDownEvent = [](mbWebView, unsigned vk, unsigned f, bool sys) {
        g_backendRec->add(QString("down %1 %2 %3").arg(vk).arg(f, 0, 16).arg(b(sys)));
        return true;
    };
    api.mbFireKeyUpEvent = [](mbWebView, unsigned vk, unsigned f, bool sys) {
        g_backendRec->add(QString("up %1 %2 %3").arg(vk).arg(f).arg(b(sys)));
        return true;
    };
    api.mbFireKeyPressEvent = [](mbWebView, unsigned c, unsigned f, bool sys) {
        g_backendRec->add(QString("char %1 %2 %3").arg(c).arg(f).arg(b(sys)));
        return true;
    };
    return api;
}

// Stands in for the web view item and records what the backend tells it.
class FakeItem : public QObject, public WebEngineViewSeam {
public:
    QObject* itemObject() override { return this; }
    WebEngineSettings* settings() const override { return settingsObject.get(); }
    WebEngineProfile* profile() const override { return profileObject; }
    double zoomFactor() const override { return zoom; }
    QColor backgroundColor() const override { return background; }
    bool isLoading() const override { return loading; }
    QSizeF itemSize() const override { return size; }
    double windowDevicePixelRatio() const override { return ratio; }
    QWindow* itemWindow() const override { return nullptr; }
    void forceActiveFocus() override { note("focus"); }
    void setLoadStatus(int status, const QString& error, int code) override
    {
        note(QString("status %1 '%2' %3").arg(status).arg(error).arg(code));
    }
    void setLoadProgress(int progress) override { note(QString("progress %1").arg(progress)); }
    void setPageTitle(const QString& title) override { note("title " + title); }
    void setPageUrl(const QUrl& url) override { note("url " + url.toString()); }
    void setPageImage(const QImage& image) override
    {
        lastImage = image;
        note(QString("image %1x%2").arg(image.width()).arg(image.height()));
    }
    void updateActions() override { note("updateActions"); }
    void reportUnsupported(const QString& name) override { note("unsupported " + name); }
    void saveHtml(const QUrl& url) override { note("saveHtml " + url.toString()); }
    void emitJavaScriptConsoleMessage(int level, const QString& message, int line, const QString& source) override
    {
        note(QString("console %1 %2 %3 %4").arg(level).arg(message).arg(line).arg(source));
    }
    void emitWindowCloseRequested() override { note("closeRequested"); }

    void note(const QString& event)
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++offGuiThread;
        events << event;
    }

    std::unique_ptr<WebEngineSettings> settingsObject = std::make_unique<WebEngineSettings>();
    WebEngineProfile* profileObject = nullptr;
    double zoom = 1.0;
    QColor background = QColor(0x12, 0x34, 0x56);
    bool loading = false;
    QSizeF size = QSizeF(200, 100);
    double ratio = 1.0;
    QStringList events;
    int offGuiThread = 0;
    QImage lastImage;
};

constexpr uint64_t kDefaultFlags = 1 | 2 | 4 | 32 | 128 | 256 | 4096;

class WebHostBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_backendRec = &recorder;
        api = backendRecordingApi();
        setWebRuntimeApi(&api);
        profile.setOffTheRecord(true);
        item.profileObject = &profile;
    }
    void TearDown() override
    {
        backend.reset();
        QCoreApplication::processEvents();
        setWebRuntimeApi(nullptr);
        g_backendRec = nullptr;
    }

    // A backend whose view the runtime has prepared; calls so far forgotten.
    VedaDiziBackend& readyBackend()
    {
        backend = std::make_unique<VedaDiziBackend>(&item);
        recorder.prepared(backend->runtimeView());
        recorder.take();
        return *backend;
    }

    bool waitForEvents(int count)
    {
        return QTest::qWaitFor([&] { return item.events.size() >= count; }, kRecordingDeadlineMs);
    }

    BackendRecorder recorder;
    LivicoreApi api;
    WebEngineProfile profile;
    FakeItem item;
    std::unique_ptr<VedaDiziBackend> backend;
};

} // namespace

TEST_F(WebHostBackend, CreationRegistersEverythingThenPreparesWithTheProfileStorage)
{
    profile.setHttpUserAgent("Orvina/2");
    backend = std::make_unique<VedaDiziBackend>(&item);
    EXPECT_EQ(backend->parent(), &item);
    const QString memory = profile.localStoragePath();
    EXPECT_TRUE(memory.startsWith("orvwebview-memory:"));
    EXPECT_EQ(recorder.take(),
              (QStringList{"mbCreateWebView", "mbSetHandle", "mbSetTransparent 1", "mbOnPaintBitUpdated 1",
                           "mbOnTitleChanged", "mbOnURLChanged", "mbOnLoadingFinish", "mbOnConsole",
                           "mbOnLoadUrlBegin", "mbOnDidCreateScriptContext", "mbOnJsQuery", "qsv_set_callbacks set",
                           "qsv_set_user_agent 'Orvina/2'", "qsv_prepare_view " + memory + " " + memory}));
    EXPECT_FALSE(backend->isReady());

    // Later user-agent changes follow for as long as the backend lives.
    profile.setHttpUserAgent("Orvina/3");
    EXPECT_EQ(recorder.take(), QStringList{"qsv_set_user_agent 'Orvina/3'"});
    backend.reset();
    recorder.take();
    profile.setHttpUserAgent("Orvina/4");
    EXPECT_TRUE(recorder.take().isEmpty());
}

TEST_F(WebHostBackend, WithoutAProfileTheDefaultProfileIsUsed)
{
    item.profileObject = nullptr;
    backend = std::make_unique<VedaDiziBackend>(&item);
    const QString memory = WebEngineProfile::defaultProfile()->localStoragePath();
    EXPECT_TRUE(recorder.take().contains("qsv_prepare_view " + memory + " " + memory));
}

TEST_F(WebHostBackend, QueuedOperationsRunInOrderAfterSettingsGeometryAndBackground)
{
    backend = std::make_unique<VedaDiziBackend>(&item);
    recorder.take();
    backend->load(QUrl("http://127.0.0.1/a b?q=ü"));
    backend->navigate(1);
    backend->loadHtml(QString::fromUtf8("<p>é</p>"), QUrl("qrc:/base/"));
    // Dropped before ready, never replayed.
    backend->applySettings();
    backend->updateGeometry();
    backend->setZoomFactor(3);
    backend->setBackgroundColor(Qt::red);
    backend->setFocused(true);
    EXPECT_TRUE(recorder.take().isEmpty());
    EXPECT_FALSE(backend->isActionEnabled(5));

    recorder.prepared(backend->runtimeView());
    EXPECT_TRUE(backend->isReady());
    EXPECT_EQ(recorder.take(),
              (QStringList{QString("qsv_set_settings %1 UTF-8").arg(kDefaultFlags), "mbResize 200 100",
                           "mbSetZoomFactor 1", "qsv_set_background ff123456",
                           "mbLoadURL http://127.0.0.1/a%20b?q=%C3%BC", "mbGoForward",
                           QString::fromUtf8("mbLoadHtmlWithBaseUrl <p>é</p> qrc:/base/")}));

    // Once ready an operation runs at once.
    backend->load(QUrl("http://x/"));
    EXPECT_EQ(recorder.take(), QStringList{"mbLoadURL http://x/"});
}

TEST_F(WebHostBackend, AnOperationThatDestroysTheBackendDropsTheRest)
{
    backend = std::make_unique<VedaDiziBackend>(&item);
    const mbWebView view = backend->runtimeView();
    backend->runWhenReady([this] { backend.reset(); });
    backend->load(QUrl("http://never/"));
    recorder.take();
    recorder.prepared(view);
    const QStringList calls = recorder.take();
    EXPECT_FALSE(calls.contains("mbLoadURL http://never/"));
    EXPECT_TRUE(calls.contains("mbDestroyWebView"));
}

TEST_F(WebHostBackend, DestroyedBeforeReadyTheRuntimeViewLivesUntilPrepared)
{
    backend = std::make_unique<VedaDiziBackend>(&item);
    const mbWebView view = backend->runtimeView();
    backend->load(QUrl("http://never/"));
    backend.reset();
    EXPECT_EQ(recorder.take().mid(14), QStringList{"qsv_set_callbacks null"});
    recorder.prepared(view);
    EXPECT_EQ(recorder.take(), (QStringList{"qsv_set_callbacks null", "mbDestroyWebView"}));
}

TEST_F(WebHostBackend, DestroyedWhenReadyDetachesAndDestroysTheView)
{
    readyBackend();
    backend.reset();
    EXPECT_EQ(recorder.take(), (QStringList{"qsv_set_callbacks null", "mbDestroyWebView"}));
}

TEST_F(WebHostBackend, NotificationsFromAnotherThreadLandOnTheGuiThread)
{
    item.ratio = 2.0;
    VedaDiziBackend& b = readyBackend();
    const mbWebView view = b.runtimeView();
    const uint32_t pixels[2 * 3] = {0xff0000ff, 0xff00ff00, 0xffff0000, 0x80000080, 0, 0xffffffff};
    std::thread runtimeThread([&] {
        recorder.title(view, nullptr, "Tïtle");
        recorder.url(view, nullptr, "http://h/p", true, false);
        recorder.started(view);
        recorder.progress(view, 120);
        recorder.progress(view, -5);
        recorder.progress(view, 42);
        recorder.paint(view, nullptr, nullptr, nullptr, 2, 3);  // no buffer
        recorder.paint(view, nullptr, pixels, nullptr, 0, 3);   // no width
        recorder.paint(view, nullptr, pixels, nullptr, 2, -1);  // no height
        recorder.paint(view, nullptr, pixels, nullptr, 2, 3);
        recorder.console(view, nullptr, 3, "bad", "http://h/s.js", 12, "");
        recorder.console(view, nullptr, 2, "careful", "s", 1, "");
        recorder.console(view, nullptr, 1, "fine", "s", 2, "");
        recorder.console(view, nullptr, 7, "odd", "s", 3, "");
        recorder.close(view);
    });
    runtimeThread.join();
    EXPECT_TRUE(item.events.isEmpty()) << "posted, not called on the runtime thread";
    ASSERT_TRUE(waitForEvents(13));
    EXPECT_EQ(item.offGuiThread, 0);
    EXPECT_EQ(item.events,
              (QStringList{QString::fromUtf8("title Tïtle"), "url http://h/p", "updateActions", "status 0 '' 0",
                           "progress 100", "progress 0", "progress 42", "image 2x3", "console 2 bad 12 http://h/s.js",
                           "console 1 careful 1 s", "console 0 fine 2 s", "console 0 odd 3 s", "closeRequested"}));
    EXPECT_TRUE(b.canGoBack());
    EXPECT_FALSE(b.canGoForward());
    EXPECT_EQ(item.lastImage.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(item.lastImage.devicePixelRatio(), 2.0);
    EXPECT_EQ(item.lastImage.pixel(0, 0), 0xff0000ffu);
    EXPECT_EQ(item.lastImage.pixel(0, 1), 0xffff0000u);
    EXPECT_EQ(item.lastImage.pixel(1, 2), 0xffffffffu);
}

TEST_F(WebHostBackend, LoadFinishedResultsMapToStatusesAndCodes)
{
    struct Case {
        int result;
        const char* reason;
        QString expected;
    };
    const Case cases[] = {
        {0, "", "status 2 '' 0"},
        {1, "404", "status 3 '404' 404"},
        {1, "net::ERR_CONNECTION_REFUSED", "status 3 'net::ERR_CONNECTION_REFUSED' -1"},
        {2, "stopped", "status 1 'stopped' 0"},
        {9, "strange", "status 3 'strange' 0"},
    };
    VedaDiziBackend& b = readyBackend();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        item.events.clear();
        recorder.finish(b.runtimeView(), nullptr, LIVICORE_MAIN_FRAME, "http://h/", c.result, c.reason);
        ASSERT_TRUE(waitForEvents(1));
        QCoreApplication::processEvents();
        EXPECT_EQ(item.events.value(0), c.expected);
        // Focus follows a successful load while the setting is on.
        EXPECT_EQ(item.events.contains("focus"), c.result == 0);
    }
    item.settingsObject->setFocusOnNavigationEnabled(false);
    item.events.clear();
    recorder.finish(b.runtimeView(), nullptr, LIVICORE_MAIN_FRAME, "http://h/", 0, "");
    ASSERT_TRUE(waitForEvents(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(item.events, QStringList{"status 2 '' 0"});
}

TEST_F(WebHostBackend, NotificationAfterTheBackendIsGoneTouchesNothing)
{
    auto owner = std::make_unique<FakeItem>();
    owner->profileObject = &profile;
    auto* b = new VedaDiziBackend(owner.get());
    recorder.prepared(b->runtimeView());
    const mbWebView view = b->runtimeView();
    const uint32_t pixel = 0xffffffff;
    recorder.title(view, nullptr, "late");
    recorder.paint(view, nullptr, &pixel, nullptr, 1, 1);
    recorder.progress(view, 50);
    owner.reset(); // deletes the backend, its child
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Other views' notifications are unaffected by the stale handle.
    VedaDiziBackend& live = readyBackend();
    recorder.title(view, nullptr, "stale");
    recorder.title(live.runtimeView(), nullptr, "live");
    ASSERT_TRUE(waitForEvents(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(item.events, QStringList{"title live"});
}

TEST_F(WebHostBackend, WebActionsBecomeRuntimeCalls)
{
    struct Case {
        int action;
        QStringList calls;
        QStringList itemEvents;
    };
    const QStringList formatting{"ToggleBold", "ToggleItalic", "ToggleUnderline", "Strikethrough", "JustifyLeft",
                                 "JustifyCenter", "JustifyRight", "JustifyFull", "Indent", "Outdent",
                                 "InsertOrderedList", "InsertUnorderedList", "MakeTextWritingDirectionLeftToRight",
                                 "MakeTextWritingDirectionRightToLeft"};
    QList<Case> cases{
        {0, {"mbGoBack"}, {}},
        {1, {"mbGoForward"}, {}},
        {2, {"mbStopLoading"}, {"status 1 '' 0"}},
        {3, {"qsv_reload 0"}, {}},
        {10, {"qsv_reload 1"}, {}},
        {4, {"qsv_edit Cut"}, {}},
        {5, {"qsv_edit Copy"}, {}},
        {6, {"qsv_edit Paste"}, {}},
        {7, {"qsv_edit Undo"}, {}},
        {8, {"qsv_edit Redo"}, {}},
        {9, {"qsv_edit SelectAll"}, {}},
        {11, {"qsv_edit PasteAndMatchStyle"}, {}},
        {29, {"qsv_edit Unselect"}, {}},
        {26, {}, {"unsupported showInspector"}},
        {28, {}, {"closeRequested"}},
        {12, {}, {"unsupported WebAction:12"}},
        {27, {}, {"unsupported WebAction:27"}},
        {47, {}, {"unsupported WebAction:47"}},
        {-1, {}, {"unsupported WebAction:-1"}},
    };
    for (int i = 0; i < formatting.size(); ++i)
        cases.append({33 + i, {"qsv_edit " + formatting[i]}, {}});

    VedaDiziBackend& b = readyBackend();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        item.events.clear();
        b.navigate(c.action);
        EXPECT_EQ(recorder.take(), c.calls);
        EXPECT_EQ(item.events, c.itemEvents);
    }
}

TEST_F(WebHostBackend, SavePageAsksForAFileAndSavesOnlyOnConfirmation)
{
    VedaDiziBackend& b = readyBackend();
    QString answer;
    int asked = 0;
    VedaDiziBackend::setSaveDialog([&](QWindow*) {
        ++asked;
        return answer;
    });
    b.navigate(30);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(item.events.isEmpty());
    answer = "/tmp/out/page.html";
    b.navigate(30);
    EXPECT_EQ(item.events, QStringList{"saveHtml file:///tmp/out/page.html"});
    VedaDiziBackend::setSaveDialog({});
}

TEST_F(WebHostBackend, ActionsAreEnabledByTheirRuleOnlyWhenReady)
{
    backend = std::make_unique<VedaDiziBackend>(&item);
    for (int action = -1; action <= 50; ++action)
        EXPECT_FALSE(backend->isActionEnabled(action)) << action;
    recorder.prepared(backend->runtimeView());

    EXPECT_FALSE(backend->isActionEnabled(0));
    EXPECT_FALSE(backend->isActionEnabled(1));
    EXPECT_FALSE(backend->isActionEnabled(2));
    recorder.url(backend->runtimeView(), nullptr, "http://h/", false, true);
    ASSERT_TRUE(waitForEvents(2));
    item.loading = true;
    EXPECT_FALSE(backend->isActionEnabled(0));
    EXPECT_TRUE(backend->isActionEnabled(1));
    EXPECT_TRUE(backend->isActionEnabled(2));
    for (int action = 3; action <= 50; ++action) {
        const bool on = (action <= 11) || (action >= 28 && action <= 30) || (action >= 33 && action <= 46);
        EXPECT_EQ(backend->isActionEnabled(action), on) << action;
    }
}

TEST_F(WebHostBackend, SettingsReachTheRuntimeAsOneFlagWord)
{
    struct Bit {
        const char* name;
        uint64_t bit;
    };
    const Bit bits[] = {{"javascriptEnabled", 1},
                        {"localStorageEnabled", 2},
                        {"autoLoadImages", 4},
                        {"javascriptCanAccessClipboard", 8},
                        {"javascriptCanPaste", 16},
                        {"localContentCanAccessFileUrls", 32},
                        {"localContentCanAccessRemoteUrls", 64},
                        {"showScrollBars", 128},
                        {"javascriptCanOpenWindows", 256},
                        {"allowRunningInsecureContent", 512},
                        {"dnsPrefetchEnabled", 1024},
                        {"hyperlinkAuditingEnabled", 2048},
                        {"printElementBackgrounds", 4096},
                        {"spatialNavigationEnabled", 8192}};
    VedaDiziBackend& b = readyBackend();
    WebEngineSettings& settings = *item.settingsObject;
    for (const Bit& bit : bits) {
        SCOPED_TRACE(bit.name);
        const bool was = settings.property(bit.name).toBool();
        settings.setProperty(bit.name, !was);
        b.applySettings();
        EXPECT_EQ(recorder.take(), QStringList{QString("qsv_set_settings %1 UTF-8").arg(kDefaultFlags ^ bit.bit)});
        settings.setProperty(bit.name, was);
    }
    // Settings outside the word leave it alone.
    settings.setWebGLEnabled(false);
    settings.setLinksIncludedInFocusChain(false);
    settings.setFocusOnNavigationEnabled(false);
    settings.setDefaultTextEncoding("GB18030");
    b.applySettings();
    EXPECT_EQ(recorder.take(), QStringList{QString("qsv_set_settings %1 GB18030").arg(kDefaultFlags)});
}

TEST_F(WebHostBackend, GeometryAndZoomAreSentInDevicePixelsOnlyWhenTheyChange)
{
    item.size = QSizeF(100.4, 50.5);
    item.zoom = 2.0;
    item.ratio = 1.5;
    backend = std::make_unique<VedaDiziBackend>(&item);
    recorder.take();
    recorder.prepared(backend->runtimeView());
    QStringList calls = recorder.take();
    EXPECT_TRUE(calls.contains("mbResize 151 76"));
    EXPECT_TRUE(calls.contains("mbSetZoomFactor 3"));
    EXPECT_EQ(backend->devicePixelRatio(), 1.5);

    backend->updateGeometry();
    backend->setZoomFactor(2.0);
    EXPECT_TRUE(recorder.take().isEmpty());

    item.ratio = 1.0; // the window moved to another screen
    backend->updateGeometry();
    EXPECT_EQ(recorder.take(), (QStringList{"mbResize 100 51", "mbSetZoomFactor 2"}));

    item.ratio = 0; // no window
    item.size = QSizeF(0, 0);
    backend->updateGeometry();
    EXPECT_EQ(recorder.take(), QStringList{"mbResize 1 1"});
    backend->setZoomFactor(1.25);
    EXPECT_EQ(recorder.take(), QStringList{"mbSetZoomFactor 1.25"});
    backend->setBackgroundColor(QColor(1, 2, 3, 4));
    EXPECT_EQ(recorder.take(), QStringList{"qsv_set_background 04010203"});
}

TEST_F(WebHostBackend, EvaluationsWaitForReadyAndAnswerOnTheGuiThread)
{
    backend = std::make_unique<VedaDiziBackend>(&item);
    QStringList results;
    backend->evaluate("1+1", [&](const QVariant& v) {
        results << (QThread::currentThread() == QCoreApplication::instance()->thread() ? "gui:" : "other:") +
                       v.toString();
    });
    recorder.take();
    recorder.prepared(backend->runtimeView());
    EXPECT_TRUE(recorder.take().contains("mbRunJs 1 " + pagescripts::wrapEvaluation("1+1")));
    const mbWebView view = backend->runtimeView();
    std::thread([&] { recorder.runJs(view, recorder.runJsParam, reinterpret_cast<mbJsExecState>(1), 7); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.isEmpty(); }, kRecordingDeadlineMs));
    EXPECT_EQ(results, QStringList{"gui:seven"});
}

// Input forwarding.

TEST(WebHostInputTables, VirtualKeysOfQtKeys)
{
    const QList<QPair<int, unsigned>> table{
        {Qt::Key_A, 65},         {Qt::Key_Z, 90},       {Qt::Key_Escape, 27}, {Qt::Key_Tab, 9},
        {Qt::Key_Backspace, 8},  {Qt::Key_Return, 13},  {Qt::Key_Enter, 13},  {Qt::Key_Delete, 46},
        {Qt::Key_Left, 37},      {Qt::Key_Up, 38},      {Qt::Key_Right, 39},  {Qt::Key_Down, 40},
        {Qt::Key_Shift, 16},     {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},    {Qt::Key_Home, 36},
        {Qt::Key_End, 35},       {Qt::Key_PageUp, 33},  {Qt::Key_PageDown, 34}, {Qt::Key_F1, 0x70},
        {Qt::Key_F12, 0x7B},     {Qt::Key_5, 0x35},     {Qt::Key_Space, 32},
        {Qt::Key_CapsLock, 20},  {Qt::Key_Meta, 91},    {Qt::Key_Backtab, 9},
        // Punctuation must not land on the codes of navigation keys.
        {Qt::Key_Percent, 0x35}, {Qt::Key_Period, 0xBE}, {Qt::Key_ParenLeft, 0x39}, {Qt::Key_Dollar, 0x34},
        {Qt::Key_Minus, 0xBD},   {Qt::Key_Apostrophe, 0xDE}, {Qt::Key_Slash, 0xBF}, {0x4E2D, 0}};
    for (const auto& [key, vk] : table)
        EXPECT_EQ(input::virtualKeyForQtKey(key), vk) << std::hex << key;
}

TEST(WebHostInputTables, DevicePixelsRoundHalfAwayFromZero)
{
    EXPECT_EQ(input::toDevicePixels(QPointF(10, 10), 1.5), QPoint(15, 15));
    EXPECT_EQ(input::toDevicePixels(QPointF(1, 1), 1.5), QPoint(2, 2));
    EXPECT_EQ(input::toDevicePixels(QPointF(-1, -3), 1.5), QPoint(-2, -5));
    EXPECT_EQ(input::toDevicePixels(QPointF(2.49, 0.5), 1.0), QPoint(2, 1));
}

namespace {
QStringList forwardAll(VedaDiziBackend& b, BackendRecorder& recorder, const QList<std::shared_ptr<QEvent>>& events)
{
    recorder.take();
    for (const auto& event : events) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: b.sendKeyEvent(static_cast<QKeyEvent*>(event.get())); break;
        case QEvent::HoverMove:
        case QEvent::HoverLeave:
        case QEvent::HoverEnter: b.sendHoverEvent(static_cast<QHoverEvent*>(event.get())); break;
        case QEvent::Wheel: b.sendWheelEvent(static_cast<QWheelEvent*>(event.get())); break;
        default: b.sendMouseEvent(static_cast<QMouseEvent*>(event.get())); break;
        }
    }
    return recorder.take();
}

std::shared_ptr<QEvent> key(QEvent::Type type, int k, Qt::KeyboardModifiers mods, const QString& text,
                            bool repeat = false)
{
    return std::make_shared<QKeyEvent>(type, k, mods, text, repeat);
}

std::shared_ptr<QEvent> mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
                              Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    return std::make_shared<QMouseEvent>(type, at, at, button, held, mods);
}
} // namespace

TEST_F(WebHostBackend, EveryInputKindProducesItsRuntimeCall)
{
    item.ratio = 1.5;
    VedaDiziBackend& b = readyBackend();
    using E = QEvent;
    struct Case {
        const char* what;
        QList<std::shared_ptr<QEvent>> events;
        QStringList calls;
    };
    const QList<Case> cases{
        {"letter a",
         {key(E::KeyPress, Qt::Key_A, Qt::NoModifier, "a"), key(E::KeyRelease, Qt::Key_A, Qt::NoModifier, "a")},
         {"down 65 0 0", "char 97 0 0", "up 65 0 0"}},
        {"ctrl+c", {key(E::KeyPress, Qt::Key_C, Qt::ControlModifier, "\x03"),
                    key(E::KeyRelease, Qt::Key_C, Qt::ControlModifier, "\x03")},
         {"down 67 0 0", "up 67 0 0"}},
        {"alt+x", {key(E::KeyPress, Qt::Key_X, Qt::AltModifier, "x"), key(E::KeyRelease, Qt::Key_X, Qt::AltModifier, "x")},
         {"down 88 0 1", "up 88 0 1"}},
        {"held key", {key(E::KeyPress, Qt::Key_B, Qt::NoModifier, "b"), key(E::KeyPress, Qt::Key_B, Qt::NoModifier, "b", true),
                      key(E::KeyPress, Qt::Key_B, Qt::NoModifier, "b", true)},
         {"down 66 0 0", "char 98 0 0", "down 66 4000 0", "char 98 0 0", "down 66 4000 0", "char 98 0 0"}},
        {"shift B", {key(E::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, ""), key(E::KeyPress, Qt::Key_B, Qt::ShiftModifier, "B")},
         {"down 16 0 0", "down 66 0 0", "char 66 0 0"}},
        {"return", {key(E::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r")}, {"down 13 0 0", "char 13 0 0"}},
        {"surrogate pair", {key(E::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xF0\x9F\x98\x80"))},
         {"down 255 0 0", "char 55357 0 0", "char 56832 0 0"}},
        {"left click at 10,10",
         {mouse(E::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton),
          mouse(E::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton),
          mouse(E::MouseButtonDblClick, {10, 10}, Qt::LeftButton, Qt::LeftButton)},
         {"mouse 513 15 15 1", "mouse 514 15 15 0", "mouse 515 15 15 1"}},
        {"right and middle at 1,1",
         {mouse(E::MouseButtonPress, {1, 1}, Qt::RightButton, Qt::RightButton),
          mouse(E::MouseButtonRelease, {1, 1}, Qt::RightButton, Qt::NoButton),
          mouse(E::MouseButtonDblClick, {1, 1}, Qt::RightButton, Qt::RightButton),
          mouse(E::MouseButtonPress, {1, 1}, Qt::MiddleButton, Qt::MiddleButton | Qt::LeftButton),
          mouse(E::MouseButtonRelease, {1, 1}, Qt::MiddleButton, Qt::NoButton),
          mouse(E::MouseButtonDblClick, {1, 1}, Qt::MiddleButton, Qt::MiddleButton)},
         {"mouse 516 2 2 2", "mouse 517 2 2 0", "mouse 518 2 2 2", "mouse 519 2 2 17", "mouse 520 2 2 0",
          "mouse 521 2 2 16"}},
        {"back button", {mouse(E::MouseButtonPress, {4, 4}, Qt::BackButton, Qt::BackButton | Qt::RightButton)},
         {"mouse 512 6 6 2"}},
        {"drag with shift and control",
         {mouse(E::MouseMove, {20, 2}, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier)},
         {"mouse 512 30 3 13"}},
        {"hover", {std::make_shared<QHoverEvent>(E::HoverMove, QPointF(3, 5), QPointF(3, 5), QPointF(0, 0),
                                                 Qt::ControlModifier | Qt::AltModifier),
                   std::make_shared<QHoverEvent>(E::HoverEnter, QPointF(3, 5), QPointF(3, 5), QPointF(0, 0)),
                   std::make_shared<QHoverEvent>(E::HoverLeave, QPointF(3, 5), QPointF(3, 5), QPointF(0, 0),
                                                 Qt::ShiftModifier)},
         {"mouse 512 5 8 8", "mouse 675 -1 -1 4"}},
        {"wheel", {std::make_shared<QWheelEvent>(QPointF(10, 20), QPointF(10, 20), QPoint(), QPoint(30, -120),
                                                 Qt::MiddleButton, Qt::ShiftModifier, Qt::NoScrollPhase, false)},
         {"wheel 15 30 -120 20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(forwardAll(b, recorder, c.events), c.calls);
        for (const auto& event : c.events) {
            if (event->type() != QEvent::HoverMove && event->type() != QEvent::HoverLeave &&
                event->type() != QEvent::HoverEnter) {
                EXPECT_TRUE(event->isAccepted());
            }
        }
    }

    b.commitText(QString::fromUtf8("日本語"));
    EXPECT_EQ(recorder.take(), (QStringList{"char 26085 0 0", "char 26412 0 0", "char 35486 0 0"}));
    b.setFocused(true);
    b.setFocused(false);
    EXPECT_EQ(recorder.take(), (QStringList{"mbSetFocus", "mbKillFocus"}));
}

TEST_F(WebHostBackend, InputBeforeReadyIsDroppedAndLeftUnaccepted)
{
    backend = std::make_unique<VedaDiziBackend>(&item);
    recorder.take();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QHoverEvent leave(QEvent::HoverLeave, QPointF(1, 1), QPointF(1, 1), QPointF(0, 0));
    backend->sendKeyEvent(&press);
    backend->sendMouseEvent(&click);
    backend->sendWheelEvent(&wheel);
    backend->sendHoverEvent(&leave);
    backend->commitText("abc");
    backend->setFocused(true);
    EXPECT_FALSE(press.isAccepted());
    EXPECT_FALSE(click.isAccepted());
    EXPECT_FALSE(wheel.isAccepted());
    EXPECT_TRUE(recorder.take().isEmpty());

    // Focus given before ready is not replayed.
    recorder.prepared(backend->runtimeView());
    EXPECT_FALSE(recorder.take().contains("mbSetFocus"));
}
