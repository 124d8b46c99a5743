// Publishing from the drawing window as a person does it, against the
// loopback API server and object store: the publish panel lists the
// server's factions (by category, found by name, a second page), ideas,
// albums and recommend types; the ticked ones go with the work.
#include "network_walk.h"

namespace e2e {
namespace publish_walk {

// The top bar's "Publish as a work" button, right of Export.
const QPoint publishButton(369, 54);
// The panel, centred on the drawing window: its tabs, the faction
// categories, the search field with its button, the rows of the list (40 px
// apart), the recommend box and the publish button.
namespace panel {
const QRect area(360, 148, 720, 604);
const QPoint factionsTab(428, 319), ideasTab(516, 319), albumsTab(601, 319);
const QPoint portraitsCate(624, 361);
// The faction tab has its categories above the search field (36 px), the
// album tab no search field (40 px): "up" is how far a tab's list sits
// above the factions'.
constexpr int kIdeasUp = 36, kAlbumsUp = 76;
inline QPoint searchField(int up = 0) { return {674, 399 - up}; }
inline QPoint row(int n, int up = 0) { return {715, 442 + 40 * n - up}; }
inline QRect rowBox(int n, int up = 0) { return {388, 426 + 40 * n - up, 640, 32}; }
// "Show more" below the rows shown.
inline QPoint more(int rows, int up = 0) { return {715, 424 + 40 * rows + 22 - up}; }
const QPoint recommendBox(622, 664);
const QPoint publishButton(1014, 712);
const QRect status(384, 676, 400, 28);
} // namespace panel

QJsonArray idsOf(const QJsonObject& belongs, const char* key) { return belongs.value(QLatin1String(key)).toArray(); }

TEST_F(EndToEndNetwork, PublishOffersTheServersListsAndSendsWhatWasTicked)
{
    pointAtServers(true);
    std::optional<ProgramWindow> homeWin = startAtHome(QStringLiteral("p01-home"));
    ASSERT_TRUE(homeWin.has_value());

    const QImage plainHome = grab(homeWin->rect);
    ASSERT_TRUE(actUntil(
        QStringLiteral("p02-canvas"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
        [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }));
    keys(*homeWin, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("800"));
    keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("600"));
    keys(*homeWin, {QStringLiteral("Return")});
    std::optional<ProgramWindow> drawWin;
    ASSERT_TRUE(waitFor(QStringLiteral("p02-canvas"), [&] { return (drawWin = drawWindow()).has_value(); }));
    ASSERT_TRUE(waitBlankCanvas(*drawWin, QStringLiteral("p02-canvas")));
    drag(*drawWin, draw::firstFrom, draw::firstTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("p02-canvas"),
                        [&] { return shareOf(grabIn(*drawWin, draw::firstCovers), isDark) > 0.95; }));
    shot(QStringLiteral("p02-canvas"), *drawWin);

    // The panel opens with the server's lists.
    const QRect middle(300, 100, 840, 700);
    ASSERT_TRUE(clickUntilChanged(*drawWin, publishButton, middle, QStringLiteral("p03-panel"), 5000));
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/api/publish/getFactions"), 1));
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/api/album/getListV2"), 1));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("p03-panel")));
    shot(QStringLiteral("p03-panel"), *drawWin);
    EXPECT_TRUE(m_api.waitForRequests(QStringLiteral("/api/faction/getCates"), 1));
    EXPECT_TRUE(m_api.waitForRequests(QStringLiteral("/api/idea/getList"), 1));
    EXPECT_TRUE(m_api.waitForRequests(QStringLiteral("/api/work/getRecommendTypes"), 1));

