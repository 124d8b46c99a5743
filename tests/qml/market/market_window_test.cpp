// The market window: every route opens its page; browsing, searching and a
// product's detail; uploading product media; server trouble told in the
// window.
#include "market_driver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlProperty>

namespace {

using namespace orv::test::market;
using orv::test::ApiRequest;

QJsonObject productJson(int id, const QString& title, const QString& nick, const QString& cover, double price,
                        const QString& description)
{
    return {{"id", id},
            {"title", title},
            {"coverUrl", cover},
            {"price", price},
            {"description", description},
            {"user", QJsonObject{{"id", id * 10}, {"nick", nick}}}};
}

QJsonObject okReply(const QJsonValue& data)
{
    return {{"json", QJsonObject{{"status", 1}, {"msg", ""}, {"data", data}}}};
}

QJsonObject htmlPage(const QString& title)
{
    return {{"headers", QJsonObject{{"Content-Type", "text/html; charset=utf-8"}}},
            {"body", "<!doctype html><html><head><title>" + title + "</title></head><body><h1>" + title
                         + "</h1></body></html>"}};
}

class MarketWindow : public MarketScreenTest {
protected:
    // Two products with covers the server serves.
    QJsonArray catalogue()
    {
        EXPECT_TRUE(server->serveFile(QStringLiteral("/files/ink.png"), pngBytes(64, 48, Qt::red)));
        EXPECT_TRUE(server->serveFile(QStringLiteral("/files/paper.png"), pngBytes(64, 48, Qt::darkGreen)));
        return {productJson(1, QStringLiteral("Ink brushes"), QStringLiteral("Mei"),
                            server->url(QStringLiteral("/files/ink.png")), 12, QStringLiteral("Twelve wet ink brushes.")),
                productJson(2, QStringLiteral("Paper textures"), QStringLiteral("Lin"),
                            server->url(QStringLiteral("/files/paper.png")), 8,
                            QStringLiteral("Six papers & one canvas."))};
    }
    QString webTitle()
    {
        QQuickItem* view = shown(QStringLiteral("productWebView"));
        return view ? view->property("title").toString() : QString();
    }
    QUrl webUrl()
    {
        QQuickItem* view = shown(QStringLiteral("productWebView"));
        return view ? view->property("url").toUrl() : QUrl();
    }
};

TEST_F(MarketWindow, EachRouteOpensItsPage)
{
    QString why;
    ASSERT_TRUE(loadWebView(&why)) << why.toStdString();
    const QJsonArray products = catalogue();
    ASSERT_TRUE(answer(QStringLiteral("/api/discover/getList"), okReply(QJsonObject{{"list", products}})));
    ASSERT_TRUE(answer(QStringLiteral("/product/help"), htmlPage(QStringLiteral("Market help"))));
    ASSERT_TRUE(answer(QStringLiteral("/product/usageguide"), htmlPage(QStringLiteral("Usage guide"))));
    ASSERT_TRUE(answer(QStringLiteral("/pages/spring"), htmlPage(QStringLiteral("Spring sale"))));

    struct Case {
        const char* shot;
        QString route;
        QVariantMap argument;
        QString item;
        QString expected; // the item's text, or the web page's title
    };
    const QVariantMap inkBrushes = products.at(0).toObject().toVariantMap();
    const std::vector<Case> cases = {
        {"home", "/product/home", {}, "productCardTitle", "Ink brushes"},
        {"detail", "/product/detail", {{"product", inkBrushes}}, "productDetailTitle", "Ink brushes"},
        {"detail-by-id", "/product/detail", {{"id", 77}}, "productDetailTitle", "Product 77"},
        {"mine", "/product/mine", {}, "productUploadButton", "Upload"},
        {"help", "/product/help", {}, "productWebView", "Market help"},
        {"usage-guide", "/product/usageguide", {}, "productWebView", "Usage guide"},
        {"web5", "/web5", {{"url", server->url(QStringLiteral("/pages/spring"))}}, "productWebView", "Spring sale"},
        // Only web addresses are opened in the view.
        {"web5-refused", "/web5", {{"url", "javascript:alert(1)"}}, "productWebProblem",
         "This page has no web address to open."},
        {"web5-file", "/web5", {{"url", "file:///etc/passwd"}}, "productWebProblem",
         "This page has no web address to open."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        ASSERT_NE(openRoute(c.route, c.argument), nullptr);
        EXPECT_EQ(window->title(), QStringLiteral("Market"));
        if (c.item == QStringLiteral("productWebView")) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return webTitle() == c.expected; }, kUiMs))
                << webTitle().toStdString();
        } else {
            EXPECT_TRUE(waitTextIs(c.item, c.expected)) << text(c.item).toStdString();
        }
        screenshot(QStringLiteral("market-") + c.shot);
        closeAll();
    }
    EXPECT_TRUE(qmlProblems().isEmpty()) << qmlProblems().join('\n').toStdString();
}

