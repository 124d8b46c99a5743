// The backend's page protocol against a recording runtime table: the
// bootstrap every document gets, scripts wrapped for JSON results, the web
// channel transport both ways, context-menu and navigation requests, and
// "qrc:" pages from the resources. The page-side texts also run in a
// JavaScript engine with small window and document stand-ins.
#include "webview_test_support.h"

#include "PageScripts.h"
#include "VedaDiziBackend.h"
#include "VedaDiziBackend_p.h"
#include "WebEngineContextMenuRequest.h"
#include "WebEngineNavigationRequest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlEngine>
#include <QStringListModel>
#include <QTest>
#include <QThread>
#include <QWebChannel>

#include <memory>
#include <mutex>
#include <thread>

using namespace orv::webview;
using namespace orv::webview::test;

namespace {

struct RunJsCall {
    QString script;
    mbRunJsCallback callback = nullptr;
    void* param = nullptr;
};

// What the backend asked of the runtime, and the notifications it registered.
struct ScriptRecorder {
    std::mutex mutex;
    QStringList calls;
    QList<RunJsCall> scripts;
    QStringList documentScripts;
    QHash<mbJsValue, QByteArray> values;
    qsv_prepared_callback prepared = nullptr;
    qsv_navigation_callback navigation = nullptr;
    mbJsQueryCallback jsQuery = nullptr;
    mbLoadUrlBeginCallback loadUrlBegin = nullptr;
    mbDidCreateScriptContextCallback scriptContext = nullptr;
    QByteArray mimeType;
    QByteArray data;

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
ScriptRecorder* g_scriptRec = nullptr;

LivicoreApi scriptRecordingApi()
{
    LivicoreApi api;
    api.mbCreateWebView = [] { return reinterpret_cast<mbWebView>(intptr_t(0x40)); };
    api.mbDestroyWebView = [](mbWebView) { g_scriptRec->add("mbDestroyWebView"); };
    api.qsv_prepare_view = [](mbWebView, const char*, const char*, qsv_prepared_callback cb, void*) {
        g_scriptRec->prepared = cb;
    };
    api.qsv_set_callbacks = [](mbWebView, qsv_navigation_callback n, qsv_load_started_callback,
                               qsv_progress_callback, qsv_close_requested_callback) { g_scriptRec->navigation = n; };
    api.mbOnJsQuery = [](mbWebView, mbJsQueryCallback cb, void*) { g_scriptRec->jsQuery = cb; };
    api.mbOnLoadUrlBegin = [](mbWebView, mbLoadUrlBeginCallback cb, void*) { g_scriptRec->loadUrlBegin = cb; };
    api.mbOnDidCreateScriptContext = [](mbWebView, mbDidCreateScriptContextCallback cb, void*) {
        g_scriptRec->scriptContext = cb;
    };
    api.qsv_set_document_script = [](mbWebView, const char* script) {
        g_scriptRec->documentScripts << QString::fromUtf8(script);
        g_scriptRec->add("qsv_set_document_script");
    };
    api.qsv_inject_document_script = [](mbWebView view, mbWebFrameHandle frame, int world, void* context) {
        g_scriptRec->add(QString("qsv_inject_document_script %1 %2 %3 %4")
                       .arg(intptr_t(view))
                       .arg(intptr_t(frame))
                       .arg(world)
                       .arg(intptr_t(context)));
    };
    api.mbRunJs = [](mbWebView, mbWebFrameHandle frame, const char* script, bool, mbRunJsCallback cb, void* p,
                     void*) {
        g_scriptRec->scripts << RunJsCall{QString::fromUtf8(script), cb, p};
        g_scriptRec->add(QString("mbRunJs %1 %2").arg(frame == LIVICORE_MAIN_FRAME).arg(intptr_t(p)));
    };
    api.mbJsToString = [](mbJsExecState, mbJsValue value) -> const char* {
        std::lock_guard<std::mutex> lock(g_scriptRec->mutex);
        return g_scriptRec->values[value].constData();
    };
    api.mbNetSetMIMEType = [](mbNetJob, const char* mime) {
        g_scriptRec->mimeType = mime;
        g_scriptRec->add("mbNetSetMIMEType");
    };
    api.mbNetSetData = [](mbNetJob, const void* data, int length) {
        g_scriptRec->data = QByteArray(static_cast<const char*>(data), length);
        g_scriptRec->add("mbNetSetData");
    };
    api.mbNetCancelRequest = [](mbNetJob) { g_scriptRec->add("mbNetCancelRequest"); };
    return api;
}

// Stands in for the web view item: its channel and the request signals.
class ChannelItem : public QObject, public WebEngineViewSeam {
public:
    QObject* itemObject() override { return this; }
    WebEngineSettings* settings() const override { return nullptr; }
    WebEngineProfile* profile() const override { return nullptr; }
    double zoomFactor() const override { return 1.0; }
    QColor backgroundColor() const override { return Qt::white; }
    bool isLoading() const override { return false; }
    QSizeF itemSize() const override { return QSizeF(100, 100); }
    double windowDevicePixelRatio() const override { return 1.0; }
    QWindow* itemWindow() const override { return nullptr; }
    void forceActiveFocus() override {}
    void setLoadStatus(int, const QString&, int) override {}
    void setLoadProgress(int) override {}
    void setPageTitle(const QString&) override {}
    void setPageUrl(const QUrl&) override {}
    void setPageImage(const QImage&) override {}
    void updateActions() override {}
    void reportUnsupported(const QString&) override {}
    void saveHtml(const QUrl&) override {}
    void emitJavaScriptConsoleMessage(int, const QString&, int, const QString&) override {}
    void emitWindowCloseRequested() override {}