    // A category of factions, then its second page.
    const auto ticked = [&](int n, int up = 0) {
        return countIf(grabIn(*drawWin, panel::rowBox(n, up)), isAccentBlue) > 60;
    };
    ASSERT_TRUE(clickUntilChanged(*drawWin, panel::portraitsCate, panel::area, QStringLiteral("p04-category")));
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/api/faction/getByCateId"), 1));
    EXPECT_EQ(lastRequest(QStringLiteral("/api/faction/getByCateId")).queryValue(QStringLiteral("cateId")),
              QStringLiteral("702"));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("p04-category")));
    shot(QStringLiteral("p04-category"), *drawWin);
    ASSERT_TRUE(clickUntilChanged(*drawWin, panel::more(2), panel::area, QStringLiteral("p05-second-page")));
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/api/faction/getByCateId"), 2));
    EXPECT_EQ(lastRequest(QStringLiteral("/api/faction/getByCateId")).queryValue(QStringLiteral("pageNo")),
              QStringLiteral("2"));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("p05-second-page")));
    ASSERT_TRUE(actUntil(QStringLiteral("p05-second-page"), [&] { click(*drawWin, panel::row(2)); },
                         [&] { return ticked(2); }));
    shot(QStringLiteral("p05-second-page"), *drawWin);

    // A faction found by its name.
    click(*drawWin, panel::searchField());
    type(QStringLiteral("Ink"));
    keys(*drawWin, {QStringLiteral("Return")});
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/api/faction/search"), 1));
    EXPECT_EQ(lastRequest(QStringLiteral("/api/faction/search")).queryValue(QStringLiteral("keyword")),
              QStringLiteral("Ink"));
    ASSERT_TRUE(waitFor(QStringLiteral("p06-faction-found"), [&] { return !ticked(2); }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("p06-faction-found")));
    ASSERT_TRUE(actUntil(QStringLiteral("p06-faction-found"), [&] { click(*drawWin, panel::row(1)); },
                         [&] { return ticked(1); }));
    shot(QStringLiteral("p06-faction-found"), *drawWin);

    // An idea found by its name.
    ASSERT_TRUE(clickUntilChanged(*drawWin, panel::ideasTab, panel::area, QStringLiteral("p07-idea")));
    click(*drawWin, panel::searchField(panel::kIdeasUp));
    type(QStringLiteral("Night"));
    keys(*drawWin, {QStringLiteral("Return")});
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/api/idea/getList"), 2));
    EXPECT_EQ(lastRequest(QStringLiteral("/api/idea/getList")).queryValue(QStringLiteral("keyword")),
              QStringLiteral("Night"));
    EXPECT_EQ(lastRequest(QStringLiteral("/api/idea/getList")).queryValue(QStringLiteral("orderType")),
              QStringLiteral("3"));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("p07-idea")));
    ASSERT_TRUE(actUntil(QStringLiteral("p07-idea"), [&] { click(*drawWin, panel::row(1, panel::kIdeasUp)); },
                         [&] { return ticked(1, panel::kIdeasUp); }));
    shot(QStringLiteral("p07-idea"), *drawWin);

    // An album of the second page.
    ASSERT_TRUE(clickUntilChanged(*drawWin, panel::albumsTab, panel::area, QStringLiteral("p08-album")));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("p08-album")));
    ASSERT_TRUE(clickUntilChanged(*drawWin, panel::more(2, panel::kAlbumsUp), panel::area,
                                  QStringLiteral("p08-album")));
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/api/album/getListV2"), 2));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("p08-album")));
    ASSERT_TRUE(actUntil(QStringLiteral("p08-album"), [&] { click(*drawWin, panel::row(2, panel::kAlbumsUp)); },
                         [&] { return ticked(2, panel::kAlbumsUp); }));
    shot(QStringLiteral("p08-album"), *drawWin);

    // The second recommend type, from the box's list by the keyboard.
    ASSERT_TRUE(clickUntilChanged(*drawWin, panel::recommendBox, QRect(0, 0, drawWin->rect.width(), drawWin->rect.height()),
                                  QStringLiteral("p09-recommend")));
    keys(*drawWin, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("p09-recommend")));
    shot(QStringLiteral("p09-recommend"), *drawWin);

    // Published: the work names what was ticked.
    click(*drawWin, panel::publishButton);
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/api/publish/publishWork"), 1, kStepMs));
    ASSERT_TRUE(waitFor(QStringLiteral("p10-published"),
                        [&] { return countIf(grabIn(*drawWin, panel::status), isSuccessGreen) > 40; }));
    shot(QStringLiteral("p10-published"), *drawWin);
    const QJsonObject work =
        QJsonDocument::fromJson(lastRequest(QStringLiteral("/api/publish/publishWork")).body).object().value("work").toObject();
    const QJsonObject belongs = work.value(QStringLiteral("belongs")).toObject();
    EXPECT_EQ(idsOf(belongs, "factionIds"), (QJsonArray{202, 303})) << QJsonDocument(work).toJson().toStdString();
    EXPECT_EQ(idsOf(belongs, "ideaIds"), (QJsonArray{402}));
    EXPECT_EQ(idsOf(belongs, "albumIds"), (QJsonArray{603}));
    EXPECT_EQ(work.value(QStringLiteral("recommendType")).toString(), QStringLiteral("502"));
    EXPECT_EQ(work.value(QStringLiteral("title")).toString(), QStringLiteral("未命名画布"));
    checkOutputs();
}

} // namespace publish_walk
} // namespace e2e
