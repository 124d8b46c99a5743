// The market's uploads as a person makes them, against the loopback API
// server and object store: a draft painted and saved on the home, then in
// the market a brush package of brushes ticked in the library and a
// template of that draft, one of them cancelled on its way; then a product
// page of the market's site that asks, through the page channel, for an
// upload of brushes, which the person agrees to and chooses, and the page
// gets the stored key back; then the page of a bought brush package hands
// that brush over, and the brush library takes it in as the market's.
#include "network_walk.h"

namespace e2e {
namespace market_walk {

// The home's top bar, whose buttons end at its right: the market's button.
inline QPoint marketButton(const QRect& window) { return {window.width() - 496, 64}; }
// The market's bar: "My uploads".
const QPoint myUploads(169, 55);
// The uploads page: its kinds and the chooser button of the kind shown.
const QPoint brushKind(261, 207), templateKind(385, 207);
const QPoint chooseButton(100, 255);
// A strip inside a button of the bar or a kind, off its text: filled with
// the accent while its page or kind is the one shown. A page that is still
// filling in (Discover's products arriving) changes as much as a page that
// was switched, so a switch is told by its button.
const QRect discoverFill(15, 42, 6, 26), myUploadsFill(116, 42, 6, 26);
const QRect brushKindFill(196, 194, 6, 26), templateKindFill(340, 194, 6, 26);
const QPoint uploadButton(64, 303), cancelButton(160, 303);
// Where the upload says what went wrong, and the first result row.
const QRect errorLine(24, 330, 600, 24), firstResult(24, 330, 1000, 60);
// The chooser, centred on the window: its rows (36 px for a brush, 60 px
// for a draft with its cover) below the first group's header, and its
// Choose button.
inline QPoint brushRow(int n) { return {554, 201 + 36 * n}; }
const QPoint firstDraftRow(554, 216);
const QPoint chooseOk(737, 623);
// The chooser's count of what is ticked: a tick shows there, a row's hover
// does not.
const QRect chosenCount(330, 608, 260, 32);
// Discover's first product, and its detail's button to its web page.
const QPoint discover(58, 55), firstProduct(124, 260), openPage(681, 720);
// The page below the bar, and the program's question over it.
const QRect pageArea(0, 80, 1120, 680);
const QPoint askedChoose(727, 432);

// A product page of the market's site: one large button asks the program,
// through the page channel, for an upload of brushes; the page shows how it
// ended (blue: the keys came, red: refused) and tells the server. The same
// page under another site's name asks at once.
constexpr char kProductPage[] = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>product</title>
<script src="qrc:/js/qwebchannel.js"></script>
<style>html,body{margin:0;height:100%;background:#22aa77}
button{display:block;width:100%;height:100%;border:0;background:transparent;color:#fff;font-size:28px}</style>
</head><body><button id="ask">Upload brushes</button><script>
new QWebChannel(qt.webChannelTransport, function (channel) {
  var orvina = channel.objects.orvina;
  var ask = function () {
    orvina.requestUpload(1, {ossBucket: 0, ossScene: 3, ossType: 3, space: 3, maxCount: 5, maxSize: 100,
                             folderName: 'product', suffix: '.bru'}, function (id) {
      fetch('/page/asked?id=' + id);
    });
  };
  orvina.uploadFinished.connect(function (id, ok, data, message) {
    window.answered = true;
    document.body.style.background = ok ? '#2255cc' : '#cc2222';
    fetch('/page/report?id=' + id + '&ok=' + ok + '&data=' + encodeURIComponent(data) +
          '&message=' + encodeURIComponent(message));
  });
  // Answered, the button goes to the page of bought brushes.
  document.getElementById('ask').onclick = function () {
    if (window.answered)
      location.href = '/product/brushes';
    else
      ask();
  };
  if (location.hostname === 'localhost')
    ask();
});
</script></body></html>)html";

// The page of a bought brush package: it hands the package over through the
// page channel as soon as it is there and shows how that ended (blue: the
// brushes are in the library, red: not). Its button then goes to the
// product page under another site's name, which asks as soon as it is there.
constexpr char kBrushesPage[] = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>brushes</title>
<script src="qrc:/js/qwebchannel.js"></script>
<style>html,body{margin:0;height:100%;background:#22aa77}
button{display:block;width:100%;height:100%;border:0;background:transparent;color:#fff;font-size:28px}</style>
</head><body><button id="next">Bought brushes</button><script>
new QWebChannel(qt.webChannelTransport, function (channel) {
  var orvina = channel.objects.orvina;
  orvina.brushesTaken.connect(function (id, ok, message) {
    document.body.style.background = ok ? '#2255cc' : '#cc2222';
    fetch('/page/brushes?id=' + id + '&ok=' + ok + '&message=' + encodeURIComponent(message));
  });
  orvina.takeBrushes({url: location.origin + '/files/bought.bru', name: 'Bought brushes'}, function (id) {
    fetch('/page/brushes-asked?id=' + id);
  });
  document.getElementById('next').onclick = function () {
    location.href = 'http://localhost:' + location.port + '/product/detail?elsewhere=1';
  };
});
</script></body></html>)html";


TEST_F(EndToEndNetwork, MarketUploadsBrushesAndATemplateAndAPageAsksForOne)
{
    pointAtServers(true);
    std::optional<ProgramWindow> homeWin = startAtHome(QStringLiteral("m01-home"));
    ASSERT_TRUE(homeWin.has_value());

    // A draft to make a template of.
    ASSERT_TRUE(paintADraft(homeWin, QStringLiteral("m02-draft")));
    shot(QStringLiteral("m02-draft"), *homeWin);

    // The market, on its own page of uploads.
    std::optional<ProgramWindow> market;
    ASSERT_TRUE(actUntil(QStringLiteral("m03-market"), [&] { click(*homeWin, marketButton(homeWin->rect)); },
                         [&] { return (market = namedWindow(QStringLiteral("Market"))).has_value(); }));
    ASSERT_TRUE(waitDrawn(*market, QStringLiteral("m03-market")));
    shot(QStringLiteral("m03-market"), *market);
    ASSERT_TRUE(clickUntilShown(*market, myUploads, myUploadsFill, QStringLiteral("m04-uploads")));
    ASSERT_TRUE(waitStill(*market, QStringLiteral("m04-uploads")));
    shot(QStringLiteral("m04-uploads"), *market);

    // A brush package: two brushes ticked in the library's list.
    ASSERT_TRUE(clickUntilShown(*market, brushKind, brushKindFill, QStringLiteral("m05-brushes")));
    ASSERT_TRUE(clickUntilChanged(*market, chooseButton, QRect(200, 100, 720, 560), QStringLiteral("m05-brushes"), 5000));
    ASSERT_TRUE(waitStill(*market, QStringLiteral("m05-brushes")));
    shot(QStringLiteral("m05-brushes"), *market);
    const QRect chooserArea(320, 100, 480, 560);
    ASSERT_TRUE(clickUntilChanged(*market, brushRow(0), chosenCount, QStringLiteral("m05-brushes"), 20));
    ASSERT_TRUE(clickUntilChanged(*market, brushRow(1), chosenCount, QStringLiteral("m05-brushes"), 20));
    ASSERT_TRUE(waitStill(*market, QStringLiteral("m05-brushes")));
    shot(QStringLiteral("m05-brushes-ticked"), *market);
    ASSERT_TRUE(clickUntilChanged(*market, chooseOk, chooserArea, QStringLiteral("m06-brush-package"), 5000));
    ASSERT_TRUE(waitStill(*market, QStringLiteral("m06-brush-package")));
    click(*market, uploadButton);
    ASSERT_TRUE(waitFor(QStringLiteral("m06-brush-package"),
                        [&] { return countIf(grabIn(*market, firstResult), isSuccessGreen) > 30; }));
    shot(QStringLiteral("m06-brush-package"), *market);
    const auto storedWith = [&](const QString& suffix) {
        QStringList keys;
        for (const auto& object : storedObjects())
            if (object.second.startsWith(QLatin1String("commodity/")) && object.second.endsWith(suffix))
                keys << object.second;
        return keys;
    };
    ASSERT_EQ(storedWith(QStringLiteral(".bru")).size(), 1);
    EXPECT_GT(storedContent(storedWith(QStringLiteral(".bru")).at(0)).size(), 100);

    // A template of the draft, cancelled on its way and then sent whole.
    ASSERT_TRUE(clickUntilShown(*market, templateKind, templateKindFill, QStringLiteral("m07-template")));
    ASSERT_TRUE(clickUntilChanged(*market, chooseButton, chooserArea, QStringLiteral("m07-template"), 5000));
    ASSERT_TRUE(waitStill(*market, QStringLiteral("m07-template")));
    ASSERT_TRUE(clickUntilChanged(*market, firstDraftRow, chosenCount, QStringLiteral("m07-template"), 20));
    ASSERT_TRUE(waitStill(*market, QStringLiteral("m07-template")));
    shot(QStringLiteral("m07-template"), *market);
    ASSERT_TRUE(clickUntilChanged(*market, chooseOk, chooserArea, QStringLiteral("m07-template"), 5000));
    ASSERT_TRUE(waitStill(*market, QStringLiteral("m07-template")));
    ASSERT_TRUE(m_oss.store().addFault({{"method", "PUT"}, {"key", "commodity/"}, {"hold", true}}));
    const int held = m_oss.store().heldCount();
    ASSERT_TRUE(actUntil(QStringLiteral("m08-cancelled"), [&] { click(*market, uploadButton); },
                         [&] { return m_oss.store().heldCount() > held; }));
    shot(QStringLiteral("m08-uploading"), *market);
    click(*market, cancelButton);
    ASSERT_TRUE(m_oss.store().release());
    ASSERT_TRUE(waitFor(QStringLiteral("m08-cancelled"),
                        [&] { return countIf(grabIn(*market, errorLine), isDangerRed) > 30; }));
    ASSERT_TRUE(waitStill(*market, QStringLiteral("m08-cancelled")));
    shot(QStringLiteral("m08-cancelled"), *market);
    click(*market, uploadButton);
    ASSERT_TRUE(waitFor(QStringLiteral("m09-template-sent"),
                        [&] { return countIf(grabIn(*market, firstResult), isSuccessGreen) > 30; }));
    ASSERT_TRUE(waitStill(*market, QStringLiteral("m09-template-sent")));
    shot(QStringLiteral("m09-template-sent"), *market);
    // The store holds the package of the first try too (cancelled after its
    // transfer) and the one sent whole; each is a draft package.
    const QStringList templates = storedWith(QStringLiteral(".orv"));
    ASSERT_FALSE(templates.isEmpty());
    EXPECT_GT(storedContent(templates.last()).size(), 1000);

    // A product's page of the market's site asks for an upload.
    const QJsonObject html{{QStringLiteral("Content-Type"), QStringLiteral("text/html; charset=utf-8")}};
    ASSERT_TRUE(m_api.script({{"path", "/product/detail"}, {"headers", html}, {"body", QString::fromLatin1(kProductPage)}}));
    ASSERT_TRUE(m_api.script({{"path", "/page/report"}, {"body", "ok"}}));
    ASSERT_TRUE(m_api.script({{"path", "/page/asked"}, {"body", "ok"}}));
    ASSERT_TRUE(clickUntilShown(*market, discover, discoverFill, QStringLiteral("m10-product")));
    ASSERT_TRUE(waitStill(*market, QStringLiteral("m10-product")));
    ASSERT_TRUE(clickUntilChanged(*market, firstProduct, QRect(0, 80, 1120, 680), QStringLiteral("m10-product")));
    ASSERT_TRUE(waitStill(*market, QStringLiteral("m10-product")));
    shot(QStringLiteral("m10-product"), *market);
    click(*market, openPage);
    ASSERT_TRUE(waitFor(QStringLiteral("m11-page"), [&] { return shareOf(grabIn(*market, pageArea), isPageGreen) > 0.8; },
                        kStartMs));
    shot(QStringLiteral("m11-page"), *market);

    // The page asks; the program asks the person first.
    const qsizetype stored = storedObjects().size();
    ASSERT_TRUE(actUntil(QStringLiteral("m12-asked"), [&] { click(*market, pageArea.center()); },
                         [&] { return !m_api.requests(QStringLiteral("/page/asked")).isEmpty(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("m12-asked"),
                        [&] { return shareOf(grabIn(*market, pageArea), isPageGreen) < 0.6; }));
    ASSERT_TRUE(waitStill(*market, QStringLiteral("m12-asked")));
    shot(QStringLiteral("m12-asked"), *market);
    EXPECT_EQ(storedObjects().size(), stored) << "nothing goes before the person agrees";

    // The person agrees and chooses one brush; the page gets its key.
    ASSERT_TRUE(clickUntilChanged(*market, askedChoose, chooserArea, QStringLiteral("m13-chosen"), 5000));
    ASSERT_TRUE(waitStill(*market, QStringLiteral("m13-chosen")));
    ASSERT_TRUE(clickUntilChanged(*market, brushRow(2), chosenCount, QStringLiteral("m13-chosen"), 20));
    ASSERT_TRUE(waitStill(*market, QStringLiteral("m13-chosen")));
    shot(QStringLiteral("m13-chosen"), *market);
    click(*market, chooseOk);
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/page/report"), 1, kStepMs));
    ASSERT_TRUE(waitFor(QStringLiteral("m14-page-answered"),
                        [&] { return shareOf(grabIn(*market, pageArea), isPageBlue) > 0.8; }));
    shot(QStringLiteral("m14-page-answered"), *market);
    const orv::test::ApiRequest report = lastRequest(QStringLiteral("/page/report"));
    EXPECT_EQ(report.queryValue(QStringLiteral("ok")), QStringLiteral("true")) << report.query.toStdString();
    EXPECT_EQ(report.queryValue(QStringLiteral("id")), lastRequest(QStringLiteral("/page/asked")).queryValue("id"));
    const QJsonArray answer = QJsonDocument::fromJson(report.queryValue(QStringLiteral("data")).toUtf8()).array();
    ASSERT_EQ(answer.size(), 1) << report.query.toStdString();
    const QString key = answer.at(0).toObject().value(QStringLiteral("brushPath")).toString();
    EXPECT_TRUE(key.startsWith(QLatin1String("commodity/")) && key.endsWith(QLatin1String(".bru"))) << key.toStdString();
    EXPECT_GT(storedContent(key).size(), 100);
    EXPECT_EQ(answer.at(0).toObject().value(QStringLiteral("names")).toArray().size(), 1);

    // The brush just sent comes back as a bought one: the page of the
    // package hands it over and the brush library takes it in as the
    // market's.
    ASSERT_TRUE(m_api.serveFile(QStringLiteral("/files/bought.bru"), storedContent(key)));
    ASSERT_TRUE(m_api.script({{"path", "/product/brushes"}, {"headers", html}, {"body", QString::fromLatin1(kBrushesPage)}}));
    ASSERT_TRUE(m_api.script({{"path", "/page/brushes"}, {"body", "ok"}}));
    ASSERT_TRUE(m_api.script({{"path", "/page/brushes-asked"}, {"body", "ok"}}));
    click(*market, pageArea.center());
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/page/brushes"), 1, kStepMs));
    ASSERT_TRUE(waitFor(QStringLiteral("m15-brushes-taken"),
                        [&] { return shareOf(grabIn(*market, pageArea), isPageBlue) > 0.8; }));
    shot(QStringLiteral("m15-brushes-taken"), *market);
    const orv::test::ApiRequest taken = lastRequest(QStringLiteral("/page/brushes"));
    EXPECT_EQ(taken.queryValue(QStringLiteral("ok")), QStringLiteral("true")) << taken.query.toStdString();
    EXPECT_EQ(taken.queryValue(QStringLiteral("id")), lastRequest(QStringLiteral("/page/brushes-asked")).queryValue("id"));
    EXPECT_FALSE(m_api.requests(QStringLiteral("/files/bought.bru")).isEmpty());
    ASSERT_TRUE(waitFor(QStringLiteral("m15-brushes-taken"), [&] {
        for (const QString& log : logFiles()) {
            QFile file(log);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains("[Brush][MarketImport][EngineResult] success= true"))
                return true;
        }
        return false;
    }));

    // The same page from another site asks too: refused without a question.
    const qsizetype objects = storedObjects().size();
    click(*market, pageArea.center());
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/page/report"), 2, kStepMs));
    ASSERT_TRUE(waitFor(QStringLiteral("m16-other-site-refused"),
                        [&] { return shareOf(grabIn(*market, pageArea), isPageRed) > 0.8; }));
    shot(QStringLiteral("m16-other-site-refused"), *market);
    const orv::test::ApiRequest refusal = lastRequest(QStringLiteral("/page/report"));
    EXPECT_EQ(refusal.queryValue(QStringLiteral("ok")), QStringLiteral("false"));
    EXPECT_TRUE(refusal.queryValue(QStringLiteral("message")).startsWith(QLatin1String("refused")))
        << refusal.query.toStdString();
    EXPECT_EQ(storedObjects().size(), objects);
    // The program's warning of the refusal is no QML problem.
    checkOutputs();
}

} // namespace market_walk
} // namespace e2e