    QWebChannel* webChannel() const override { return channel; }
    void emitContextMenuRequested(WebEngineContextMenuRequest* request) override
    {
        if (onContextMenu)
            onContextMenu(request);
    }
    void emitNavigationRequested(WebEngineNavigationRequest* request) override
    {
        if (onNavigation)
            onNavigation(request);
    }

    QPointer<QWebChannel> channel;
    std::function<void(WebEngineContextMenuRequest*)> onContextMenu;
    std::function<void(WebEngineNavigationRequest*)> onNavigation;
};

const mbWebView kView = reinterpret_cast<mbWebView>(intptr_t(0x40));

class WebScriptsFake : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_scriptRec = &recorder;
        api = scriptRecordingApi();
        setWebRuntimeApi(&api);
    }
    void TearDown() override
    {
        backend.reset();
        QCoreApplication::processEvents();
        setWebRuntimeApi(nullptr);
        g_scriptRec = nullptr;
    }

    VedaDiziBackend& readyBackend()
    {
        backend = std::make_unique<VedaDiziBackend>(&item);
        recorder.prepared(backend->runtimeView());
        recorder.take();
        recorder.scripts.clear();
        recorder.documentScripts.clear();
        return *backend;
    }

    // The runtime answers script call `index` with text, from another thread.
    void answer(int index, const QByteArray& text)
    {
        const RunJsCall call = recorder.scripts.at(index);
        const mbJsValue value = 100 + index;
        {
            std::lock_guard<std::mutex> lock(recorder.mutex);
            recorder.values[value] = text;
        }
        std::thread([&] { call.callback(kView, call.param, reinterpret_cast<mbJsExecState>(1), value); }).join();
    }

    // The page sends query `number` with the request text, from another thread.
    void query(int number, const QByteArray& request)
    {
        std::thread([&] { recorder.jsQuery(kView, nullptr, nullptr, 77, number, request.constData()); }).join();
    }

    ScriptRecorder recorder;
    LivicoreApi api;
    ChannelItem item;
    std::unique_ptr<VedaDiziBackend> backend;
};

