// A template bought in the market as a person receives it, against the
// loopback API server and object store: a draft of the home goes up to the
// cloud desk as a draft package, which then stands for the bought template;
// the market's product page asks which of its templates are on the home
// already and hands the package over with its seller, and the template
// lands on the home with the seller kept as its author.
#include "network_walk.h"

namespace e2e {
namespace market_template_walk {

// The home's top bar: the market's and the cloud desk's buttons.
inline QPoint marketButton(const QRect& window) { return {window.width() - 496, 64}; }
inline QPoint deskButton(const QRect& window) { return {window.width() - 452, 64}; }
// The desk: its templates tab, upload button, the chooser's first draft
// and its Choose button.
const QPoint templatesTab(386, 59), deskUpload(1000, 59);
const QPoint firstDraftRow(514, 176), chooseOk(697, 584);
const QRect chooserArea(280, 60, 480, 560);
// The market: Discover, its first product and that product's page.
const QPoint discover(58, 55), firstProduct(124, 260), openPage(681, 720);
const QRect discoverFill(15, 42, 6, 26);
const QRect pageArea(0, 80, 1120, 680);
// The home's second cover, signed in (below the cloud bar).
const QRect secondCover(514, 169, 217, 163);

// A product page of the market's site for a template: on load it asks
// which of its template's drafts are on the home; its button hands the
// package over. Blue once the program took it in, red if it refused.
constexpr char kTemplatePage[] = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>template</title>
<script src="qrc:/js/qwebchannel.js"></script>
<style>html,body{margin:0;height:100%;background:#22aa77}
button{display:block;width:100%;height:100%;border:0;background:transparent;color:#fff;font-size:28px}</style>
</head><body><button id="take">Get the template</button><script>
var params = new URLSearchParams(location.search);
new QWebChannel(qt.webChannelTransport, function (channel) {
  var orvina = channel.objects.orvina;
  orvina.templatesPresent([params.get('draft'), 'not-a-draft-here'], function (present) {
    fetch('/page/present?ids=' + encodeURIComponent(JSON.stringify(present)));
  });
  orvina.templateTaken.connect(function (id, ok, message) {
    document.body.style.background = ok ? '#2255cc' : '#cc2222';
    fetch('/page/taken?id=' + id + '&ok=' + ok + '&message=' + encodeURIComponent(message));
  });
  document.getElementById('take').onclick = function () {
    orvina.takeTemplate({url: location.origin + '/files/bought.orv', sellerId: 4242,
                         sellerNick: '卖家小王', name: 'Sunset'}, function (id) {
      fetch('/page/asked?id=' + id);
    });
  };
});
</script></body></html>)html";

int draftsOnDisk(const QString& home)
{
    int n = 0;
    QDirIterator it(home, {QStringLiteral("info")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        n += QFileInfo(it.next()).absolutePath().contains(QStringLiteral("/drafts/")) ? 1 : 0;
    return n;
}

TEST_F(EndToEndNetwork, MarketHandsOverABoughtTemplateWithItsSeller)
{
    pointAtServers(true);
    std::optional<ProgramWindow> homeWin = startAtHome(QStringLiteral("t01-home"));
    ASSERT_TRUE(homeWin.has_value());
    ASSERT_TRUE(paintADraft(homeWin, QStringLiteral("t02-draft")));
    const QString draftId = QFileInfo(draftFolder()).fileName();
    ASSERT_FALSE(draftId.isEmpty());

    // The draft goes up to the desk as a template: a draft package.
    std::optional<ProgramWindow> desk;
    ASSERT_TRUE(actUntil(QStringLiteral("t03-package"), [&] { click(*homeWin, deskButton(homeWin->rect)); },
                         [&] { return (desk = namedWindow(QStringLiteral("Cloud desk"))).has_value(); }));
    ASSERT_TRUE(waitDrawn(*desk, QStringLiteral("t03-package")));
    ASSERT_TRUE(clickUntilChanged(*desk, templatesTab, QRect(0, 30, 1040, 60), QStringLiteral("t03-package")));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("t03-package")));
    ASSERT_TRUE(clickUntilChanged(*desk, deskUpload, chooserArea, QStringLiteral("t03-package"), 5000));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("t03-package")));
    ASSERT_TRUE(clickUntilChanged(*desk, firstDraftRow, chooserArea, QStringLiteral("t03-package"), 50));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("t03-package")));
    ASSERT_TRUE(clickUntilChanged(*desk, chooseOk, chooserArea, QStringLiteral("t03-package"), 5000));
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/api/cloud/uploadFile"), 1, kStepMs));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("t03-package")));
    shot(QStringLiteral("t03-package"), *desk);
    QByteArray package;
    for (const auto& object : storedObjects())
        if (object.second.endsWith(QLatin1String(".orv")))
            package = storedContent(object.second);
    ASSERT_GT(package.size(), 1000);
    ASSERT_TRUE(m_api.serveFile(QStringLiteral("/files/bought.orv"), package));
    click(*desk, QPoint(desk->rect.width() - 23, 16));
    ASSERT_TRUE(waitFor(QStringLiteral("t03-package"), [&] { return !namedWindow(QStringLiteral("Cloud desk")).has_value(); }));

    // The market's product page of the template.
    const QJsonObject html{{QStringLiteral("Content-Type"), QStringLiteral("text/html; charset=utf-8")}};
    ASSERT_TRUE(m_api.script({{"path", "/product/detail"}, {"headers", html}, {"body", QString::fromUtf8(kTemplatePage)}}));
    for (const char* path : {"/page/present", "/page/taken", "/page/asked"})
        ASSERT_TRUE(m_api.script({{"path", path}, {"body", "ok"}}));
    std::optional<ProgramWindow> market;
    ASSERT_TRUE(actUntil(QStringLiteral("t04-product"), [&] { click(*homeWin, marketButton(homeWin->rect)); },
                         [&] { return (market = namedWindow(QStringLiteral("Market"))).has_value(); }));
    ASSERT_TRUE(waitDrawn(*market, QStringLiteral("t04-product")));
    ASSERT_TRUE(clickUntilShown(*market, discover, discoverFill, QStringLiteral("t04-product")));
    ASSERT_TRUE(waitStill(*market, QStringLiteral("t04-product")));
    ASSERT_TRUE(clickUntilChanged(*market, firstProduct, pageArea, QStringLiteral("t04-product")));
    ASSERT_TRUE(waitStill(*market, QStringLiteral("t04-product")));
    shot(QStringLiteral("t04-product"), *market);
    // The product page's address carries the template's draft id here, as
    // a template's page names its drafts.
    ASSERT_TRUE(m_api.script({{"path", "/product/detail"}, {"headers", html},
                              {"body", QString::fromUtf8(kTemplatePage).replace(
                                           QStringLiteral("params.get('draft')"), QLatin1Char('\'') + draftId + QLatin1Char('\''))}}));
    click(*market, openPage);
    ASSERT_TRUE(waitFor(QStringLiteral("t05-page"), [&] { return shareOf(grabIn(*market, pageArea), isPageGreen) > 0.8; },
                        kStartMs));
    shot(QStringLiteral("t05-page"), *market);

    // The page learns which of its drafts are on the home already.
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/page/present"), 1, kStepMs));
    EXPECT_EQ(lastRequest(QStringLiteral("/page/present")).queryValue(QStringLiteral("ids")),
              QStringLiteral("[\"%1\"]").arg(draftId));

    // The page hands the bought template over: it lands on the home.
    ASSERT_TRUE(actUntil(QStringLiteral("t06-taken"), [&] { click(*market, pageArea.center()); },
                         [&] { return !m_api.requests(QStringLiteral("/page/asked")).isEmpty(); }));
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/page/taken"), 1, kStepMs));
    ASSERT_TRUE(waitFor(QStringLiteral("t06-taken"), [&] { return shareOf(grabIn(*market, pageArea), isPageBlue) > 0.8; }));
    shot(QStringLiteral("t06-taken"), *market);
    EXPECT_EQ(lastRequest(QStringLiteral("/page/taken")).queryValue(QStringLiteral("ok")), QStringLiteral("true"))
        << lastRequest(QStringLiteral("/page/taken")).query.toStdString();
    EXPECT_FALSE(m_api.requests(QStringLiteral("/files/bought.orv")).isEmpty());
    ASSERT_TRUE(waitFor(QStringLiteral("t06-taken"), [&] { return draftsOnDisk(m_home.path()) >= 2; }));

    // The draft store was asked to import it as the seller's: the
    // store's records are sealed, its log line says so.
    ASSERT_TRUE(waitFor(QStringLiteral("t06-taken"), [&] {
        for (const QString& log : logFiles()) {
            QFile file(log);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains("importMarketOrvFileAsync"))
                return true;
        }
        return false;
    }));
    QByteArray said;
    for (const QString& log : logFiles()) {
        QFile file(log);
        if (file.open(QIODevice::ReadOnly))
            said += file.readAll();
    }
    const qsizetype at = said.indexOf("importMarketOrvFileAsync");
    EXPECT_TRUE(said.mid(at, said.indexOf('\n', at) - at).contains("seller: 4242")) << said.mid(at, 300).toStdString();

    click(*market, QPoint(market->rect.width() - 23, 16));
    ASSERT_TRUE(waitFor(QStringLiteral("t07-home"), [&] { return !namedWindow(QStringLiteral("Market")).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("t07-home"), [&] { return countIf(grabIn(*homeWin, secondCover), isDark) > 20; }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("t07-home")));
    shot(QStringLiteral("t07-home"), *homeWin);
    checkOutputs();
}

} // namespace market_template_walk
} // namespace e2e
