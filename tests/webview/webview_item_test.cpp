// The web view item as QML uses it, in a real window: pages from a loopback
// server and from the resources show their colours in the window, a click
// and typed keys reach the page, navigation signals come in order, local
// files stay out of reach, and only registered host objects answer the page.
// Without a runtime the item stays empty and says so.
#include "webview_test_support.h"

#include "VedaDiziBackend.h"
#include "WebEngineAction.h"
#include "WebEngineProfile.h"
#include "WebEngineSettings.h"
#include "WebEngineView.h"

#include "LivicoreApi.h"
#include "RuntimeLibrary.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orv::webview;
using namespace orv::webview::test;

namespace {

bool near(QRgb pixel, QRgb expected)
{
    return qAbs(qRed(pixel) - qRed(expected)) <= 3 && qAbs(qGreen(pixel) - qGreen(expected)) <= 3 &&
           qAbs(qBlue(pixel) - qBlue(expected)) <= 3;
}

// A window holding one view and the QML that records what it reports.
// `events` collects the view's signals as short texts in arrival order;
// `ask` runs a script in the page and puts its JSON answer into `answer`.
const char kScene[] = R"QML(
import QtQuick
import QtWebChannel
import ROvuZiv

Item {
    id: root
    width: 320
    height: 200
    property var events: []
    property string answer: "<none>"
    property var refuse: ""
    property alias view: web
    property alias channel: channel
    property int secretCalls: 0
    property bool offerChannel: false

    function note(text) { var list = events; list.push(text); events = list }
    function ask(script) {
        answer = "<none>"
        web.runJavaScript(script, function(result) { root.answer = JSON.stringify(result) })
    }

    QtObject {
        id: bridge
        WebChannel.id: "bridge"
        function echo(message) { return "host:" + message }
    }
    QtObject {
        id: secret
        WebChannel.id: "secret"
        function poke() { root.secretCalls++; return "poked" }
    }
    WebChannel {
        id: channel
        registeredObjects: [bridge]
    }

    WebEngineView {
        id: web
        anchors.fill: parent
        webChannel: root.offerChannel ? channel : null
        onLoadingChanged: function(request) {
            root.note(["load", request.status, request.url].join(" "))
        }
        onUrlChanged: root.note("url " + web.url)
        onNavigationRequested: function(request) {
            root.note(["nav", request.navigationType, request.url].join(" "))
            if (root.refuse !== "" && request.url.toString().indexOf(root.refuse) >= 0)
                request.reject()
        }
    }
}
)QML";