// A JavaScript engine with the few page objects the scripts touch.
class PageStandIn {
public:
    PageStandIn()
    {
        // The page's global object is its window.
        engine.globalObject().setProperty("window", engine.globalObject());
        const QJSValue setup = engine.evaluate(R"JS(
            window.queries = [];
            window.errors = [];
            window.listeners = [];
            window.selectionText = '';
            window.mbQuery = function(n, text) { queries.push([n, text]); };
            window.console = { error: function(m) { errors.push(String(m)); } };
            window.getSelection = function() { return { toString: function() { return selectionText; } }; };
            var document = { addEventListener: function(type, fn, capture) {
                listeners.push({ type: type, fn: fn, capture: capture }); } };
        )JS");
        EXPECT_FALSE(setup.isError()) << setup.toString().toStdString();
    }
    QJSValue run(const QString& script)
    {
        const QJSValue value = engine.evaluate(script);
        EXPECT_FALSE(value.isError()) << value.toString().toStdString();
        return value;
    }
    QString text(const QString& expression) { return run(expression).toString(); }

    QJSEngine engine;
};

} // namespace

// Page-side texts in a JavaScript engine.

TEST(WebScriptsPage, EvaluationAnswersJsonAndThrowingScriptsReportFailure)
{
    struct Case {
        QString script;
        QByteArray expectedAnswer;
        int consoleErrors;
    };
    const QList<Case> cases{
        {"1+2", R"({"ok":true,"value":3})", 0},
        {"'q\"uote\\\\ and\\nline </script>'", R"({"ok":true,"value":"q\"uote\\ and\nline </script>"})", 0},
        {"var a = 4;\n a * 2", R"({"ok":true,"value":8})", 0},
        {"({a:[1,'x'],b:null})", R"({"ok":true,"value":{"a":[1,"x"],"b":null}})", 0},
        {"undefined", R"({"ok":true})", 0},
        {"throw new Error('boom')", R"({"ok":false})", 1},
        {"(function(){var o={};o.self=o;return o})()", R"({"ok":false})", 1},
        {"this is not javascript", R"({"ok":false})", 1},
    };
    for (const Case& c : cases) {
        PageStandIn page;
        const QString answer = page.text(pagescripts::wrapEvaluation(c.script));
        EXPECT_EQ(answer.toUtf8(), c.expectedAnswer) << c.script.toStdString();
        EXPECT_EQ(page.run("errors.length").toInt(), c.consoleErrors) << c.script.toStdString();
    }
    PageStandIn page;
    page.run(pagescripts::wrapEvaluation("throw new TypeError('bad thing')"));
    EXPECT_EQ(page.text("errors[0]"), "TypeError: bad thing");
}

TEST(WebScriptsPage, AnswersBecomeVariantsOnlyWhenOk)
{
    EXPECT_EQ(pagescripts::evaluationResult(R"({"ok":true,"value":3})"), QVariant(3.0));
    EXPECT_EQ(pagescripts::evaluationResult(R"({"ok":true,"value":"x"})"), QVariant("x"));
    const QVariant map = pagescripts::evaluationResult(R"({"ok":true,"value":{"a":[1,"x"]}})");
    EXPECT_EQ(map.toMap().value("a").toList(), (QVariantList{1.0, "x"}));
    for (const QByteArray& failure : {QByteArray(R"({"ok":true})"), QByteArray(R"({"ok":false,"value":1})"),
                                      QByteArray(R"({"ok":1,"value":1})"), QByteArray(R"({"ok":"true","value":1})"),
                                      QByteArray("[1]"), QByteArray("plain text"), QByteArray()})
        EXPECT_FALSE(pagescripts::evaluationResult(failure).isValid()) << failure.toStdString();
}

