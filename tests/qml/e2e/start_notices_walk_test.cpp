// The maker's notices at start, against the loopback API server: the
// dictionary's pop-up shows once and is remembered as shown, its banners
// stand above the covers and open their page, and the next start shows only
// the pop-up not seen yet.
#include "network_walk.h"

#include <QBuffer>

namespace e2e {
namespace notices_walk {

const QRgb kBannerColour = qRgb(0xcc, 0x22, 0xcc);
inline bool isBanner(QRgb c) { return near(c, kBannerColour, 24); }

QString pngBase64(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

QJsonObject popup(const char* id, const QString& image)
{
    return {{"show", true}, {"id", id}, {"title", QStringLiteral("新功能")},
            {"content", QStringLiteral("A notice of the maker")}, {"image", image}};
}

class StartNotices : public EndToEndNetwork {
protected:
    void scriptPictures()
    {
        const QJsonObject png{{QStringLiteral("Content-Type"), QStringLiteral("image/png")}};
        const QJsonObject html{{QStringLiteral("Content-Type"), QStringLiteral("text/html; charset=utf-8")}};
        ASSERT_TRUE(m_api.script({{"path", "/pictures/notice-green.png"}, {"headers", png},
                                  {"body_b64", pngBase64({400, 200}, qRgb(0x22, 0xaa, 0x77))}}));
        ASSERT_TRUE(m_api.script({{"path", "/pictures/notice-blue.png"}, {"headers", png},
                                  {"body_b64", pngBase64({400, 200}, qRgb(0x22, 0x55, 0xcc))}}));
        ASSERT_TRUE(m_api.script({{"path", "/pictures/banner.png"}, {"headers", png},
                                  {"body_b64", pngBase64({1200, 160}, kBannerColour)}}));
        ASSERT_TRUE(m_api.script({{"path", "/banner-page"}, {"headers", html},
                                  {"body", "<html><body style=\"margin:0;background:#22aa77\"></body></html>"}}));
    }

    void scriptDictionary(const QJsonArray& popups)
    {
        const QJsonArray banners{QJsonObject{{"id", 7},
                                             {"image", m_api.baseUrl() + QStringLiteral("/pictures/banner.png")},
                                             {"title", QStringLiteral("Spring sale")},
                                             {"link", m_api.baseUrl() + QStringLiteral("/banner-page")}}};
        const QJsonObject data{
            {"encryptedSecret", "secret-from-server"},
            {"staticConfigs",
             QJsonArray{QJsonObject{{"key", "screen.popup"},
                                    {"values", QString::fromUtf8(QJsonDocument(popups).toJson(QJsonDocument::Compact))}},
                        QJsonObject{{"key", "banners"},
                                    {"values", QString::fromUtf8(QJsonDocument(banners).toJson(QJsonDocument::Compact))}}}},
            {"dynamicsConfig", QJsonArray{}}};
        ASSERT_TRUE(m_api.script({{"path", "/api/dictionary/allV2"},
                                  {"json", QJsonObject{{"status", 1}, {"data", data}, {"msg", ""}}}}));
    }

    QString picture(const char* name) const { return m_api.baseUrl() + QStringLiteral("/pictures/") + QLatin1String(name); }

    QString shownPopupIds()
    {
        QSettings settings(dataRoot() + QStringLiteral("/config/orvina.ini"), QSettings::IniFormat);
        return settings.value(QStringLiteral("shownPopupIds")).toString();
    }
};

TEST_F(StartNotices, APopupShowsOnceAndTheBannersOpenTheirPage)
{
    pointAtServers(false);
    scriptPictures();
    scriptDictionary(QJsonArray{popup("notice-1", picture("notice-green.png"))});

    std::optional<ProgramWindow> homeWin = startAtHome(QStringLiteral("n01-popup"));
    ASSERT_TRUE(homeWin.has_value());
    // The pop-up with its picture, over the home.
    ASSERT_TRUE(waitFor(QStringLiteral("n01-popup"),
                        [&] { return countIf(grab(homeWin->rect), isPageGreen) > 40000; }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("n01-popup")));
    shot(QStringLiteral("n01-popup"), *homeWin);
    // Kept among the shown ones as soon as it showed.
    ASSERT_TRUE(waitFor(QStringLiteral("n01-popup"),
                        [&] { return shownPopupIds() == QStringLiteral("[\"notice-1\"]"); }))
        << shownPopupIds().toStdString();

    keys(*homeWin, {QStringLiteral("Escape")});
    ASSERT_TRUE(waitFor(QStringLiteral("n02-banner"), [&] {
        const QImage screen = grab(homeWin->rect);
        return countIf(screen, isPageGreen) == 0 && countIf(screen, isBanner) > 50000;
    }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("n02-banner")));
    shot(QStringLiteral("n02-banner"), *homeWin);

    // The banner opens its page in a web window titled by the banner.
    const QRect banner = boxOf(grab(homeWin->rect), isBanner);
    std::optional<ProgramWindow> page;
    ASSERT_TRUE(actUntil(QStringLiteral("n03-banner-page"), [&] { click(*homeWin, banner.center()); },
                         [&] { return (page = namedWindow(QStringLiteral("Spring sale"))).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("n03-banner-page"), [&] { return shareOf(grab(page->rect), isPageGreen) > 0.5; },
                        kStartMs));
    shot(QStringLiteral("n03-banner-page"), *page);
    EXPECT_FALSE(m_api.requests(QStringLiteral("/banner-page")).isEmpty());
    closeHome(*homeWin, QStringLiteral("n03-banner-page"));

    // The next start: the pop-up seen stays away, the new one shows.
    scriptDictionary(QJsonArray{popup("notice-1", picture("notice-green.png")),
                                popup("notice-2", picture("notice-blue.png"))});
    homeWin = startAtHome(QStringLiteral("n04-second-start"));
    ASSERT_TRUE(homeWin.has_value());
    ASSERT_TRUE(waitFor(QStringLiteral("n04-second-start"),
                        [&] { return countIf(grab(homeWin->rect), isPageBlue) > 40000; }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("n04-second-start")));
    shot(QStringLiteral("n04-second-start"), *homeWin);
    EXPECT_EQ(countIf(grab(homeWin->rect), isPageGreen), 0);
    keys(*homeWin, {QStringLiteral("Escape")});
    ASSERT_TRUE(waitFor(QStringLiteral("n05-all-seen"), [&] {
        const QImage screen = grab(homeWin->rect);
        return countIf(screen, isPageBlue) == 0 && countIf(screen, isBanner) > 50000;
    }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("n05-all-seen")));
    const QImage seen = grab(homeWin->rect);
    saveShot(QStringLiteral("n05-all-seen"), seen);
    EXPECT_EQ(countIf(seen, isPageGreen), 0);
    EXPECT_EQ(shownPopupIds(), QStringLiteral("[\"notice-1\",\"notice-2\"]"));
    closeHome(*homeWin, QStringLiteral("n05-all-seen"));
    checkOutputs();
}

} // namespace notices_walk
} // namespace e2e