TEST_F(MarketWindow, BrowsesSearchesOpensADetailAndComesBack)
{
    QString why;
    ASSERT_TRUE(loadWebView(&why)) << why.toStdString();
    const QJsonArray products = catalogue();
    ASSERT_TRUE(answer(QStringLiteral("/api/discover/getList"), okReply(QJsonObject{{"list", products}})));
    ASSERT_TRUE(answer(QStringLiteral("/api/product/search"),
                       okReply(QJsonObject{{"list", QJsonArray{products.at(1)}}, {"hasMore", false}})));
    ASSERT_TRUE(answer(QStringLiteral("/product/detail"), htmlPage(QStringLiteral("Paper textures page"))));

    ASSERT_NE(openRoute(QStringLiteral("/product/home")), nullptr);
    ASSERT_TRUE(waitShown(QStringLiteral("productCard_1")));
    EXPECT_EQ(text(QStringLiteral("productBrowseTitle")), QStringLiteral("Discover"));
    // The covers come from the addresses the server gave.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* cover = shownIn(QStringLiteral("productCard_0"), QStringLiteral("productCardCover"));
        return cover && cover->property("status").toInt() == 1;
    }, kUiMs));
    screenshot(QStringLiteral("market-discover"));

    const QString keyword = QStringLiteral("纸 & paper");
    typeInto(QStringLiteral("productSearchField"), keyword, true);
    ASSERT_TRUE(server->waitForRequests(QStringLiteral("/api/product/search"), 1, kUiMs));
    const ApiRequest search = server->requests(QStringLiteral("/api/product/search")).first();
    EXPECT_EQ(search.queryValue(QStringLiteral("keyword")), keyword);
    EXPECT_EQ(search.queryValue(QStringLiteral("pageNo")), QStringLiteral("1"));
    ASSERT_TRUE(waitTextHas(QStringLiteral("productBrowseTitle"), keyword));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("productCard_1")) == nullptr; }, kUiMs));
    EXPECT_EQ(shownIn(QStringLiteral("productCard_0"), QStringLiteral("productCardTitle"))->property("text").toString(),
              QStringLiteral("Paper textures"));

    click(QStringLiteral("productCard_0"));
    ASSERT_TRUE(waitTextIs(QStringLiteral("productDetailTitle"), QStringLiteral("Paper textures")));
    EXPECT_EQ(text(QStringLiteral("productDetailAuthor")), QStringLiteral("By Lin"));
    EXPECT_EQ(text(QStringLiteral("productDetailPrice")), QStringLiteral("¥8"));
    EXPECT_EQ(text(QStringLiteral("productDetailDescription")), QStringLiteral("Six papers & one canvas."));
    screenshot(QStringLiteral("market-detail"));

    // The product's own page on the market site, in the window.
    click(QStringLiteral("productOpenPageButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return webTitle() == QStringLiteral("Paper textures page"); }, kUiMs));
    EXPECT_EQ(webUrl(), QUrl(server->url(QStringLiteral("/product/detail?id=2"))));

    // Back returns to the search as the person left it, without asking again.
    click(QStringLiteral("productBackButton"));
    ASSERT_TRUE(waitShown(QStringLiteral("productCard_0")));
    EXPECT_TRUE(text(QStringLiteral("productBrowseTitle")).contains(keyword));
    EXPECT_EQ(server->requests(QStringLiteral("/api/product/search")).size(), 1);
    EXPECT_EQ(server->requests(QStringLiteral("/api/discover/getList")).size(), 1);
    EXPECT_TRUE(qmlProblems().isEmpty()) << qmlProblems().join('\n').toStdString();
}

TEST_F(MarketWindow, ServerTroubleIsToldAndTryAgainRecovers)
{
    struct Case {
        const char* name;
        QJsonObject reply;
        QString told;
    };
    const std::vector<Case> cases = {
        {"server error", {{"status", 500}, {"body", "boom"}}, "HTTP 500"},
        {"refused", {{"json", QJsonObject{{"status", 0}, {"msg", "服务维护中"}, {"data", QJsonValue()}}}}, "服务维护中"},
        {"expired session",
         {{"json", QJsonObject{{"status", 401}, {"msg", "登录已过期，请重新登录"}, {"data", QJsonValue()}}}},
         "登录已过期，请重新登录"},
        {"unreadable", {{"malformed", true}}, "could not be read"},
        {"server down", {{"close", true}}, "Could not reach the server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Until the case ends: the client may try a failed call again.
        ASSERT_TRUE(server->reset());
        catalogue();
        ASSERT_TRUE(answer(QStringLiteral("/api/discover/getList"), c.reply));
        ASSERT_NE(openRoute(QStringLiteral("/product/home")), nullptr);
        ASSERT_TRUE(waitTextHas(QStringLiteral("productError"), c.told)) << text("productError").toStdString();
        EXPECT_EQ(shown(QStringLiteral("productCard_0")), nullptr);
        screenshot(QStringLiteral("market-error-") + QString::fromLatin1(c.name).replace(' ', '-'));

        ASSERT_TRUE(server->reset());
        const QJsonArray products = catalogue();
        ASSERT_TRUE(answer(QStringLiteral("/api/discover/getList"), okReply(QJsonObject{{"list", products}})));
        click(QStringLiteral("productRetryButton"));
        ASSERT_TRUE(waitShown(QStringLiteral("productCard_1")));
        EXPECT_EQ(shown(QStringLiteral("productError")), nullptr);
        closeAll();
    }
    EXPECT_TRUE(qmlProblems().isEmpty()) << qmlProblems().join('\n').toStdString();
}

TEST_F(MarketWindow, UploadsCoverPicturesAndAVideoAndListsTheirKeys)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("cover.png")), pngBytes(320, 200, Qt::blue)));
    ASSERT_TRUE(run(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=10",
                                               "-t", "1", "-pix_fmt", "yuv420p", folder.filePath("clip.mp4")}));

    ASSERT_NE(openRoute(QStringLiteral("/product/mine")), nullptr);
    click(QStringLiteral("productChoosePictures"));
    pickFile(QStringLiteral("productPictureDialog"), folder.path(), QStringLiteral("cover.png"));
    ASSERT_TRUE(waitTextIs(QStringLiteral("productPictureNames"), QStringLiteral("cover.png")));
    click(QStringLiteral("productChooseVideo"));
    pickFile(QStringLiteral("productVideoDialog"), folder.path(), QStringLiteral("clip.mp4"));
    ASSERT_TRUE(waitTextIs(QStringLiteral("productVideoName"), QStringLiteral("clip.mp4")));
    screenshot(QStringLiteral("market-upload-chosen"));

    click(QStringLiteral("productUploadButton"));
    QQuickItem* results = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        results = shown(QStringLiteral("productUploadResults"));
        return results && results->property("count").toInt() == 2 && !shown(QStringLiteral("productCancelButton"));
    }, kUiMs));
    screenshot(QStringLiteral("market-upload-done"));
    // The picture, the video's cover and the video are in the store, and the
    // keys the window lists are theirs.
    const QList<orv::test::product::StoredObject> stored = store->stored();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(QImage::fromData(stored.at(0).bytes).size(), QSize(320, 200));
    EXPECT_FALSE(QImage::fromData(stored.at(1).bytes).isNull());
    EXPECT_EQ(stored.at(2).bytes.left(12).mid(4, 4), QByteArray("ftyp"));
    QList<QQuickItem*> keys;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (item->objectName() == QStringLiteral("productUploadedKey"))
            keys << item;
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(results);
    QStringList shownKeys;
    for (QQuickItem* key : keys)
        shownKeys << key->property("text").toString();
    EXPECT_EQ(shownKeys, (QStringList{stored.at(0).key, stored.at(2).key}));
    EXPECT_TRUE(text(QStringLiteral("productUploadError")).isEmpty());

    // No credentials: the window says so and lists nothing new.
    store->setRefuseInit(true);
    click(QStringLiteral("productUploadButton"));
    ASSERT_TRUE(waitTextIs(QStringLiteral("productUploadError"), QStringLiteral("OSS凭证获取失败")));
    EXPECT_EQ(results->property("count").toInt(), 0);
    EXPECT_EQ(store->stored().size(), 3);
    EXPECT_TRUE(shown(QStringLiteral("productUploadButton"))->isEnabled());
    EXPECT_TRUE(qmlProblems().isEmpty()) << qmlProblems().join('\n').toStdString();
}

} // namespace
