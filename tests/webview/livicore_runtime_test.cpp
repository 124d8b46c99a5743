// Our web runtime over Qt WebEngine, driven through its C interface exactly
// as the plug-in drives it: pages from a loopback server render into the
// frames, input reaches the page, navigation is reported in order, scripts
// answer with JSON and local files stay out of a page's reach.
#include "webview_test_support.h"

#include "LivicoreApi.h"
#include "RuntimeLibrary.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

using namespace orv::webview;
using namespace orv::webview::test;

namespace {

// One runtime view with every notification recorded.
class RecordedView {
public:
    explicit RecordedView(int width = 200, int height = 100) : api(builtRuntimeApi())
    {
        view = api.mbCreateWebView();
        s_views[view] = this;
        api.mbOnPaintBitUpdated(view, &RecordedView::onPaint, this);
        api.mbOnTitleChanged(view, &RecordedView::onTitle, this);
        api.mbOnURLChanged(view, &RecordedView::onUrl, this);
        api.mbOnLoadingFinish(view, &RecordedView::onFinish, this);
        api.mbOnConsole(view, &RecordedView::onConsole, this);
        api.mbOnJsQuery(view, &RecordedView::onQuery, this);
        api.qsv_set_callbacks(view, &RecordedView::onNavigation, &RecordedView::onLoadStarted,
                              &RecordedView::onProgress, &RecordedView::onClose);
        api.qsv_set_user_agent(view, "");
        api.qsv_prepare_view(view, "orvwebview-memory:test", "orvwebview-memory:test",
                             [](mbWebView v) { ++s_views[v]->prepared; }, nullptr);
        width_ = width;
        height_ = height;
    }

    ~RecordedView()
    {
        api.qsv_set_callbacks(view, nullptr, nullptr, nullptr, nullptr);
        api.mbDestroyWebView(view);
        s_views.remove(view);
    }

    // Waits for the view, then gives it settings, size and background.
    bool ready(uint64_t flags = 0x7 | 0x80)
    {
        if (!QTest::qWaitFor([&] { return prepared > 0; }, kRuntimeDeadlineMs))
            return false;
        const qsv_settings settings{flags, "UTF-8"};
        api.qsv_set_settings(view, &settings);
        api.mbResize(view, width_, height_);
        api.mbSetZoomFactor(view, 1.0f);
        api.qsv_set_background(view, 0xFFFFFFFF);
        return true;
    }

    bool load(const QByteArray& url)
    {
        const int before = finished;
        api.mbLoadURL(view, url.constData());
        const bool ok = QTest::qWaitFor([&] { return finished > before; }, kRuntimeDeadlineMs);
        if (!ok)
            ADD_FAILURE() << url.constData() << " did not finish; seen: " << events.join(" | ").toStdString();
        return ok;
    }

    // The script's result text, or "<none>" when it had no value.
    QString run(const QByteArray& script)
    {
        struct Result {
            bool done = false;
            QString text;
            const LivicoreApi* api = nullptr;
        } result;
        result.api = &api;
        api.mbRunJs(view, LIVICORE_MAIN_FRAME, script.constData(), false,
                    [](mbWebView, void* param, mbJsExecState es, mbJsValue value) {
                        auto* r = static_cast<Result*>(param);
                        r->text = es ? QString::fromUtf8(r->api->mbJsToString(es, value)) : QStringLiteral("<none>");
                        r->done = true;
                    },
                    &result, nullptr);
        if (!QTest::qWaitFor([&] { return result.done; }, kRuntimeDeadlineMs))
            return QStringLiteral("<timeout>");
        return result.text;
    }

    // The engine drops input that comes before the page's first frame has
    // been composited; a left click is repeated until it is seen.
    bool clickUntil(int x, int y, const std::function<bool()>& seen)
    {
        return QTest::qWaitFor(
            [&] {
                api.mbFireMouseEvent(view, 512, x, y, 0);
                api.mbFireMouseEvent(view, 513, x, y, 1);
                api.mbFireMouseEvent(view, 514, x, y, 0);
                return QTest::qWaitFor(seen, 1000);
            },
            kRuntimeDeadlineMs);
    }

    bool waitForScript(const QByteArray& script, const QString& expected)
    {
        QString last;
        const bool ok = QTest::qWaitFor([&] { return (last = run(script)) == expected; }, kRuntimeDeadlineMs);
        if (!ok)
            ADD_FAILURE() << script.constData() << " gave " << last.toStdString();
        return ok;
    }