TEST(WebScriptsPage, BootstrapInstallsTheTransportOnceAndRemovesIt)
{
    PageStandIn page;
    page.run(pagescripts::bootstrapScript(true));
    ASSERT_EQ(page.text("typeof qt.webChannelTransport.send"), "function");
    EXPECT_TRUE(page.run("qt.webChannelTransport.onmessage === null").toBool());
    page.run("qt.webChannelTransport.send('{\"type\":3,\"id\":0}'); window.first = qt.webChannelTransport;");
    EXPECT_EQ(page.text("JSON.stringify(queries)"), R"([[0,"{\"type\":3,\"id\":0}"]])");

    // A second run keeps the transport and the one listener, in the capture phase.
    page.run(pagescripts::bootstrapScript(true));
    EXPECT_TRUE(page.run("window.first === qt.webChannelTransport").toBool());
    EXPECT_EQ(page.text("listeners.length + ':' + listeners[0].type + ':' + listeners[0].capture"),
              "1:contextmenu:true");

    page.run(pagescripts::bootstrapScript(false));
    EXPECT_EQ(page.text("typeof qt.webChannelTransport"), "undefined");
    EXPECT_EQ(page.run("listeners.length").toInt(), 1);
    EXPECT_TRUE(page.run("window.__orvwebviewInstalled === true").toBool());

    // Without a channel and without window.qt nothing is created.
    PageStandIn bare;
    bare.run(pagescripts::bootstrapScript(false));
    EXPECT_EQ(bare.text("typeof window.qt"), "undefined");
    EXPECT_EQ(bare.run("listeners.length").toInt(), 1);
}

TEST(WebScriptsPage, ContextMenuListenerCancelsThePageMenuAndReportsTheFields)
{
    struct Case {
        QString target;
        QString selection;
        QJsonObject expected;
    };
    const QList<Case> cases{
        {"{nodeType:1, tagName:'SPAN', closest:function(s){ return s === 'a' ? {href:'http://h/x'} : null; }}",
         "picked",
         QJsonObject{{"x", 12}, {"y", 34}, {"link", "http://h/x"}, {"selection", "picked"}, {"editable", false}}},
        {"{nodeType:1, tagName:'input', closest:function(){ return null; }}", "",
         QJsonObject{{"x", 12}, {"y", 34}, {"link", ""}, {"selection", ""}, {"editable", true}}},
        {"{nodeType:1, tagName:'TEXTAREA', closest:function(){ return null; }}", "",
         QJsonObject{{"x", 12}, {"y", 34}, {"link", ""}, {"selection", ""}, {"editable", true}}},
        {"{nodeType:1, tagName:'DIV', isContentEditable:true, closest:function(){ return null; }}", "",
         QJsonObject{{"x", 12}, {"y", 34}, {"link", ""}, {"selection", ""}, {"editable", true}}},
        // A text node reports through its element.
        {"{nodeType:3, parentElement:{nodeType:1, tagName:'P', closest:function(){ return {href:'https://a/'}; }}}",
         "",
         QJsonObject{{"x", 12}, {"y", 34}, {"link", "https://a/"}, {"selection", ""}, {"editable", false}}},
    };
    for (const Case& c : cases) {
        PageStandIn page;
        page.run(pagescripts::bootstrapScript(false));
        page.run(QString("selectionText = '%1'; window.prevented = false;"
                         "listeners[0].fn({clientX:12, clientY:34, target:%2,"
                         " preventDefault:function(){ window.prevented = true; }});")
                     .arg(c.selection, c.target));
        EXPECT_TRUE(page.run("window.prevented").toBool()) << c.target.toStdString();
        ASSERT_EQ(page.run("queries.length").toInt(), 1) << c.target.toStdString();
        EXPECT_EQ(page.run("queries[0][0]").toInt(), pagescripts::kContextMenu);
        EXPECT_EQ(QJsonDocument::fromJson(page.text("queries[0][1]").toUtf8()).object(), c.expected)
            << c.target.toStdString();
    }
}

