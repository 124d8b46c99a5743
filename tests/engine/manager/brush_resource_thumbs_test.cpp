// Brush thumbnails: names, recolouring, and the three sources a request goes
// through (memory cache, file, the view's drawing).
#include "BrushManager.h"
#include "BrushThumbs.h"
#include "BrushWraper.h"
#include "EnginePaths.h"
#include "EngineServices.h"

#include "BrushModel.pb.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <mutex>

namespace {

QImage greyImage(int level, int alpha = 255)
{
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(qRgba(level, level, level, alpha));
    return image;
}

class BrushThumbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        orv::paths::setWorkRootPath(m_root.path());
        orv::paths::createWorkFolders();
        if (!s_manager)
            s_manager = new BrushManager({}, [](int64_t, std::function<void()> job) { queue().push_back(job); });
        {
            QMutexLocker lock(&s_manager->thumbMutex);
            s_manager->thumbCache.clear();
            s_manager->thumbCache.setMaxCost(1000); // as after start-up
        }
        queue().clear();
        m_savedManager = engineServices().brushManager;
        engineServices().brushManager = [] { return static_cast<IOrvBrushManager*>(s_manager); };
        m_savedHooks = BrushManager::viewHooks();
        BrushViewHooks& hooks = BrushManager::viewHooks();
        hooks.isViewReady = [this] { return viewReady; };
        hooks.postToView = [this](int, std::function<void()> fn) { viewJobs.push_back(std::move(fn)); };
        setBrushThumbRenderer([this](BrushWraper* w, int type, const QString& name,
                                     std::function<void(const QImage&)> deliver) {
            renders.push_back({w, type, name, std::move(deliver)});
            return viewReady;
        });
        m_brush.reset(BrushWraper::fromJson(QJsonObject{{QStringLiteral("id"), QStringLiteral("abc")}}));
    }

    void TearDown() override
    {
        setBrushThumbRenderer({});
        BrushManager::viewHooks() = m_savedHooks;
        engineServices().brushManager = m_savedManager;
        queue().clear();
    }

    static std::deque<std::function<void()>>& queue()
    {
        static std::deque<std::function<void()>> jobs;
        return jobs;
    }
    // The global IO thread's jobs, in order.
    static void runIo()
    {
        while (!queue().empty()) {
            auto job = queue().front();
            queue().pop_front();
            job();
        }
    }
    void runView()
    {
        while (!viewJobs.empty()) {
            auto job = viewJobs.front();
            viewJobs.pop_front();
            job();
        }
    }
    void cache(const QString& name, const QImage& image)
    {
        QMutexLocker lock(&s_manager->thumbMutex);
        s_manager->thumbCache.insert(name, new QImage(image), 1);
    }
    bool cached(const QString& name)
    {
        QMutexLocker lock(&s_manager->thumbMutex);
        return s_manager->thumbCache.contains(name);
    }
    // Requests the thumbnail and collects what is delivered.
    void request(int type, uint32_t main = kBrushThumbMainGrey, uint32_t hollow = kBrushThumbHollowGrey)
    {
        m_brush->getThumbImage(type, main, hollow, [this](QImage image) { delivered.push_back(image); });
    }

    struct Render {
        BrushWraper* wrapper;
        int type;
        QString name;
        std::function<void(const QImage&)> deliver;
    };
    static inline BrushManager* s_manager = nullptr;
    bool viewReady = false;
    std::deque<std::function<void()>> viewJobs;
    std::vector<Render> renders;
    std::vector<QImage> delivered;
    std::unique_ptr<BrushWraper> m_brush;

private:
    QTemporaryDir m_root;
    std::function<IOrvBrushManager*()> m_savedManager;
    BrushViewHooks m_savedHooks;
};

} // namespace

TEST(BrushThumbNames, tagFollowsTheBrushType)
{
    const std::pair<int, const char*> cases[] = {
        {0, "abc.br.png"}, {1, "abc.br.png"}, {2, "abc.er.png"}, {3, "abc.tm.png"},
        {4, "abc.lf.png"}, {5, "abc.lf.png"}, {9, "abc.br.png"},
    };
    for (const auto& [type, name] : cases)
        EXPECT_EQ(brushThumbName(QStringLiteral("abc"), type), QLatin1String(name)) << type;
}