    const LivicoreApi& api;
    mbWebView view = nullptr;
    int width_ = 0;
    int height_ = 0;
    int prepared = 0;
    int finished = 0;
    int lastResult = -1;
    QByteArray lastReason;
    QImage frame;
    QStringList events;
    QStringList console;
    QList<QPair<int, QString>> queries;
    QByteArray refuse; // navigations to URLs containing it are refused

private:
    static void onPaint(mbWebView, void* param, const void* pixels, const mbRect*, int width, int height)
    {
        auto* self = static_cast<RecordedView*>(param);
        self->frame = QImage(static_cast<const uchar*>(pixels), width, height, QImage::Format_ARGB32_Premultiplied)
                          .copy();
    }
    static void onTitle(mbWebView, void* param, const char* title)
    {
        static_cast<RecordedView*>(param)->events << QStringLiteral("title %1").arg(QString::fromUtf8(title));
    }
    static void onUrl(mbWebView, void* param, const char* url, bool back, bool forward)
    {
        static_cast<RecordedView*>(param)->events
            << QStringLiteral("url %1 %2 %3").arg(QString::fromUtf8(url)).arg(back).arg(forward);
    }
    static void onFinish(mbWebView, void* param, mbWebFrameHandle, const char* url, int result, const char* reason)
    {
        auto* self = static_cast<RecordedView*>(param);
        self->events << QStringLiteral("finish %1 %2").arg(result).arg(QString::fromUtf8(url));
        self->lastResult = result;
        self->lastReason = reason;
        ++self->finished;
    }
    static void onConsole(mbWebView, void* param, int level, const char* message, const char*, unsigned,
                          const char*)
    {
        static_cast<RecordedView*>(param)->console << QStringLiteral("%1 %2").arg(level).arg(
            QString::fromUtf8(message));
    }
    static void onQuery(mbWebView, void* param, mbJsExecState, int64_t, int number, const char* request)
    {
        static_cast<RecordedView*>(param)->queries << qMakePair(number, QString::fromUtf8(request));
    }
    static int onNavigation(mbWebView v, int type, const char* url, int mainFrame)
    {
        RecordedView* self = s_views.value(v);
        if (!self)
            return 0;
        self->events << QStringLiteral("navigate %1 %2 %3").arg(type).arg(QString::fromUtf8(url)).arg(mainFrame);
        return self->refuse.isEmpty() || !QByteArray(url).contains(self->refuse);
    }
    static void onLoadStarted(mbWebView v)
    {
        if (RecordedView* self = s_views.value(v))
            self->events << QStringLiteral("started");
    }
    static void onProgress(mbWebView, int) {}
    static void onClose(mbWebView v)
    {
        if (RecordedView* self = s_views.value(v))
            self->events << QStringLiteral("close");
    }

    static inline QHash<mbWebView, RecordedView*> s_views;
};

QStringList withPrefixes(const QStringList& events, const QStringList& prefixes)
{
    QStringList kept;
    for (const QString& event : events) {
        for (const QString& prefix : prefixes) {
            if (event.startsWith(prefix)) {
                kept << event;
                break;
            }
        }
    }
    return kept;
}

class LivicoreRuntime : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(builtRuntimeApi().mbCreateWebView, nullptr);
        ASSERT_TRUE(server.isListening());
    }

    LoopbackPageServer server;
};

TEST_F(LivicoreRuntime, PageRendersItsColoursIntoTheFrame)
{
    server.page("/colours",
                "<html><body style='margin:0;background:#ff0000'>"
                "<div style='position:absolute;left:0;top:0;width:50px;height:40px;background:#0000ff'></div>"
                "<div style='position:absolute;left:100px;top:60px;width:100px;height:40px;background:#00ff00'>"
                "</div></body></html>");
    RecordedView view(200, 100);
    ASSERT_TRUE(view.ready());
    ASSERT_TRUE(view.load(server.address("/colours")));
    EXPECT_EQ(view.lastResult, 0);

    const bool painted = QTest::qWaitFor(
        [&] {
            return view.frame.size() == QSize(200, 100) && sameColour(view.frame.pixel(10, 10), qRgb(0, 0, 255)) &&
                   sameColour(view.frame.pixel(75, 20), qRgb(255, 0, 0)) &&
                   sameColour(view.frame.pixel(150, 80), qRgb(0, 255, 0));
        },
        kRuntimeDeadlineMs);
    ASSERT_TRUE(painted) << "last frame " << view.frame.width() << "x" << view.frame.height();

    // A new size gives frames of that size.
    view.api.mbResize(view.view, 120, 80);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return view.frame.size() == QSize(120, 80) && sameColour(view.frame.pixel(110, 70), qRgb(0, 255, 0)); },
        kRuntimeDeadlineMs));
}