TEST(WebScriptsPage, ChannelDeliveryReachesTheListeningTransportOnly)
{
    const QJsonObject message{{"type", 10}, {"id", 4}, {"data", "quote \" and \u2028 line"}};
    PageStandIn page;
    page.run(pagescripts::bootstrapScript(true));
    page.run("qt.webChannelTransport.onmessage = function(event) { window.got = event.data; };");
    EXPECT_EQ(page.text(pagescripts::wrapEvaluation(pagescripts::channelDeliveryScript(message))), R"({"ok":true})");
    EXPECT_EQ(QJsonDocument::fromJson(page.text("window.got").toUtf8()).object(), message);

    // After the transport is gone a late message is dropped without an error in the page.
    page.run(pagescripts::bootstrapScript(false));
    EXPECT_EQ(page.text(pagescripts::wrapEvaluation(pagescripts::channelDeliveryScript(message))), R"({"ok":true})");
    EXPECT_EQ(page.run("errors.length").toInt(), 0);
}

TEST(WebScriptsPage, QueryRequestsThatAreNotObjectsBecomeEmpty)
{
    EXPECT_EQ(pagescripts::queryObject(R"({"a":1})"), (QJsonObject{{"a", 1}}));
    for (const QByteArray& text : {QByteArray("[1,2]"), QByteArray("\"s\""), QByteArray("{broken"), QByteArray()})
        EXPECT_TRUE(pagescripts::queryObject(text).isEmpty()) << text.toStdString();
}

// The backend with the recording runtime.

TEST_F(WebScriptsFake, BootstrapIsSetAsDocumentScriptAndRunAtOnceWhenReady)
{
    backend = std::make_unique<VedaDiziBackend>(&item);
    EXPECT_EQ(recorder.documentScripts, QStringList{pagescripts::bootstrapScript(false)});
    EXPECT_TRUE(recorder.scripts.isEmpty()); // not ready: only the document script
    recorder.prepared(kView);
    recorder.documentScripts.clear();

    QWebChannel channel;
    item.channel = &channel;
    backend->updateChannelScript();
    EXPECT_EQ(recorder.documentScripts, QStringList{pagescripts::bootstrapScript(true)});
    ASSERT_EQ(recorder.scripts.size(), 1);
    EXPECT_EQ(recorder.scripts[0].script, pagescripts::wrapEvaluation(pagescripts::bootstrapScript(true)));

    item.channel = nullptr;
    backend->updateChannelScript();
    EXPECT_EQ(recorder.documentScripts.last(), pagescripts::bootstrapScript(false));
    EXPECT_EQ(recorder.scripts.last().script, pagescripts::wrapEvaluation(pagescripts::bootstrapScript(false)));

    // Each new script context gets the document script: view, frame, world, context.
    recorder.take();
    recorder.scriptContext(kView, nullptr, reinterpret_cast<mbWebFrameHandle>(intptr_t(5)),
                           reinterpret_cast<void*>(intptr_t(9)), 0, 3);
    EXPECT_EQ(recorder.take(), QStringList{"qsv_inject_document_script 64 5 3 9"});
}

TEST_F(WebScriptsFake, EvaluationsBeforeReadyRunInOrderWithIdsAndAnswerOnTheGuiThread)
{
    backend = std::make_unique<VedaDiziBackend>(&item);
    QStringList results;
    const auto collect = [&](const QString& name) {
        return [&results, name](const QVariant& value) {
            const bool gui = QThread::currentThread() == QCoreApplication::instance()->thread();
            results << QString("%1%2:%3:%4")
                           .arg(gui ? "" : "off-gui ", name, value.isValid() ? "valid" : "invalid",
                                QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{value}).toJson(
                                    QJsonDocument::Compact)));
        };
    };
    backend->evaluate("'first'", collect("a"));
    backend->evaluate("window.nothing()", {});
    backend->evaluate("({n: 2})", collect("c"));
    recorder.take();
    recorder.prepared(kView);
    EXPECT_EQ(recorder.take(), (QStringList{"mbRunJs 1 1", "mbRunJs 1 2", "mbRunJs 1 3"}));
    EXPECT_EQ(recorder.scripts[0].script, pagescripts::wrapEvaluation("'first'"));
    EXPECT_EQ(recorder.scripts[2].script, pagescripts::wrapEvaluation("({n: 2})"));

    answer(2, R"({"ok":true,"value":{"n":2}})");
    answer(1, R"({"ok":false})"); // no callback for id 2: ignored
    answer(0, R"({"ok":true,"value":"first"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 2; }, kRecordingDeadlineMs));
    EXPECT_EQ(results, (QStringList{R"(c:valid:[{"n":2}])", R"(a:valid:["first"])"}));

    // Failure, undefined, a missing value and stray text all give an invalid variant.
    results.clear();
    const QList<QByteArray> failures{R"({"ok":false})", R"({"ok":true})", "", "not json"};
    for (int i = 0; i < failures.size(); ++i)
        backend->evaluate("x", collect(QString::number(i)));
    for (int i = 0; i < failures.size(); ++i) {
        if (failures[i].isEmpty()) {
            const RunJsCall call = recorder.scripts.at(3 + i);
            std::thread([&] { call.callback(kView, call.param, nullptr, 0); }).join();
        } else {
            answer(3 + i, failures[i]);
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == failures.size(); }, kRecordingDeadlineMs));
    EXPECT_EQ(results, (QStringList{"0:invalid:[null]", "1:invalid:[null]", "2:invalid:[null]", "3:invalid:[null]"}));
}