TEST(BrushThumbRecolor, referenceGreysGiveTheSameImage)
{
    const QImage image = greyImage(99);
    const QImage out = recolorBrushThumb(image, kBrushThumbMainGrey, kBrushThumbHollowGrey, false);
    EXPECT_EQ(out.cacheKey(), image.cacheKey());
}

TEST(BrushThumbRecolor, greysFollowTheLineThroughBothColours)
{
    struct Case {
        int grey;
        uint32_t main, hollow;
        QRgb expected;
    };
    const Case cases[] = {
        {99, 0xffffffffu, 0xff000000u, qRgba(0, 0, 0, 200)},
        {195, 0xffffffffu, 0xff000000u, qRgba(255, 255, 255, 200)},
        {147, 0xffffffffu, 0xff000000u, qRgba(128, 128, 128, 200)}, // 127.5 rounds away from zero
        {255, 0xffffffffu, 0xff000000u, qRgba(255, 255, 255, 200)}, // clamped
        {0, 0xffffffffu, 0xff000000u, qRgba(0, 0, 0, 200)},
        {195, 0xff102030u, 0xff405060u, qRgba(0x10, 0x20, 0x30, 200)},
        {99, 0xff102030u, 0xff405060u, qRgba(0x40, 0x50, 0x60, 200)},
    };
    for (const Case& c : cases) {
        const QImage out = recolorBrushThumb(greyImage(c.grey, 200), c.main, c.hollow, false);
        EXPECT_EQ(out.format(), QImage::Format_ARGB32);
        EXPECT_EQ(out.pixel(1, 1), c.expected) << c.grey << " " << std::hex << c.main;
    }
}

TEST(BrushThumbRecolor, keptShapeColoursLeaveColouredPixels)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(195, 195, 195, 255));
    const QImage kept = recolorBrushThumb(image, 0xff0000ffu, 0xff000000u, true);
    EXPECT_EQ(kept.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(kept.pixel(1, 0), qRgba(0, 0, 255, 255));
    const QImage all = recolorBrushThumb(image, 0xff0000ffu, 0xff000000u, false);
    EXPECT_NE(all.pixel(0, 0), qRgba(255, 0, 0, 255));
}

TEST_F(BrushThumbTest, cachedThumbnailIsDeliveredAtOnceAndRecoloured)
{
    cache(QStringLiteral("abc.br.png"), greyImage(195));
    request(1);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].pixel(0, 0), qRgba(195, 195, 195, 255));
    request(0, 0xff000000u, 0xffffffffu);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1].pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_TRUE(renders.empty());
    EXPECT_TRUE(queue().empty());
}

TEST_F(BrushThumbTest, noViewAndNoThumbnailNeverCallsBack)
{
    request(1);
    runIo();
    runView();
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(renders.empty());
}

TEST_F(BrushThumbTest, drawnThumbnailIsCachedAndWrittenPerType)
{
    viewReady = true;
    request(1);
    request(2, 0xffffffffu, 0xff000000u);
    request(5);
    ASSERT_EQ(renders.size(), 3u);
    EXPECT_EQ(renders[0].name, QStringLiteral("abc.br.png"));
    EXPECT_EQ(renders[1].name, QStringLiteral("abc.er.png"));
    EXPECT_EQ(renders[2].name, QStringLiteral("abc.lf.png"));
    EXPECT_EQ(renders[1].type, 2);
    EXPECT_EQ(renders[0].wrapper, m_brush.get());
    for (const Render& r : renders)
        r.deliver(greyImage(99));
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[1].pixel(0, 0), qRgba(0, 0, 0, 255)); // the eraser request's hollow colour
    EXPECT_TRUE(cached(QStringLiteral("abc.er.png")));
    runIo();
    for (const char* name : {"abc.br.png", "abc.er.png", "abc.lf.png"}) {
        const QString path = orv::paths::getBrushThumbPath(QLatin1String(name));
        EXPECT_TRUE(QFile::exists(path)) << name;
        EXPECT_EQ(QImage(path).size(), QSize(4, 2));
    }
}