TEST_F(LivicoreRuntime, TransparentViewLeavesUnpaintedAreasClear)
{
    server.page("/overlay", "<html><body style='margin:0;background:transparent'>"
                            "<div style='width:50px;height:40px;background:rgba(0,0,255,0.5)'></div></body></html>");
    RecordedView view(200, 100);
    view.api.mbSetTransparent(view.view, true);
    ASSERT_TRUE(view.ready());
    view.api.qsv_set_background(view.view, 0x00000000);
    ASSERT_TRUE(view.load(server.address("/overlay")));
    // Premultiplied: half-transparent blue is (0, 0, ~128) at alpha ~128.
    const bool painted = QTest::qWaitFor(
        [&] {
            if (view.frame.size() != QSize(200, 100))
                return false;
            const QRgb clear = view.frame.pixel(150, 80);
            const QRgb half = view.frame.pixel(10, 10);
            return qAlpha(clear) == 0 && qAbs(qAlpha(half) - 128) <= 2 && qAbs(qBlue(half) - 128) <= 2 &&
                   qRed(half) == 0;
        },
        kRuntimeDeadlineMs);
    EXPECT_TRUE(painted) << std::hex << view.frame.pixel(150, 80) << " " << view.frame.pixel(10, 10);
}

TEST_F(LivicoreRuntime, QrcPagesComeFromTheApplicationResources)
{
    RecordedView view(200, 100);
    ASSERT_TRUE(view.ready());
    ASSERT_TRUE(view.load("qrc:/webview_test/colours.html"));
    EXPECT_EQ(view.lastResult, 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !view.frame.isNull() && sameColour(view.frame.pixel(10, 10), qRgb(0, 0, 255)) &&
                   sameColour(view.frame.pixel(150, 80), qRgb(0, 255, 0));
        },
        kRuntimeDeadlineMs));
    EXPECT_EQ(view.run("document.title"), "From resources");

    // A resource that is not there fails; nothing is fetched elsewhere.
    ASSERT_TRUE(view.load("qrc:/webview_test/missing.html"));
    EXPECT_EQ(view.lastResult, 1);
}