TEST_F(WebScriptsFake, PendingResultsOfAGoneBackendAreDropped)
{
    readyBackend();
    bool called = false;
    backend->evaluate("1", [&](const QVariant&) { called = true; });
    ASSERT_EQ(recorder.scripts.size(), 1);
    const RunJsCall call = recorder.scripts[0];
    backend.reset();
    {
        std::lock_guard<std::mutex> lock(recorder.mutex);
        recorder.values[5] = R"({"ok":true,"value":1})";
    }
    call.callback(kView, call.param, reinterpret_cast<mbJsExecState>(1), 5);
    // A later query is posted behind the result; once it is handled the result was too.
    bool drained = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { drained = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drained; }, kRecordingDeadlineMs));
    EXPECT_FALSE(called);
}

TEST_F(WebScriptsFake, OutgoingChannelMessagesAreDeliveredToTheTransportInThePage)
{
    readyBackend();
    const QJsonObject message{{"type", 2}, {"data", QJsonArray{"é", 1.5, QJsonValue::Null}}};
    backend->sendMessage(message);
    ASSERT_EQ(recorder.scripts.size(), 1);
    EXPECT_TRUE(recorder.scripts[0].script.contains(
        "if(window.qt&&qt.webChannelTransport&&qt.webChannelTransport.onmessage)"
        "qt.webChannelTransport.onmessage({data:"));

    // Run what the page was given: the transport receives the message's JSON text.
    PageStandIn page;
    page.run(pagescripts::bootstrapScript(true));
    page.run("qt.webChannelTransport.onmessage = function(event) { window.got = event.data; };");
    EXPECT_EQ(page.text(recorder.scripts[0].script), R"({"ok":true})");
    EXPECT_EQ(page.text("typeof window.got"), "string");
    EXPECT_EQ(QJsonDocument::fromJson(page.text("window.got").toUtf8()).object(), message);
}

TEST_F(WebScriptsFake, IncomingChannelMessagesReachOnlyALiveChannel)
{
    readyBackend();
    QList<QJsonObject> received;
    QObject::connect(backend.get(), &QWebChannelAbstractTransport::messageReceived,
                     [&](const QJsonObject& message, QWebChannelAbstractTransport* transport) {
                         EXPECT_EQ(transport, backend.get());
                         received << message;
                     });
    int menus = 0;
    item.onContextMenu = [&](WebEngineContextMenuRequest*) { ++menus; };

    // No channel: dropped. The context menu behind it shows the query was handled.
    query(pagescripts::kChannelMessage, R"({"type":3,"id":0})");
    query(pagescripts::kContextMenu, "{}");
    ASSERT_TRUE(QTest::qWaitFor([&] { return menus == 1; }, kRecordingDeadlineMs));
    EXPECT_TRUE(received.isEmpty());

    QWebChannel channel;
    item.channel = &channel;
    query(pagescripts::kChannelMessage, R"({"type":4})");
    query(pagescripts::kChannelMessage, "not json");
    query(42, R"({"type":4})"); // unknown numbers are ignored
    query(pagescripts::kContextMenu, "{}");
    ASSERT_TRUE(QTest::qWaitFor([&] { return menus == 2; }, kRecordingDeadlineMs));
    EXPECT_EQ(received, (QList<QJsonObject>{QJsonObject{{"type", 4}}, QJsonObject()}));
}