TEST_F(BrushThumbTest, thumbnailFileIsLoadedIntoTheCacheAndDeliveredThroughTheView)
{
    QImage big(1024, 256, QImage::Format_ARGB32);
    big.fill(qRgba(195, 195, 195, 255));
    ASSERT_TRUE(big.save(orv::paths::getBrushThumbPath(QStringLiteral("abc.tm.png")), "PNG"));
    viewReady = true;
    request(3, 0xff00ff00u, 0xff000000u);
    EXPECT_TRUE(delivered.empty());
    runIo();
    EXPECT_TRUE(cached(QStringLiteral("abc.tm.png")));
    runView();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].size(), QSize(512, 128)); // fitted into 512 x 256
    EXPECT_EQ(delivered[0].pixel(3, 3), qRgba(0, 255, 0, 255));
    EXPECT_TRUE(renders.empty());
}

TEST_F(BrushThumbTest, fileDeliveryIsDroppedOnceTheViewIsGone)
{
    greyImage(195).save(orv::paths::getBrushThumbPath(QStringLiteral("abc.br.png")), "PNG");
    viewReady = true;
    request(1);
    runIo();
    viewReady = false;
    runView();
    EXPECT_TRUE(delivered.empty());
}

TEST_F(BrushThumbTest, unreadableFileIsDeliveredNullAndNotCached)
{
    QFile bad(orv::paths::getBrushThumbPath(QStringLiteral("abc.br.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a png");
    bad.close();
    viewReady = true;
    request(1, 0xffffffffu, 0xff000000u);
    runIo();
    runView();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_TRUE(delivered[0].isNull());
    EXPECT_FALSE(cached(QStringLiteral("abc.br.png")));
}

TEST_F(BrushThumbTest, leastRecentThumbnailLeavesMemoryAndComesBackFromItsFile)
{
    viewReady = true;
    request(1);
    ASSERT_EQ(renders.size(), 1u);
    renders[0].deliver(greyImage(195));
    delivered.clear();
    runIo();
    for (int i = 0; i < 1000; ++i)
        cache(QStringLiteral("other%1.br.png").arg(i), greyImage(99));
    EXPECT_FALSE(cached(QStringLiteral("abc.br.png")));
    request(1);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(renders.size(), 1u); // no new drawing: the file answers
    runIo();
    runView();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].pixel(0, 0), qRgba(195, 195, 195, 255));
    EXPECT_TRUE(cached(QStringLiteral("abc.br.png")));
}

TEST_F(BrushThumbTest, brushWithoutRecordIsIgnored)
{
    std::unique_ptr<BrushWraper> empty(BrushWraper::wrap(nullptr, true));
    viewReady = true;
    empty->getThumbImage(1, kBrushThumbMainGrey, kBrushThumbHollowGrey, [this](QImage i) { delivered.push_back(i); });
    runIo();
    runView();
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(renders.empty());
}

TEST_F(BrushThumbTest, requestsJoiningOneDrawingStoreItOnce)
{
    viewReady = true;
    request(1);
    request(1, 0xffffffffu, 0xff000000u);
    ASSERT_EQ(renders.size(), 2u);
    // The view draws the name once and hands the same image to both.
    const QImage drawn = greyImage(195);
    renders[0].deliver(drawn);
    renders[1].deliver(drawn);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].pixel(0, 0), qRgba(195, 195, 195, 255));
    EXPECT_EQ(delivered[1].pixel(0, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(queue().size(), 1u); // one file write
    runIo();
    EXPECT_TRUE(QFile::exists(orv::paths::getBrushThumbPath(QStringLiteral("abc.br.png"))));
}

TEST_F(BrushThumbTest, nullDrawingIsDeliveredButNotStored)
{
    viewReady = true;
    request(1);
    ASSERT_EQ(renders.size(), 1u);
    renders[0].deliver(QImage());
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_TRUE(delivered[0].isNull());
    EXPECT_FALSE(cached(QStringLiteral("abc.br.png")));
    EXPECT_TRUE(queue().empty());
}