TEST_F(LivicoreRuntime, ClickAndTypedTextReachThePage)
{
    server.page("/input",
                "<html><body style='margin:0'>"
                "<input id='field' style='position:absolute;left:0;top:0;width:200px;height:40px;border:0'>"
                "<div style='height:3000px'></div>"
                "<script>window.clicks=[];document.addEventListener('mousedown',function(e){"
                "window.clicks.push(e.button+':'+e.clientX+','+e.clientY)});"
                "window.doubles=0;document.addEventListener('dblclick',function(){window.doubles++});"
                "window.hover='';document.documentElement.addEventListener('mousemove',function(e){"
                "window.hover='at '+e.clientX+','+e.clientY});"
                "document.documentElement.addEventListener('mouseleave',function(){window.hover+=' left'});"
                "</script></body></html>");
    RecordedView view(200, 100);
    ASSERT_TRUE(view.ready());
    ASSERT_TRUE(view.load(server.address("/input")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.frame.isNull(); }, kRuntimeDeadlineMs));

    const LivicoreApi& api = view.api;
    api.mbSetFocus(view.view);
    ASSERT_TRUE(view.clickUntil(20, 15, [&] { return view.run("String(window.clicks.length > 0)") == "true"; }));
    EXPECT_EQ(view.run("window.clicks[0]"), "0:20,15");
    ASSERT_TRUE(view.waitForScript("document.activeElement.id", "field"));

    // 'a', then 'B' with Shift held, then Backspace removes nothing typed
    // after it: the field reads "aB".
    api.mbFireKeyDownEvent(view.view, 'A', 0, false);
    api.mbFireKeyPressEvent(view.view, 'a', 0, false);
    api.mbFireKeyUpEvent(view.view, 'A', 0, false);
    api.mbFireKeyDownEvent(view.view, 16, 0, false);
    api.mbFireKeyDownEvent(view.view, 'B', 0, false);
    api.mbFireKeyPressEvent(view.view, 'B', 0, false);
    api.mbFireKeyUpEvent(view.view, 'B', 0, false);
    api.mbFireKeyUpEvent(view.view, 16, 0, false);
    // Text without a key, as an input method commits it.
    api.mbFireKeyPressEvent(view.view, 0x00E9, 0, false);
    EXPECT_TRUE(view.waitForScript("document.getElementById('field').value", QString::fromUtf8("aB\xC3\xA9")));

    api.mbFireKeyDownEvent(view.view, 8, 0, false);
    api.mbFireKeyUpEvent(view.view, 8, 0, false);
    EXPECT_TRUE(view.waitForScript("document.getElementById('field').value", "aB"));

    // Editing commands act on the focused field.
    view.api.qsv_edit(view.view, "SelectAll");
    EXPECT_TRUE(view.waitForScript("String(document.activeElement.selectionEnd - document.activeElement.selectionStart)",
                                   "2"));

    // A double click as the window messages give it: down, up, double, up.
    // (The clicks above may already have made one.)
    const int doubles = view.run("String(window.doubles)").toInt();
    api.mbFireMouseEvent(view.view, 513, 100, 70, 1);
    api.mbFireMouseEvent(view.view, 514, 100, 70, 0);
    api.mbFireMouseEvent(view.view, 515, 100, 70, 1);
    api.mbFireMouseEvent(view.view, 514, 100, 70, 0);
    EXPECT_TRUE(view.waitForScript("String(window.doubles)", QString::number(doubles + 1)));

    // Moving without a button hovers; leaving the view is seen by the page.
    api.mbFireMouseEvent(view.view, 512, 120, 60, 0);
    EXPECT_TRUE(view.waitForScript("window.hover", "at 120,60"));
    api.mbFireMouseEvent(view.view, 675, -1, -1, 0);
    EXPECT_TRUE(view.waitForScript("window.hover", "at 120,60 left"));

    // Zoom scales the page's CSS pixels.
    api.mbSetZoomFactor(view.view, 2.0f);
    EXPECT_TRUE(view.waitForScript("String(window.innerWidth)", "100"));
    api.mbSetZoomFactor(view.view, 1.0f);
    EXPECT_TRUE(view.waitForScript("String(window.innerWidth)", "200"));

    // One notch down scrolls the page down.
    api.mbFireMouseWheelEvent(view.view, 100, 80, -120, 0);
    EXPECT_TRUE(view.waitForScript("String(window.scrollY > 0)", "true"));
}

TEST_F(LivicoreRuntime, NavigationIsReportedInOrderAndCanBeRefused)
{
    server.page("/one", "<html><head><title>One</title></head><body style='margin:0'>"
                        "<a id='next' href='/two' style='display:block;width:200px;height:100px'>next</a>"
                        "</body></html>");
    server.page("/two", "<html><head><title>Two</title></head><body>two</body></html>");
    RecordedView view;
    ASSERT_TRUE(view.ready());
    const auto order = [&] {
        return withPrefixes(view.events, {"navigate", "started", "url", "finish"}).join('\n').toStdString();
    };
    const auto lines = [](const QStringList& list) { return list.join('\n').toStdString(); };

    ASSERT_TRUE(view.load(server.address("/one")));
    EXPECT_EQ(view.lastResult, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.events.contains("title One"); }, kRuntimeDeadlineMs));
    const QString one = QString::fromLatin1(server.address("/one"));
    EXPECT_EQ(order(), lines({"navigate 5 " + one + " 1", "started", "url " + one + " 0 0", "finish 0 " + one}));

    // A click on a link is reported as one; history follows.
    view.events.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.frame.isNull(); }, kRuntimeDeadlineMs));
    const QString two = QString::fromLatin1(server.address("/two"));
    ASSERT_TRUE(view.clickUntil(10, 10, [&] { return view.events.contains("navigate 0 " + two + " 1"); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.events.contains("finish 0 " + two); }, kRuntimeDeadlineMs))
        << lines(view.events);
    EXPECT_EQ(withPrefixes(view.events, {"navigate", "started", "url " + two, "finish"}).mid(0, 4).join('\n')
                  .toStdString(),
              lines({"navigate 0 " + two + " 1", "started", view.events.filter("url " + two).value(0),
                     "finish 0 " + two}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.events.contains("url " + two + " 1 0"); }, kRuntimeDeadlineMs))
        << lines(view.events);

    view.events.clear();
    view.api.mbGoBack(view.view);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.events.contains("finish 0 " + one); }, kRuntimeDeadlineMs))
        << lines(view.events);
    EXPECT_TRUE(view.events.contains("navigate 2 " + one + " 1")) << lines(view.events);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.events.contains("url " + one + " 0 1"); }, kRuntimeDeadlineMs))
        << lines(view.events);

    view.events.clear();
    view.api.qsv_reload(view.view, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.events.contains("finish 0 " + one); }, kRuntimeDeadlineMs))
        << lines(view.events);
    EXPECT_EQ(withPrefixes(view.events, {"navigate", "started", "finish"}).join('\n').toStdString(),
              lines({"navigate 3 " + one + " 1", "started", "finish 0 " + one}));

    // A refused navigation leaves the page where it is.
    view.refuse = "/two";
    view.events.clear();
    view.api.mbLoadURL(view.view, server.address("/two").constData());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.events.contains("navigate 5 " + two + " 1"); }, kRuntimeDeadlineMs));
    EXPECT_TRUE(view.waitForScript("document.title", "One"));
    EXPECT_FALSE(view.events.contains("finish 0 " + two));

    // A server that is not there fails with the engine's error code.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QByteArray gone = "http://127.0.0.1:" + QByteArray::number(closed.serverPort()) + "/";
    closed.close();
    view.refuse.clear();
    ASSERT_TRUE(view.load(gone));
    EXPECT_EQ(view.lastResult, 1);
    bool numeric = false;
    EXPECT_LT(view.lastReason.toInt(&numeric), 0);
    EXPECT_TRUE(numeric) << view.lastReason.constData();
}