TEST_F(WebScriptsFake, APageCanCallOnlyObjectsRegisteredOnTheChannel)
{
    readyBackend();
    QWebChannel channel;
    WebEngineNavigationRequest registered(QUrl("http://h/"), true, 0);
    WebEngineNavigationRequest unregistered(QUrl("http://h/"), true, 0);
    unregistered.setObjectName("secret");
    channel.registerObject("host", &registered);
    channel.connectTo(backend.get());
    item.channel = &channel;

    // Invocations of an object that is not registered, by any name, then one of the registered object.
    const QList<QByteArray> refused{
        R"({"type":6,"object":"secret","method":"reject","args":[],"id":11})",
        R"({"type":6,"object":"","method":"reject","args":[],"id":12})",
        R"({"type":9,"object":"secret","property":"action","value":255,"id":13})",
        R"({"type":7,"object":"secret","signal":"actionChanged","id":14})",
    };
    for (const QByteArray& message : refused)
        query(pagescripts::kChannelMessage, message);
    query(pagescripts::kChannelMessage, R"({"type":6,"object":"host","method":"reject","args":[],"id":15})");

    const auto answered = [&](int id) {
        for (const RunJsCall& call : recorder.scripts) {
            if (call.script.contains(QString("\\\\\\\"id\\\\\\\":%1").arg(id)))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered(15); }, kRecordingDeadlineMs));
    EXPECT_EQ(registered.action(), int(WebEngineNavigationRequest::IgnoreRequest));
    EXPECT_EQ(unregistered.action(), int(WebEngineNavigationRequest::AcceptRequest));
    for (int id = 11; id <= 14; ++id)
        EXPECT_FALSE(answered(id)) << id;
}

TEST_F(WebScriptsFake, ContextMenuRequestCarriesThePageFieldsAndIsDeletedAfterwards)
{
    readyBackend();
    QPointer<WebEngineContextMenuRequest> seen;
    QStringList fields;
    item.onContextMenu = [&](WebEngineContextMenuRequest* request) {
        seen = request;
        fields << QString("%1,%2 %3 '%4' %5 %6 %7 %8")
                      .arg(request->position().x())
                      .arg(request->position().y())
                      .arg(QString::fromUtf8(request->linkUrl().toEncoded()), request->selectedText())
                      .arg(request->isContentEditable())
                      .arg(request->isAccepted())
                      .arg(request->parent() == &item)
                      .arg(QQmlEngine::objectOwnership(request) == QQmlEngine::CppOwnership);
    };
    query(pagescripts::kContextMenu,
          R"({"x":12.7,"y":-2.5,"link":"http://h/a b","selection":"words","editable":true})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fields.size() == 1; }, kRecordingDeadlineMs));
    query(pagescripts::kContextMenu, "not json");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fields.size() == 2; }, kRecordingDeadlineMs));
    EXPECT_EQ(fields.join(" | ").toStdString(), "12,-3 http://h/a%20b 'words' 1 0 1 1 | 0,0  '' 0 0 1 1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.isNull(); }, kRecordingDeadlineMs));

    // A handler may delete the request itself.
    item.onContextMenu = [&](WebEngineContextMenuRequest* request) {
        fields << "deleted";
        delete request;
    };
    query(pagescripts::kContextMenu, "{}");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fields.size() == 3; }, kRecordingDeadlineMs));
}