class WebViewItem : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(realRuntime(), nullptr);
        registerWebViewTypes(realRuntime());
    }
    void TearDown() override
    {
        root.reset();
        window.reset();
        setWebRuntimeApi(nullptr);
    }

    // Builds the scene in a shown window; channel: the view gets the web channel.
    void show(bool channel = false)
    {
        component = std::make_unique<QQmlComponent>(&engine);
        component->setData(kScene, QUrl(QStringLiteral("qrc:/webview_test/Scene.qml")));
        root.reset(qobject_cast<QQuickItem*>(component->beginCreate(engine.rootContext())));
        ASSERT_TRUE(root) << component->errorString().toStdString();
        root->setProperty("offerChannel", channel);
        component->completeCreate();
        view = root->property("view").value<WebEngineView*>();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->backend(), nullptr);
        window = std::make_unique<QQuickWindow>();
        window->resize(320, 200);
        root->setParentItem(window->contentItem());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QStringList events() const { return root->property("events").toStringList(); }

    bool waitForEvent(const QString& event)
    {
        const bool seen = QTest::qWaitFor([&] { return events().contains(event); }, kRuntimeDeadlineMs);
        if (!seen)
            ADD_FAILURE() << "no " << event.toStdString() << " in " << events().join(" | ").toStdString();
        return seen;
    }

    void load(const QUrl& url)
    {
        view->setUrl(url);
        ASSERT_TRUE(waitForEvent(QStringLiteral("load 2 ") + url.toString()));
    }

    // The page's JSON answer to a script, through the item's runJavaScript.
    QString ask(const QString& script)
    {
        QMetaObject::invokeMethod(root.get(), "ask", Q_ARG(QVariant, script));
        QString answer;
        if (!QTest::qWaitFor([&] { return (answer = root->property("answer").toString()) != "<none>"; },
                             kRuntimeDeadlineMs))
            return QStringLiteral("<timeout>");
        return answer;
    }

    bool waitForAnswer(const QString& script, const QString& expected)
    {
        QString last;
        const bool ok = QTest::qWaitFor([&] { return (last = ask(script)) == expected; }, kRuntimeDeadlineMs);
        if (!ok)
            ADD_FAILURE() << script.toStdString() << " gave " << last.toStdString();
        return ok;
    }

    // Waits until the window shows the given colours at the given points.
    bool waitForColours(const QList<QPair<QPoint, QRgb>>& expected)
    {
        QImage shot;
        const bool ok = QTest::qWaitFor(
            [&] {
                shot = window->grabWindow();
                for (const auto& [at, colour] : expected) {
                    const QPoint device = at * shot.devicePixelRatio();
                    if (!shot.valid(device) || !near(shot.pixel(device), colour))
                        return false;
                }
                return true;
            },
            kRuntimeDeadlineMs);
        if (!ok)
            ADD_FAILURE() << "window shows " << std::hex << shot.pixel(5, 5) << " at (5,5), "
                          << shot.pixel(200, 150) << " at (200,150)";
        return ok;
    }

    QQmlEngine engine;
    std::unique_ptr<QQmlComponent> component;
    std::unique_ptr<QQuickItem> root;
    std::unique_ptr<QQuickWindow> window;
    WebEngineView* view = nullptr;
};

struct ColourCase {
    const char* name;
    bool fromResources;
    QRgb body;
};

class WebViewItemColours : public WebViewItem, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(WebViewItemColours, PageShowsItsColoursInTheWindow)
{
    const ColourCase c = GetParam();
    LoopbackPageServer server({{"/colours", "<html><body style='margin:0;background:#ff0000'>"
                                            "<div style='position:absolute;left:0;top:0;width:50px;height:40px;"
                                            "background:#0000ff'></div></body></html>"}}, "missing");
    ASSERT_TRUE(server.isListening());
    show();
    const QUrl url = c.fromResources ? QUrl(QStringLiteral("qrc:/webview_test/colours.html")) : server.url("/colours");
    load(url);

    EXPECT_TRUE(waitForColours({{QPoint(10, 10), qRgb(0, 0, 255)}, {QPoint(200, 150), c.body}}));
    EXPECT_EQ(view->url(), url);
    EXPECT_EQ(view->loadProgress(), 100);
    EXPECT_FALSE(view->isLoading());
}

INSTANTIATE_TEST_SUITE_P(Sources, WebViewItemColours,
                         ::testing::Values(ColourCase{"LoopbackServer", false, qRgb(255, 0, 0)},
                                           ColourCase{"Resources", true, qRgb(0, 255, 0)}),
                         [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

TEST_F(WebViewItem, ClickAndTypedTextInTheWindowReachThePage)
{
    LoopbackPageServer server({{"/form", "<html><body style='margin:0'>"
                                         "<input id='field' style='position:absolute;left:0;top:0;width:300px;height:60px'>"
                                         "<script>window.clicks=0;document.addEventListener('mousedown',"
                                         "function(){window.clicks++;});</script></body></html>"}}, "missing");
    show();
    load(server.url("/form"));

    // The engine drops input before its first composited frame; click until seen.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
            return ask("window.clicks > 0 && document.activeElement.id") == "\"field\"";
        },
        kRuntimeDeadlineMs));
    EXPECT_TRUE(view->hasActiveFocus());

    for (const char key : {'H', 'i', ' ', '4', '2'})
        QTest::keyClick(window.get(), key);
    EXPECT_TRUE(waitForAnswer("document.getElementById('field').value", "\"Hi 42\""));
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    EXPECT_TRUE(waitForAnswer("document.getElementById('field').value", "\"Hi 4\""));
    // Punctuation types its character rather than moving the caret.
    for (const char key : {'%', '.', '(', '$', '5'})
        QTest::keyClick(window.get(), key);
    EXPECT_TRUE(waitForAnswer("document.getElementById('field').value", "\"Hi 4%.($5\""));
    // Scripts answer with JSON values.
    EXPECT_EQ(ask("({n: 6 * 7, list: [1, 'two'], flag: true})"), "{\"flag\":true,\"list\":[1,\"two\"],\"n\":42}");
}