TEST_F(LivicoreRuntime, ScriptsAnswerWithTheirValueAsText)
{
    RecordedView view;
    ASSERT_TRUE(view.ready());
    view.api.mbLoadHtmlWithBaseUrl(view.view, "<html><body>hi</body></html>", "http://127.0.0.1/");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.finished > 0; }, kRuntimeDeadlineMs));

    const struct {
        const char* script;
        const char* text;
    } cases[] = {
        {"JSON.stringify({a:1,b:[true,'x\\u00e9'],c:null})", "{\"a\":1,\"b\":[true,\"x\xC3\xA9\"],\"c\":null}"},
        {"'plain'", "plain"},
        {"1 + 1", "2"},
        {"[1,'two']", "[1,\"two\"]"},
        {"undefined", "<none>"},
        {"(function(){throw new Error('boom')})()", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(view.run(c.script).toStdString(), c.text) << c.script;

    // The user agent applies to the documents that follow.
    view.api.qsv_set_user_agent(view.view, "OrvTest/1.0");
    const int before = view.finished;
    view.api.mbLoadHtmlWithBaseUrl(view.view, "<html><body>again</body></html>", "http://127.0.0.1/");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.finished > before; }, kRuntimeDeadlineMs));
    EXPECT_EQ(view.run("navigator.userAgent"), "OrvTest/1.0");
    view.api.qsv_set_user_agent(view.view, "");
}

TEST_F(LivicoreRuntime, PageQueriesReachTheHostOutsideTheConsole)
{
    RecordedView view;
    view.api.qsv_set_document_script(view.view, "window.documentScriptRan = (window.documentScriptRan||0) + 1;");
    ASSERT_TRUE(view.ready());
    server.page("/query", "<html><body><script>console.log('plain line');"
                          "window.mbQuery(0, JSON.stringify({id:7,data:'\\u4e2d'}));"
                          "window.mbQuery(1, 'not json');</script></body></html>");
    ASSERT_TRUE(view.load(server.address("/query")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.queries.size() == 2; }, kRuntimeDeadlineMs));
    EXPECT_EQ(view.queries[0].first, 0);
    EXPECT_EQ(QJsonDocument::fromJson(view.queries[0].second.toUtf8()).object(),
              (QJsonObject{{"id", 7}, {"data", QString::fromUtf8("\xE4\xB8\xAD")}}));
    EXPECT_EQ(view.queries[1], qMakePair(1, QString("not json")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.console.contains("1 plain line"); }, kRuntimeDeadlineMs))
        << view.console.join('\n').toStdString();
    for (const QString& line : view.console)
        EXPECT_FALSE(line.contains("livicore")) << line.toStdString();
    // The document script ran once in the new document, before the page.
    EXPECT_EQ(view.run("window.documentScriptRan"), "1");

    // A right click reaches the page's context-menu handling.
    view.run("document.addEventListener('contextmenu',function(e){e.preventDefault();"
             "window.mbQuery(1,JSON.stringify({x:e.clientX,y:e.clientY}))},true)");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            view.api.mbFireMouseEvent(view.view, 516, 30, 20, 2);
            view.api.mbFireMouseEvent(view.view, 517, 30, 20, 0);
            return QTest::qWaitFor([&] { return view.queries.size() > 2; }, 1000);
        },
        kRuntimeDeadlineMs));
    EXPECT_EQ(view.queries.value(2), qMakePair(1, QString("{\"x\":30,\"y\":20}")));
}