TEST_F(WebScriptsFake, NavigationRequestsMapTheTypeAndFollowTheHandler)
{
    readyBackend();
    const QList<QPair<int, int>> types{{0, 0}, {1, 2}, {4, 2}, {2, 3}, {3, 4}, {5, 5}, {-1, 5}, {99, 5}};
    for (const auto& [runtimeType, expected] : types) {
        int seenType = -1;
        item.onNavigation = [&](WebEngineNavigationRequest* request) { seenType = request->navigationType(); };
        EXPECT_EQ(recorder.navigation(kView, runtimeType, "http://h/", 1), 1) << runtimeType;
        EXPECT_EQ(seenType, expected) << runtimeType;
    }

    QPointer<WebEngineNavigationRequest> kept;
    item.onNavigation = [&](WebEngineNavigationRequest* request) {
        kept = request;
        EXPECT_EQ(request->url(), QUrl("http://h/a%20b"));
        EXPECT_FALSE(request->isMainFrame());
        EXPECT_EQ(request->action(), int(WebEngineNavigationRequest::AcceptRequest));
        EXPECT_EQ(request->parent(), &item);
        EXPECT_EQ(QQmlEngine::objectOwnership(request), QQmlEngine::CppOwnership);
    };
    EXPECT_NE(recorder.navigation(kView, 0, "http://h/a b", 0), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept.isNull(); }, kRecordingDeadlineMs));

    item.onNavigation = [](WebEngineNavigationRequest* request) { request->reject(); };
    EXPECT_EQ(recorder.navigation(kView, 0, "http://h/", 1), 0);
    item.onNavigation = [](WebEngineNavigationRequest* request) {
        request->reject();
        request->accept();
    };
    EXPECT_NE(recorder.navigation(kView, 0, "http://h/", 1), 0);
    item.onNavigation = [](WebEngineNavigationRequest* request) { delete request; };
    EXPECT_EQ(recorder.navigation(kView, 0, "http://h/", 1), 0);

    // A view whose backend is gone is refused.
    const qsv_navigation_callback navigation = recorder.navigation;
    backend.reset();
    EXPECT_EQ(navigation(kView, 0, "http://h/", 1), 0);
}

TEST_F(WebScriptsFake, QrcUrlsAreServedFromTheResourcesAndNeverFallThrough)
{
    readyBackend();
    QFile page(":/webview_test/colours.html");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray bytes = page.readAll();
    ASSERT_FALSE(bytes.isEmpty());

    struct Case {
        const char* url;
        bool handled;
        QStringList calls;
    };
    const QStringList served{"mbNetSetMIMEType", "mbNetSetData"};
    const QStringList cancelled{"mbNetCancelRequest"};
    const QList<Case> cases{
        {"qrc:/webview_test/colours.html", true, served},
        {"qrc:///webview_test/colours.html", true, served},
        {"QRC:/webview_test/colours.html", true, served},
        {"qrc:/webview_test/./x/..//colours.html", true, served},
        {"qrc:/webview_test/colours%2Ehtml?x=1#f", true, served},
        {"qrc://host/webview_test/colours.html", true, cancelled},
        {"qrc:webview_test/colours.html", true, cancelled},
        {"qrc:/webview_test/missing.html", true, cancelled},
        {"qrc:/../../../../etc/hostname", true, cancelled},
        {"qrc:", true, cancelled},
        {"http://127.0.0.1/webview_test/colours.html", false, {}},
        {"file:///etc/hostname", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        recorder.take();
        recorder.data.clear();
        recorder.mimeType.clear();
        const mbNetJob job = reinterpret_cast<mbNetJob>(intptr_t(0x77));
        EXPECT_EQ(recorder.loadUrlBegin(kView, nullptr, c.url, job), c.handled) << c.url;
        EXPECT_EQ(recorder.take(), c.calls) << c.url;
        if (c.calls == served) {
            EXPECT_EQ(recorder.mimeType, "text/html") << c.url;
            EXPECT_EQ(recorder.data, bytes) << c.url;
        }
    }
}