TEST_F(WebViewItem, NavigationSignalsComeInOrderAndARefusedOneLoadsNothing)
{
    const QByteArray fullLink = "style='position:absolute;left:0;top:0;width:320px;height:200px;display:block'";
    LoopbackPageServer server({{"/a", "<html><head><title>A</title></head><body style='margin:0'>"
                                      "<a id='go' href='/b' " + fullLink + ">to b</a></body></html>"},
                               {"/b", "<html><head><title>B</title></head><body style='margin:0'>"
                                      "<a id='go' href='/c' " + fullLink + ">to c</a></body></html>"},
                               {"/c", "<html><head><title>C</title></head><body>c</body></html>"}}, "missing");
    show();
    QSignalSpy titles(view, &WebEngineView::titleChanged);
    load(server.url("/a"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->title() == "A"; }, kRuntimeDeadlineMs));

    root->setProperty("events", QVariantList());
    const QString b = server.url("/b").toString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
            return QTest::qWaitFor([&] { return events().contains("load 2 " + b); }, 2000);
        },
        kRuntimeDeadlineMs))
        << events().join(" | ").toStdString();
    const QStringList seen = events();
    const qsizetype nav = seen.indexOf("nav 0 " + b);
    const qsizetype url = seen.indexOf("url " + b);
    const qsizetype done = seen.indexOf("load 2 " + b);
    ASSERT_GE(nav, 0) << seen.join(" | ").toStdString();
    ASSERT_GE(url, 0) << seen.join(" | ").toStdString();
    const qsizetype started = seen.indexOf(QRegularExpression("load 0 .*"));
    ASSERT_GE(started, 0) << seen.join(" | ").toStdString();
    EXPECT_LT(nav, started);
    EXPECT_LT(started, url);
    EXPECT_LT(url, done);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->title() == "B"; }, kRuntimeDeadlineMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->canGoBack(); }, kRuntimeDeadlineMs));

    // A refused link is asked about and goes nowhere.
    root->setProperty("refuse", "/c");
    root->setProperty("events", QVariantList());
    const QString c = server.url("/c").toString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
            return QTest::qWaitFor([&] { return events().contains("nav 0 " + c); }, 2000);
        },
        kRuntimeDeadlineMs));
    // A script run after the refusal comes back after anything it started.
    EXPECT_EQ(ask("location.pathname"), "\"/b\"");
    EXPECT_EQ(view->url().toString(), b);
    EXPECT_FALSE(events().contains("load 2 " + c));

    // Back goes to the first page and is told as a back-forward navigation.
    WebEngineAction* back = view->action(WebEngineView::Back);
    EXPECT_TRUE(QTest::qWaitFor([&] { return back->isEnabled(); }, kRuntimeDeadlineMs));
    back->trigger();
    EXPECT_TRUE(waitForEvent("load 2 " + server.url("/a").toString()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->title() == "A"; }, kRuntimeDeadlineMs));
    EXPECT_GE(titles.count(), 3);
}

