#include "cloudDraft/common/DraftCoverCache.h"
#include "component/AsyncImageResponse.h"
#include "component/DraftImageAsyncProvider.h"
#include "helper/SettingsHelper.h"

#include "ApiServer.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using orv::app::AsyncImageResponse;
using orv::app::CoverVersionKind;
using orv::app::DraftCoverCache;
using orv::app::DraftImageAsyncProvider;


namespace {

constexpr int kCoverCacheDeadlineMs = 30000;

QImage coverCacheImage(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QByteArray coverCachePng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QStringList coverCacheFiles()
{
    QStringList names = QDir(DraftCoverCache::cacheDir()).entryList({QStringLiteral("*.cache")}, QDir::Files);
    names.sort();
    return names;
}

class CoverCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        savedRoot = SettingsHelper::instance()->rootDir();
        SettingsHelper::instance()->setRootDir(root.path());
    }
    void TearDown() override { SettingsHelper::instance()->setRootDir(savedRoot); }

    QTemporaryDir root;
    QString savedRoot;
};

// Each 10x10 ARGB32 image costs 400 bytes; the cache holds three.
TEST_F(CoverCacheTest, MemoryIsBoundedByImageBytesLeastRecentlyUsedFirst)
{
    struct Step {
        char op; // p: put, g: get (read, refreshes its age)
        const char* key;
        int side; // image side for puts
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        QStringList present;
        QStringList absent;
    };
    const std::vector<Case> cases = {
        {"three fit", {{'p', "a", 10}, {'p', "b", 10}, {'p', "c", 10}}, {"a", "b", "c"}, {}},
        {"fourth evicts the oldest", {{'p', "a", 10}, {'p', "b", 10}, {'p', "c", 10}, {'p', "d", 10}},
         {"b", "c", "d"}, {"a"}},
        {"a read keeps an entry",
         {{'p', "a", 10}, {'p', "b", 10}, {'p', "c", 10}, {'g', "a", 0}, {'p', "d", 10}},
         {"a", "c", "d"}, {"b"}},
        {"a big entry evicts as many as it needs", {{'p', "a", 10}, {'p', "b", 10}, {'p', "c", 10}, {'p', "d", 14}},
         {"c", "d"}, {"a", "b"}},
        {"too big for the cap: dropped, and the old entry of its key goes",
         {{'p', "a", 10}, {'p', "b", 10}, {'p', "a", 20}}, {"b"}, {"a"}},
        {"same key replaces", {{'p', "a", 10}, {'p', "a", 5}}, {"a"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DraftCoverCache cache(1200, DraftCoverCache::kDiskLimit);
        for (const Step& s : c.steps) {
            if (s.op == 'p')
                cache.putMemory(QString::fromLatin1(s.key), coverCacheImage(s.side, s.side, Qt::blue));
            else
                EXPECT_FALSE(cache.memoryImage(QString::fromLatin1(s.key)).isNull());
        }
        for (const QString& key : c.present)
            EXPECT_FALSE(cache.memoryImage(key).isNull()) << key.toStdString();
        for (const QString& key : c.absent)
            EXPECT_TRUE(cache.memoryImage(key).isNull()) << key.toStdString();
    }
}

TEST_F(CoverCacheTest, MemoryIgnoresNullImagesAndEmptyKeysAndReturnsTheStoredPixels)
{
    DraftCoverCache cache;
    cache.putMemory(QString(), coverCacheImage(4, 4, Qt::red));
    cache.putMemory(QStringLiteral("k"), QImage());
    EXPECT_TRUE(cache.memoryImage(QString()).isNull());
    EXPECT_TRUE(cache.memoryImage(QStringLiteral("k")).isNull());
    cache.putMemory(QStringLiteral("k"), coverCacheImage(4, 3, Qt::green));
    const QImage back = cache.memoryImage(QStringLiteral("k"));
    EXPECT_EQ(back.size(), QSize(4, 3));
    EXPECT_EQ(back.pixelColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(DraftCoverCache::kMemoryLimit, 104857600);
    EXPECT_EQ(DraftCoverCache::kDiskLimit, 536870912);
}

TEST_F(CoverCacheTest, FileNamesHashTheDraftIdAndKeepNumberedVersions)
{
    const QString hash = DraftCoverCache::sha256Hex(QStringLiteral("草稿-1"));
    EXPECT_EQ(hash.size(), 64);
    EXPECT_EQ(DraftCoverCache::sha256Hex(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(DraftCoverCache::cacheDir(), root.path() + QStringLiteral("/storage/cloudDraftCover/"));
    EXPECT_EQ(DraftCoverCache::coverFilePath(QStringLiteral("草稿-1"), QStringLiteral("12")),
              DraftCoverCache::cacheDir() + hash + QStringLiteral("_12.cache"));
    EXPECT_EQ(DraftCoverCache::coverFilePath(QStringLiteral("草稿-1"), QStringLiteral("v2")),
              DraftCoverCache::cacheDir() + hash + QLatin1Char('_') + DraftCoverCache::sha256Hex(QStringLiteral("v2")) +
                  QStringLiteral(".cache"));
    // Update times live in their own key space.
    EXPECT_EQ(DraftCoverCache::coverFilePath(QStringLiteral("草稿-1"), QStringLiteral("1700000000000"),
                                             CoverVersionKind::UpdateTime),
              DraftCoverCache::cacheDir() + hash + QStringLiteral("_t1700000000000.cache"));
    // The folder is made on construction.
    DraftCoverCache cache;
    EXPECT_TRUE(QFileInfo(DraftCoverCache::cacheDir()).isDir());
}

TEST_F(CoverCacheTest, SavingKeepsTheNewestVersionOfEachKind)
{
    using K = CoverVersionKind;
    struct Stored {
        K kind;
        const char* version;
    };
    struct Case {
        const char* name;
        std::vector<Stored> before;
        Stored save;
        bool written;                 // the saved colour is read back
        std::vector<Stored> after;    // the draft's files afterwards
    };
    const std::vector<Case> cases = {
        {"older version beside a newer one: kept out", {{K::Version, "15"}}, {K::Version, "12"}, false,
         {{K::Version, "15"}}},
        {"newer version replaces the older file", {{K::Version, "12"}}, {K::Version, "15"}, true,
         {{K::Version, "15"}}},
        {"same version is rewritten", {{K::Version, "15"}}, {K::Version, "15"}, true, {{K::Version, "15"}}},
        {"a version is not compared with a stored update time", {{K::UpdateTime, "1700000000000"}},
         {K::Version, "3"}, true, {{K::Version, "3"}}},
        {"an update time is not compared with a stored version", {{K::Version, "1800000000000"}},
         {K::UpdateTime, "1700000000000"}, true, {{K::UpdateTime, "1700000000000"}}},
        {"older update time beside a newer one: kept out", {{K::UpdateTime, "1700000000001"}},
         {K::UpdateTime, "1700000000000"}, false, {{K::UpdateTime, "1700000000001"}}},
        {"a version that is no number is written whatever is stored", {{K::Version, "15"}},
         {K::Version, "draft-v2"}, true, {{K::Version, "draft-v2"}}},
        {"a numbered version replaces a stored non-number", {{K::Version, "draft-v2"}}, {K::Version, "1"}, true,
         {{K::Version, "1"}}},
        {"nothing stored before", {}, {K::Version, "7"}, true, {{K::Version, "7"}}},
    };
    const QString draftId = QStringLiteral("d'1 %中");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(DraftCoverCache::cacheDir()).removeRecursively();
        DraftCoverCache cache;
        for (const Stored& s : c.before)
            ASSERT_TRUE(cache.saveOriginal(draftId, QString::fromLatin1(s.version), coverCacheImage(6, 4, Qt::red),
                                           s.kind));
        const QString savedVersion = QString::fromLatin1(c.save.version);
        EXPECT_TRUE(cache.saveOriginal(draftId, savedVersion, coverCacheImage(6, 4, Qt::green), c.save.kind));
        const QImage back = cache.loadOriginal(draftId, savedVersion, c.save.kind);
        if (c.written) {
            ASSERT_FALSE(back.isNull());
            EXPECT_EQ(back.pixelColor(2, 2), QColor(Qt::green));
        } else {
            EXPECT_TRUE(back.isNull());
        }
        QStringList expected;
        for (const Stored& s : c.after)
            expected << QFileInfo(DraftCoverCache::coverFilePath(draftId, QString::fromLatin1(s.version), s.kind))
                            .fileName();
        expected.sort();
        EXPECT_EQ(coverCacheFiles(), expected);
    }
}

TEST_F(CoverCacheTest, OtherDraftsAreLeftAloneAndBadArgumentsAreRefused)
{
    DraftCoverCache cache;
    const QImage image = coverCacheImage(5, 5, Qt::red);
    ASSERT_TRUE(cache.saveOriginal(QStringLiteral("a"), QStringLiteral("1"), image));
    ASSERT_TRUE(cache.saveOriginal(QStringLiteral("b"), QStringLiteral("9"), image));
    ASSERT_TRUE(cache.saveOriginal(QStringLiteral("a"), QStringLiteral("2"), image));
    EXPECT_EQ(coverCacheFiles().size(), 2);
    EXPECT_FALSE(cache.loadOriginal(QStringLiteral("b"), QStringLiteral("9")).isNull());
    EXPECT_TRUE(cache.loadOriginal(QStringLiteral("a"), QStringLiteral("1")).isNull());
    EXPECT_TRUE(cache.loadOriginal(QStringLiteral("never"), QStringLiteral("1")).isNull());

    EXPECT_FALSE(cache.saveOriginal(QString(), QStringLiteral("1"), image));
    EXPECT_FALSE(cache.saveOriginal(QStringLiteral("a"), QString(), image));
    EXPECT_FALSE(cache.saveOriginal(QStringLiteral("a"), QStringLiteral("3"), QImage()));
    EXPECT_EQ(coverCacheFiles().size(), 2);
}

TEST_F(CoverCacheTest, SavingFailsWhenTheFolderCannotBeMade)
{
    // The data root is a plain file: nothing can be made under it.
    const QString blocker = root.filePath(QStringLiteral("file-root"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    SettingsHelper::instance()->setRootDir(blocker);
    DraftCoverCache cache;
    EXPECT_FALSE(cache.saveOriginal(QStringLiteral("a"), QStringLiteral("1"), coverCacheImage(3, 3, Qt::red)));
    EXPECT_TRUE(cache.loadOriginal(QStringLiteral("a"), QStringLiteral("1")).isNull());
}

TEST_F(CoverCacheTest, CorruptFileReadsAsMissingAndIsRemoved)
{
    DraftCoverCache cache;
    const QString path = DraftCoverCache::coverFilePath(QStringLiteral("d"), QStringLiteral("4"));
    for (const QByteArray& content : {QByteArray("not a picture"), QByteArray(), coverCachePng(coverCacheImage(
                                                                                      8, 8, Qt::red)).left(30)}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        EXPECT_TRUE(cache.loadOriginal(QStringLiteral("d"), QStringLiteral("4")).isNull());
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST_F(CoverCacheTest, DiskIsTrimmedOldestFirstAfterASave)
{
    // Each stored cover is one 64x64 PNG of noise, so its size is known only
    // after writing; the cap is set from the real sizes.
    auto noise = [](int seed) {
        QImage image(64, 64, QImage::Format_ARGB32);
        quint32 x = 2463534242u + seed;
        for (int y = 0; y < 64; ++y)
            for (int i = 0; i < 64; ++i) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                image.setPixel(i, y, x | 0xff000000u);
            }
        return image;
    };
    {
        DraftCoverCache unbounded;
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(unbounded.saveOriginal(QStringLiteral("draft%1").arg(i), QStringLiteral("1"), noise(i)));
    }
    // Ages set explicitly: draft3 oldest, then draft0, draft4, draft1, draft2.
    const int ageOrder[] = {3, 0, 4, 1, 2};
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-10);
    qint64 sizes[5] = {};
    for (int rank = 0; rank < 5; ++rank) {
        const int i = ageOrder[rank];
        QFile file(DraftCoverCache::coverFilePath(QStringLiteral("draft%1").arg(i), QStringLiteral("1")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(base.addSecs(rank * 60), QFileDevice::FileModificationTime));
        sizes[i] = file.size();
    }
    const QImage newest = noise(9);
    const qint64 newSize = coverCachePng(newest).size();
    // Room for the new one, draft1, draft2 and half of draft4: the three
    // oldest (draft3, draft0, draft4) go.
    const qint64 cap = newSize + sizes[1] + sizes[2] + sizes[4] / 2;
    DraftCoverCache cache(DraftCoverCache::kMemoryLimit, cap);
    ASSERT_TRUE(cache.saveOriginal(QStringLiteral("draft9"), QStringLiteral("1"), newest));
    for (int i : {3, 0, 4})
        EXPECT_TRUE(cache.loadOriginal(QStringLiteral("draft%1").arg(i), QStringLiteral("1")).isNull()) << i;
    for (int i : {1, 2, 9})
        EXPECT_FALSE(cache.loadOriginal(QStringLiteral("draft%1").arg(i), QStringLiteral("1")).isNull()) << i;
    qint64 total = 0;
    for (const QFileInfo& info : QDir(DraftCoverCache::cacheDir()).entryInfoList({QStringLiteral("*.cache")}))
        total += info.size();
    EXPECT_LE(total, cap);
}

TEST_F(CoverCacheTest, LoadingLeavesTheFileTimeAlone)
{
    DraftCoverCache cache;
    ASSERT_TRUE(cache.saveOriginal(QStringLiteral("d"), QStringLiteral("1"), coverCacheImage(3, 3, Qt::red)));
    const QString path = DraftCoverCache::coverFilePath(QStringLiteral("d"), QStringLiteral("1"));
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    EXPECT_FALSE(cache.loadOriginal(QStringLiteral("d"), QStringLiteral("1")).isNull());
    EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
}

// The cover provider over the real cache, fetching from the loopback server.
class CoverCacheProviderTest : public CoverCacheTest {
protected:
    static void SetUpTestSuite()
    {
        s_server = new orv::test::ApiServer();
        QString error;
        if (!s_server->start(&error)) {
            delete s_server;
            s_server = nullptr;
            FAIL() << error.toStdString();
        }
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        CoverCacheTest::SetUp();
        ASSERT_NE(s_server, nullptr);
        s_server->control(QStringLiteral("POST"), QStringLiteral("/__control/reset"));
    }

    static QString coverRequest(const QString& coverUrl, const QString& draftId, const QString& version,
                                const QString& versionKey = QStringLiteral("version"))
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("coverUrl"), QString::fromLatin1(QUrl::toPercentEncoding(coverUrl)));
        query.addQueryItem(QStringLiteral("draftId"), draftId);
        query.addQueryItem(versionKey, version);
        query.addQueryItem(QStringLiteral("radius"), QStringLiteral("0"));
        return QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
    }

    // Asks the provider and waits for its answer: (image, error).
    static std::pair<QImage, QString> ask(DraftImageAsyncProvider& provider, const QString& id, QSize size)
    {
        std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, size));
        auto finished = std::make_shared<bool>(false);
        QObject::connect(response.get(), &QQuickImageResponse::finished, [finished] { *finished = true; });
        if (!QTest::qWaitFor([&] { return *finished; }, kCoverCacheDeadlineMs))
            ADD_FAILURE() << "no cover answer";
        return {static_cast<AsyncImageResponse*>(response.get())->image(), response->errorString()};
    }

    static inline orv::test::ApiServer* s_server = nullptr;
};

TEST_F(CoverCacheProviderTest, CoverIsFetchedOnceThenServedFromMemoryThenFromDisk)
{
    const QString path = QStringLiteral("/covers/c1.png");
    ASSERT_TRUE(s_server->serveFile(path, coverCachePng(coverCacheImage(40, 20, Qt::red))));
    DraftCoverCache cache;
    DraftImageAsyncProvider provider(&cache);
    const QString id = coverRequest(s_server->baseUrl() + path, QStringLiteral("云-1"), QStringLiteral("5"));

    struct Step {
        const char* name;
        std::function<void()> before;
        int requestsAfter;
    };
    const QString file = DraftCoverCache::coverFilePath(QStringLiteral("云-1"), QStringLiteral("5"));
    const std::vector<Step> steps = {
        {"first: downloaded", [] {}, 1},
        {"again: from memory", [] {}, 1},
        {"memory cleared: from disk", [&] { cache.clearMemory(); }, 1},
        {"disk file corrupted: downloaded again",
         [&] {
             cache.clearMemory();
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("garbage");
         },
         2},
        {"repaired file serves again", [&] { cache.clearMemory(); }, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.before();
        const auto [image, error] = ask(provider, id, QSize(20, 10));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_EQ(image.size(), QSize(20, 10));
        EXPECT_EQ(image.pixelColor(10, 5), QColor(Qt::red));
        EXPECT_EQ(s_server->requests(path).size(), step.requestsAfter);
        EXPECT_TRUE(QFileInfo::exists(file));
    }
    // A full-size copy on disk, not the shown size.
    EXPECT_EQ(cache.loadOriginal(QStringLiteral("云-1"), QStringLiteral("5")).size(), QSize(40, 20));
}

// A cover kept under an update time (a large number) must not keep a
// version-numbered cover of the same draft off the disk: each would then be
// downloaded again on every cold request.
TEST_F(CoverCacheProviderTest, AVersionCoverIsStoredAfterAnUpdateTimeCoverOfTheSameDraft)
{
    const QString path = QStringLiteral("/covers/kinds.png");
    ASSERT_TRUE(s_server->serveFile(path, coverCachePng(coverCacheImage(30, 30, Qt::blue))));
    DraftCoverCache cache;
    DraftImageAsyncProvider provider(&cache);
    const QString url = s_server->baseUrl() + path;
    struct Step {
        const char* name;
        QString id;
        bool clearFirst;
        int requestsAfter;
    };
    const Step steps[] = {
        {"by update time", coverRequest(url, QStringLiteral("k"), QStringLiteral("1700000000000"),
                                        QStringLiteral("updateTime")), false, 1},
        {"by version", coverRequest(url, QStringLiteral("k"), QStringLiteral("3")), false, 2},
        {"by version, cold", coverRequest(url, QStringLiteral("k"), QStringLiteral("3")), true, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.clearFirst)
            cache.clearMemory();
        const auto [image, error] = ask(provider, step.id, QSize(10, 10));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_FALSE(image.isNull());
        EXPECT_EQ(s_server->requests(path).size(), step.requestsAfter);
    }
    EXPECT_TRUE(QFileInfo::exists(DraftCoverCache::coverFilePath(QStringLiteral("k"), QStringLiteral("3"))));
}

TEST_F(CoverCacheProviderTest, DefaultStoreOfTheProviderIsTheDiskCache)
{
    EXPECT_EQ(orv::app::DraftCoverStore::instance(), DraftCoverCache::instance());
}

} // namespace
