// The page protocol on our real web runtime (Chromium offscreen): scripts
// answer with JSON values, a throwing script fails, and the web channel
// carries calls from the page to registered host objects and back.
#include "webview_test_support.h"

#include "VedaDiziBackend.h"
#include "WebEngineContextMenuRequest.h"
#include "WebEngineNavigationRequest.h"

#include "LivicoreApi.h"
#include "RuntimeLibrary.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QStringListModel>
#include <QTest>
#include <QWebChannel>

#include <memory>

using namespace orv::webview;
using namespace orv::webview::test;

namespace {

class ScriptItem : public QObject, public WebEngineViewSeam {
public:
    QObject* itemObject() override { return this; }
    WebEngineSettings* settings() const override { return nullptr; }
    WebEngineProfile* profile() const override { return nullptr; }
    double zoomFactor() const override { return 1.0; }
    QColor backgroundColor() const override { return Qt::white; }
    bool isLoading() const override { return false; }
    QSizeF itemSize() const override { return QSizeF(200, 100); }
    double windowDevicePixelRatio() const override { return 0; }
    QWindow* itemWindow() const override { return nullptr; }
    void forceActiveFocus() override {}
    void setLoadStatus(int status, const QString&, int) override { statuses << status; }
    void setLoadProgress(int) override {}
    void setPageTitle(const QString&) override {}
    void setPageUrl(const QUrl&) override {}
    void setPageImage(const QImage&) override {}
    void updateActions() override {}
    void reportUnsupported(const QString&) override {}
    void saveHtml(const QUrl&) override {}
    void emitJavaScriptConsoleMessage(int level, const QString& message, int, const QString&) override
    {
        console << QString("%1 %2").arg(level).arg(message);
    }
    void emitWindowCloseRequested() override {}
    QWebChannel* webChannel() const override { return channel; }
    void emitContextMenuRequested(WebEngineContextMenuRequest* request) override
    {
        menus << QString("%1,%2 %3 %4")
                     .arg(request->position().x())
                     .arg(request->position().y())
                     .arg(request->linkUrl().toString())
                     .arg(request->isContentEditable());
    }

    QPointer<QWebChannel> channel;
    QStringList menus;
    QList<int> statuses;
    QStringList console;
};

class WebScriptsRealRuntime : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(realRuntime(), nullptr);
        setWebRuntimeApi(realRuntime());
    }
    void TearDown() override
    {
        backend.reset();
        setWebRuntimeApi(nullptr);
    }

    void start(const OnePageServer& server)
    {
        ASSERT_TRUE(server.isListening());
        backend = std::make_unique<VedaDiziBackend>(&item);
        if (item.channel)
            item.channel->connectTo(backend.get());
        backend->load(server.url());
        ASSERT_TRUE(QTest::qWaitFor([&] { return item.statuses.contains(VedaDiziBackend::LoadSucceededStatus); },
                                    kRuntimeDeadlineMs));
    }

    // The callback's value; "<timeout>" when none came.
    QVariant evaluate(const QString& script)
    {
        bool done = false;
        QVariant result;
        backend->evaluate(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, kRuntimeDeadlineMs))
            return QStringLiteral("<timeout>");
        return result;
    }

    bool waitForScript(const QString& script, const QString& expected)
    {
        QString last;
        const bool ok =
            QTest::qWaitFor([&] { return (last = evaluate(script).toString()) == expected; }, kRuntimeDeadlineMs);
        if (!ok)
            ADD_FAILURE() << script.toStdString() << " gave " << last.toStdString();
        return ok;
    }

    ScriptItem item;
    std::unique_ptr<VedaDiziBackend> backend;
};

const QByteArray kPage = "<html><body><p id='p'>page</p></body></html>";

} // namespace

TEST_F(WebScriptsRealRuntime, ScriptsAnswerWithJsonValuesAndThrowingScriptsFail)
{
    OnePageServer server(kPage);
    start(server);

    EXPECT_EQ(evaluate("6 * 7"), QVariant(42.0));
    EXPECT_EQ(evaluate("document.getElementById('p').textContent"), QVariant("page"));
    const QVariant object = evaluate("({list: [1, 'two', null], flag: true})");
    ASSERT_EQ(object.typeId(), QMetaType::QVariantMap);
    EXPECT_EQ(object.toMap().value("list").toList().value(1), QVariant("two"));
    EXPECT_EQ(object.toMap().value("flag"), QVariant(true));

    EXPECT_FALSE(evaluate("undefined").isValid());
    EXPECT_FALSE(evaluate("(function(){ var o = {}; o.o = o; return o; })()").isValid());
    const QVariant thrown = evaluate("throw new Error('boom')");
    EXPECT_FALSE(thrown.isValid()) << thrown.toString().toStdString();
    // The error goes to the page console at error level.
    EXPECT_TRUE(QTest::qWaitFor([&] { return item.console.contains("2 Error: boom"); }, kRuntimeDeadlineMs))
        << item.console.join(" | ").toStdString();
    // The page goes on working after a failure.
    EXPECT_EQ(evaluate("'still' + ' here'"), QVariant("still here"));
}