TEST_F(WebViewItem, PagesReachLocalFilesOnlyAsTheSettingsAllow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile data(dir.filePath("data.txt"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("local secret");
    data.close();
    const QString fileUrl = QUrl::fromLocalFile(dir.filePath("data.txt")).toString();
    const QString readFile = "(function(){try{var x=new XMLHttpRequest();x.open('GET','" + fileUrl +
                             "',false);x.send();return x.responseText;}catch(e){return 'refused';}})()";
    QFile local(dir.filePath("page.html"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("<html><body>local page</body></html>");
    local.close();
    LoopbackPageServer server({{"/remote", "<html><body>remote page</body></html>"}}, "missing");

    show();
    // A page from the network never reads a local file.
    load(server.url("/remote"));
    EXPECT_EQ(ask(readFile), "\"refused\"");

    // A local page reads its neighbours while the settings allow it, and not after.
    ASSERT_TRUE(view->settings()->localContentCanAccessFileUrls());
    load(QUrl::fromLocalFile(dir.filePath("page.html")));
    EXPECT_EQ(ask(readFile), "\"local secret\"");
    view->settings()->setLocalContentCanAccessFileUrls(false);
    view->reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ask(readFile) == "\"refused\""; }, kRuntimeDeadlineMs))
        << ask(readFile).toStdString();
}

TEST_F(WebViewItem, PageCallsRegisteredHostObjectsOnlyAndTheHostAnswers)
{
    LoopbackPageServer server({{"/channel", "<html><head><script src='qrc:/qtwebchannel/qwebchannel.js'></script>"
                                            "</head><body><script>new QWebChannel(qt.webChannelTransport, function(ch) {"
                                            " window.names = Object.keys(ch.objects).sort().join();"
                                            " ch.objects.bridge.echo('hello', function(a) { window.reply = a; });"
                                            "});</script></body></html>"}}, "missing");
    show(true);
    load(server.url("/channel"));

    EXPECT_TRUE(waitForAnswer("String(window.reply)", "\"host:hello\""));
    EXPECT_EQ(ask("window.names"), "\"bridge\"");

    // A message naming an object off the channel gets no answer and calls
    // nothing; the registered one sent after it is answered.
    ask("var t = qt.webChannelTransport, original = t.onmessage; window.raw = [];"
        "t.onmessage = function(m) { var d = JSON.parse(m.data);"
        "  if (d.id >= 900) { window.raw.push(d.id); return; } original(m); };"
        "t.send(JSON.stringify({type: 6, object: 'secret', method: 'poke', args: [], id: 900}));"
        "t.send(JSON.stringify({type: 6, object: 'bridge', method: 'echo', args: ['x'], id: 901})); 0");
    EXPECT_TRUE(waitForAnswer("window.raw.join()", "\"901\""));
    EXPECT_EQ(root->property("secretCalls").toInt(), 0);

    // Without a channel the page has no transport at all.
    view->setWebChannel(nullptr);
    EXPECT_TRUE(waitForAnswer("typeof (window.qt && window.qt.webChannelTransport)", "\"undefined\""));
}

TEST_F(WebViewItem, SavesThePageAsHtmlToLocalFilesOnly)
{
    LoopbackPageServer server({{"/save", "<html><head><title>Saved</title></head><body><p id='p'>kept text</p>"
                                         "<script>document.getElementById('p').dataset.live = 'yes';</script>"
                                         "</body></html>"}}, "missing");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    show();
    load(server.url("/save"));
    QSignalSpy saved(view, &WebEngineView::htmlSaved);

    const QUrl remote(QStringLiteral("http://127.0.0.1:9/page.html"));
    view->saveHtml(remote);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved[0][0].toUrl(), remote);
    EXPECT_FALSE(saved[0][1].toBool());

    const QUrl file = QUrl::fromLocalFile(dir.filePath("page.html"));
    view->saveHtml(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() == 2; }, kRuntimeDeadlineMs));
    EXPECT_EQ(saved[1][0].toUrl(), file);
    EXPECT_TRUE(saved[1][1].toBool());
    QFile written(file.toLocalFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray html = written.readAll();
    // The document as it stands now, after its own scripts ran.
    EXPECT_TRUE(html.startsWith("<!doctype html>\n<html>")) << html.left(40).toStdString();
    EXPECT_TRUE(html.contains("data-live=\"yes\"")) << html.toStdString();

    // A folder that does not exist fails and leaves nothing behind.
    const QUrl missing = QUrl::fromLocalFile(dir.filePath("no/such/page.html"));
    view->saveHtml(missing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() == 3; }, kRuntimeDeadlineMs));
    EXPECT_FALSE(saved[2][1].toBool());
    EXPECT_FALSE(QFileInfo::exists(missing.toLocalFile()));
}