TEST_F(LivicoreRuntime, LocalFilesAreReadableOnlyWhereTheSettingsAllow)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(writeFile(folder.filePath("secret.txt"), "top secret"));
    const QByteArray reader =
        "<html><body><script>window.got='pending';var x=new XMLHttpRequest();"
        "x.onload=function(){window.got='read:'+x.responseText};x.onerror=function(){window.got='refused'};"
        "try{x.open('GET','" +
        QUrl::fromLocalFile(folder.filePath("secret.txt")).toEncoded() +
        "');x.send()}catch(e){window.got='refused'}</script></body></html>";
    ASSERT_TRUE(writeFile(folder.filePath("reader.html"), reader));
    server.page("/reader", reader);
    const QByteArray fileUrl = QUrl::fromLocalFile(folder.filePath("reader.html")).toEncoded();

    constexpr uint64_t kBase = 0x1 | 0x2 | 0x4;
    constexpr uint64_t kFileAccess = 0x20;
    const struct {
        const char* name;
        QByteArray url;
        uint64_t flags;
        const char* expected;
    } cases[] = {
        {"web page", server.address("/reader"), kBase | kFileAccess, "refused"},
        {"local page without file access", fileUrl, kBase, "refused"},
        {"local page with file access", fileUrl, kBase | kFileAccess, "read:top secret"},
    };
    for (const auto& c : cases) {
        RecordedView view;
        ASSERT_TRUE(view.ready(c.flags)) << c.name;
        ASSERT_TRUE(view.load(c.url)) << c.name;
        QString got;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (got = view.run("window.got")) != "pending"; }, kRuntimeDeadlineMs))
            << c.name;
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(LivicoreRuntime, StoredProfileKeepsItsDataInItsOwnFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString storage = home.filePath("profile/localstorage");
    const LivicoreApi& api = builtRuntimeApi();
    mbWebView view = api.mbCreateWebView();
    static int prepared = 0;
    prepared = 0;
    api.qsv_prepare_view(view, storage.toUtf8().constData(), home.filePath("profile/cookies.dat").toUtf8().constData(),
                         [](mbWebView) { ++prepared; }, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return prepared > 0; }, kRuntimeDeadlineMs));
    api.mbLoadHtmlWithBaseUrl(view, "<html><body><script>localStorage.setItem('k','v')</script></body></html>",
                              "http://127.0.0.1/");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !QDir(storage).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty(); },
        kRuntimeDeadlineMs));
    api.mbDestroyWebView(view);
}

TEST_F(LivicoreRuntime, HandlesAreDistinctAndCallbacksAnsweredOnce)
{
    const LivicoreApi& api = builtRuntimeApi();
    mbWebView first = api.mbCreateWebView();
    mbWebView second = api.mbCreateWebView();
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(first, second);

    // Before it is prepared a view has no page: a script answers at once
    // without a value.
    int answered = 0;
    api.mbRunJs(first, LIVICORE_MAIN_FRAME, "1 + 1", false,
                [](mbWebView, void* param, mbJsExecState es, mbJsValue) {
                    if (!es)
                        ++*static_cast<int*>(param);
                },
                &answered, nullptr);
    EXPECT_EQ(answered, 1);

    static int prepared = 0;
    prepared = 0;
    api.qsv_prepare_view(second, "orvwebview-memory:once", "orvwebview-memory:once", [](mbWebView) { ++prepared; },
                         nullptr);
    EXPECT_TRUE(QTest::qWaitFor([] { return prepared > 0; }, kRuntimeDeadlineMs));

    int cleared = 0;
    api.qsv_clear_cache([](void*, void* context) { ++*static_cast<int*>(context); }, &cleared);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cleared > 0; }, kRuntimeDeadlineMs));

    api.mbDestroyWebView(first);
    api.mbDestroyWebView(second);
    // A handle it no longer knows is ignored.
    api.mbDestroyWebView(first);
    api.mbResize(first, 10, 10);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(cleared, 1);
}

} // namespace