TEST_F(WebScriptsRealRuntime, TransportFollowsTheChannelInTheCurrentDocument)
{
    OnePageServer server(kPage);
    start(server);
    EXPECT_TRUE(waitForScript("typeof (window.qt && window.qt.webChannelTransport)", "undefined"));

    QWebChannel channel;
    item.channel = &channel;
    backend->updateChannelScript();
    EXPECT_TRUE(waitForScript("typeof window.qt.webChannelTransport.send", "function"));

    item.channel = nullptr;
    backend->updateChannelScript();
    EXPECT_TRUE(waitForScript("typeof window.qt.webChannelTransport", "undefined"));
    EXPECT_TRUE(waitForScript("String(window.__orvwebviewInstalled)", "true"));
}

TEST_F(WebScriptsRealRuntime, PageCallsRegisteredHostObjectsAndTheHostCallsBack)
{
    QFile client(":/qtwebchannel/qwebchannel.js");
    ASSERT_TRUE(client.open(QIODevice::ReadOnly));
    // The client declares its class in strict code; make it global explicitly.
    const QString clientScript = QString::fromUtf8(client.readAll()) + "\n;window.QWebChannel = QWebChannel;";

    QWebChannel channel;
    QStringListModel list(QStringList{"a", "b", "c"});
    WebEngineNavigationRequest request(QUrl("http://host/"), true, 0);
    WebEngineNavigationRequest secret(QUrl("http://secret/"), true, 0);
    channel.registerObject("list", &list);
    channel.registerObject("request", &request);
    item.channel = &channel;

    OnePageServer server(kPage);
    start(server);
    ASSERT_TRUE(waitForScript("typeof window.qt.webChannelTransport.send", "function"));
    ASSERT_TRUE(evaluate(clientScript + "\n;typeof window.QWebChannel").toString() == "function");

    evaluate("new QWebChannel(qt.webChannelTransport, function(ch) {"
             "  window.ch = ch;"
             "  ch.objects.request.actionChanged.connect(function() { window.seen = ch.objects.request.action; });"
             "  ch.objects.list.rowCount(function(n) { window.rows = n; });"
             "}); 0");
    // The page's call reaches the host object and its answer comes back.
    EXPECT_TRUE(waitForScript("String(window.rows)", "3"));
    EXPECT_TRUE(waitForScript("Object.keys(window.ch.objects).sort().join()", "list,request"));
    EXPECT_TRUE(waitForScript("String(window.ch.objects.request.url)", "http://host/"));

    // Page to host: a method call changes the host object.
    evaluate("window.ch.objects.request.reject(); 0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return request.action() == WebEngineNavigationRequest::IgnoreRequest; },
                                kRuntimeDeadlineMs));
    // Host to page: a change on the host side reaches the page's signal handler.
    EXPECT_TRUE(waitForScript("String(window.seen)", "255"));
    request.setAction(WebEngineNavigationRequest::AcceptRequest);
    EXPECT_TRUE(waitForScript("String(window.seen)", "0"));

    // Raw messages naming an object the channel does not have get no answer
    // and reach nothing; the registered one behind them is answered.
    evaluate("var transport = qt.webChannelTransport, original = transport.onmessage;"
             "window.raw = [];"
             "transport.onmessage = function(m) {"
             "  var d = JSON.parse(m.data);"
             "  if (d.id >= 900) { window.raw.push(d.id); return; }"
             "  original(m);"
             "};"
             "transport.send(JSON.stringify({type: 6, object: 'secret', method: 'reject', args: [], id: 900}));"
             "transport.send(JSON.stringify({type: 6, object: 'QObject', method: 'deleteLater', args: [], id: 901}));"
             "transport.send(JSON.stringify({type: 6, object: 'list', method: 'rowCount', args: [], id: 902}));"
             "0");
    EXPECT_TRUE(waitForScript("window.raw.join()", "902"));
    EXPECT_EQ(secret.action(), int(WebEngineNavigationRequest::AcceptRequest));

    // The host objects go before the view: take the channel off first and let
    // the scripts already sent finish, so none is in flight when the view goes.
    channel.disconnectFrom(backend.get());
    item.channel = nullptr;
    EXPECT_EQ(evaluate("'done'"), QVariant("done"));
    backend.reset();
}

TEST_F(WebScriptsRealRuntime, RightClickOnALinkRequestsAMenuWithTheAbsoluteLink)
{
    OnePageServer server("<html><body style='margin:0'>"
                         "<a id='l' href='/target?x=1' style='position:absolute;left:0;top:0;width:120px;"
                         "height:40px;display:block'>link</a>"
                         "<script>window.pageMenus=0;document.addEventListener('contextmenu',function(e){"
                         "window.pageMenus++;window.cancelled=e.defaultPrevented;});</script></body></html>");
    start(server);
    const QString expectedLink = server.url().resolved(QUrl("/target?x=1")).toString();

    // The engine drops input that comes before the first composited frame; right-click until seen.
    const QPointF at(30, 12);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::RightButton, Qt::NoButton,
                                Qt::NoModifier);
            backend->sendMouseEvent(&press);
            backend->sendMouseEvent(&release);
            return QTest::qWaitFor([&] { return !item.menus.isEmpty(); }, 1000);
        },
        kRuntimeDeadlineMs));
    EXPECT_EQ(item.menus.value(0).toStdString(), QString("30,12 %1 0").arg(expectedLink).toStdString());
    // The page's own listener saw the event already cancelled by ours.
    EXPECT_TRUE(waitForScript("String(window.cancelled)", "true"));
}