// Without the runtime: a failed load, empty answers and refusals, and the
// property rules that hold whatever the page.
class WebViewItemWithoutRuntime : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerWebViewTypes(nullptr);
    }

    QQmlEngine engine;
};

TEST_F(WebViewItemWithoutRuntime, StaysEmptyAndReportsOneFailedLoad)
{
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport ROvuZiv\nItem {\n"
                      " property var requests: []\n property var answers: []\n property alias view: web\n"
                      " WebEngineView { id: web; url: 'http://127.0.0.1:9/never'\n"
                      "  onLoadingChanged: function(r) { requests.push([r.status, r.url, r.errorCode,"
                      " r.errorDomain, r.errorString].join('|')) } }\n"
                      " function run() { web.runJavaScript('1+1', function(v) { answers.push(String(v)) }) }\n}",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* view = root->property("view").value<WebEngineView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->backend(), nullptr);

    const QStringList requests = root->property("requests").toStringList();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0], "3|http://127.0.0.1:9/never|-1|1|the web runtime is not loaded");

    QMetaObject::invokeMethod(root.get(), "run");
    EXPECT_EQ(root->property("answers").toStringList(), QStringList{"undefined"});

    QSignalSpy saved(view, &WebEngineView::htmlSaved);
    view->saveHtml(QUrl::fromLocalFile(QDir::tempPath() + "/never.html"));
    ASSERT_EQ(saved.count(), 1);
    EXPECT_FALSE(saved[0][1].toBool());
    EXPECT_FALSE(view->action(WebEngineView::Back)->isEnabled());
}

TEST_F(WebViewItemWithoutRuntime, PropertiesKeepTheirRules)
{
    WebEngineView view;
    QSignalSpy zooms(&view, &WebEngineView::zoomFactorChanged);
    QSignalSpy unsupported(&view, &WebEngineView::unsupportedFeatureRequested);

    struct ZoomCase {
        double value;
        double expected;
        int emitted;
    };
    for (const ZoomCase& c : {ZoomCase{0.2, 1.0, 0}, ZoomCase{6.0, 1.0, 0}, ZoomCase{qQNaN(), 1.0, 0},
                              ZoomCase{5.0, 5.0, 1}, ZoomCase{5.0, 5.0, 1}, ZoomCase{0.25, 0.25, 2}}) {
        view.setZoomFactor(c.value);
        EXPECT_EQ(view.zoomFactor(), c.expected) << c.value;
        EXPECT_EQ(zooms.count(), c.emitted) << c.value;
    }

    WebEngineAction* back = view.action(WebEngineView::Back);
    EXPECT_EQ(view.action(WebEngineView::Back), back);
    EXPECT_EQ(back->text(), "Back");
    EXPECT_EQ(back->iconName(), "go-previous");
    EXPECT_EQ(view.action(WebEngineView::ViewSource)->text(), "Unsupported action");
    EXPECT_EQ(view.action(WebEngineView::SavePage)->iconName(), "document-save");

    WebEngineView first;
    WebEngineView second;
    view.setDevToolsView(&first);
    view.setDevToolsView(&second);
    EXPECT_EQ(unsupported.count(), 1);
    EXPECT_EQ(unsupported.value(0).value(0).toString(), "devToolsView");

    // Writing url after loadHtml drops the pending text.
    view.loadHtml("<p>x</p>");
    view.setUrl(QUrl("http://127.0.0.1/"));
    EXPECT_EQ(view.url(), QUrl("http://127.0.0.1/"));

    EXPECT_EQ(view.inputMethodQuery(Qt::ImEnabled), QVariant(true));
    view.setSize(QSizeF(200, 100));
    EXPECT_EQ(view.inputMethodQuery(Qt::ImCursorRectangle).toRectF(), QRectF(0, 76, 1, 24));
    EXPECT_EQ(view.profile(), WebEngineProfile::defaultProfile());
}

} // namespace
