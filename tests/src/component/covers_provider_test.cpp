#include "component/AsyncImageResponse.h"
#include "component/DraftCoverStore.h"
#include "component/DraftImageAsyncProvider.h"
#include "component/RoundedImageProvider.h"
#include "covers_loopback_server.h"

#include <QBuffer>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using orv::app::AsyncImageResponse;
using orv::app::DraftImageAsyncProvider;
using orv::app::ImageFetchLimits;
using orv::app::MemoryDraftCoverStore;
using orv::app::RoundedImageProvider;
using orv::test::LoopbackHttpServer;

namespace {

constexpr int kCoverDeadlineMs = 20000;

QImage solidImage(int w, int h, QColor colour = Qt::red)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QByteArray pngOfImage(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The id the engine hands a provider: everything after "image://name/".
QString coverId(const QString& coverUrl, const QString& draftId, const QString& version, double radius,
                const QString& versionKey = QStringLiteral("version"))
{
    QUrlQuery query;
    if (!coverUrl.isNull())
        query.addQueryItem(QStringLiteral("coverUrl"), QString::fromLatin1(QUrl::toPercentEncoding(coverUrl)));
    if (!draftId.isNull())
        query.addQueryItem(QStringLiteral("draftId"), draftId);
    if (!version.isNull())
        query.addQueryItem(versionKey, version);
    query.addQueryItem(QStringLiteral("radius"), QString::number(radius));
    return QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
}

QString roundedId(const QString& source, double radius)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("source"), QString::fromLatin1(QUrl::toPercentEncoding(source)));
    query.addQueryItem(QStringLiteral("radius"), QString::number(radius));
    return QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
}

struct Answer {
    bool finished = false;
    QImage image;
    QString error;
};

// A response being waited for; watched from its creation, since its job may
// finish while the test waits for another one.
struct Pending {
    explicit Pending(QQuickImageResponse* raw) : response(raw), finished(std::make_shared<bool>(false))
    {
        QObject::connect(response.get(), &QQuickImageResponse::finished, [flag = finished] { *flag = true; });
    }
    std::unique_ptr<QQuickImageResponse> response;
    std::shared_ptr<bool> finished;
};

// Waits on the response's finished signal; the response is deleted after,
// as the QML engine does.
Answer waitFor(Pending pending, int deadlineMs = kCoverDeadlineMs)
{
    Answer answer;
    if (!QTest::qWaitFor([&] { return *pending.finished; }, deadlineMs))
        ADD_FAILURE() << "no answer within " << deadlineMs << " ms";
    answer.finished = *pending.finished;
    answer.image = static_cast<AsyncImageResponse*>(pending.response.get())->image();
    answer.error = pending.response->errorString();
    return answer;
}

bool transparentAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) == 0;
}

bool opaqueRedAt(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.alpha() == 255 && c.red() == 255 && c.green() == 0 && c.blue() == 0;
}

class CoverProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        coverPath = dir.filePath(QStringLiteral("cover.png"));
        ASSERT_TRUE(solidImage(40, 20).save(coverPath));
    }

    Answer request(DraftImageAsyncProvider& provider, const QString& id, QSize size = QSize(20, 10))
    {
        return waitFor(Pending(provider.requestImageResponse(id, size)));
    }

    QTemporaryDir dir;
    QString coverPath;
    MemoryDraftCoverStore store;
};

TEST_F(CoverProviderTest, LocalCoverIsScaledAndRounded)
{
    DraftImageAsyncProvider provider(&store);
    const QString urls[] = {coverPath, QUrl::fromLocalFile(coverPath).toString()};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(urls[i].toStdString());
        const QString draftId = QStringLiteral("d%1").arg(i);
        const Answer answer = request(provider, coverId(urls[i], draftId, QStringLiteral("3"), 4));
        ASSERT_TRUE(answer.finished);
        EXPECT_TRUE(answer.error.isEmpty()) << answer.error.toStdString();
        ASSERT_EQ(answer.image.size(), QSize(20, 10));
        EXPECT_TRUE(transparentAt(answer.image, 0, 0));
        EXPECT_TRUE(transparentAt(answer.image, 19, 9));
        EXPECT_TRUE(opaqueRedAt(answer.image, 10, 5));
        EXPECT_TRUE(opaqueRedAt(answer.image, 10, 0)); // an edge away from the corners stays
        // The shown image is kept under draftId_version_WxH_rRadius.
        EXPECT_EQ(store.memoryImage(draftId + QStringLiteral("_3_20x10_r4")).size(), QSize(20, 10));
    }
}

TEST_F(CoverProviderTest, CacheKeyTakesUpdateTimeAndRadiusAsText)
{
    DraftImageAsyncProvider provider(&store);
    const Answer answer = request(provider, coverId(coverPath, QStringLiteral("d2"), QStringLiteral("1700000000000"),
                                                    12.5, QStringLiteral("updateTime")),
                                  QSize());
    ASSERT_TRUE(answer.finished);
    EXPECT_TRUE(answer.error.isEmpty()) << answer.error.toStdString();
    EXPECT_EQ(answer.image.size(), QSize(40, 20)); // no size asked: full size
    EXPECT_FALSE(store.memoryImage(QStringLiteral("d2_1700000000000_-1x-1_r12.5")).isNull());
}

TEST_F(CoverProviderTest, BadRequestsFailWithTheirMessage)
{
    struct Case {
        const char* name;
        QString id;
        const char* error;
    };
    const Case cases[] = {
        {"no draft id", coverId(coverPath, QString(), QStringLiteral("3"), 0), "Invalid draft cover cache key"},
        {"no version", coverId(coverPath, QStringLiteral("d1"), QString(), 0), "Invalid draft cover cache key"},
        {"empty version", coverId(coverPath, QStringLiteral("d1"), QStringLiteral(""), 0),
         "Invalid draft cover cache key"},
        {"no address, nothing stored", coverId(QString(), QStringLiteral("d1"), QStringLiteral("3"), 0),
         "Draft cover URL is empty"},
    };
    DraftImageAsyncProvider provider(&store);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = request(provider, c.id);
        ASSERT_TRUE(answer.finished);
        EXPECT_TRUE(answer.image.isNull());
        EXPECT_EQ(answer.error, QString::fromLatin1(c.error));
    }
}

TEST_F(CoverProviderTest, StoredFullSizeCoverNeedsNoAddress)
{
    ASSERT_TRUE(store.saveOriginal(QStringLiteral("d1"), QStringLiteral("7"), solidImage(40, 20, Qt::blue)));
    DraftImageAsyncProvider provider(&store);
    const Answer answer = request(provider, coverId(QString(), QStringLiteral("d1"), QStringLiteral("7"), 0));
    ASSERT_TRUE(answer.finished);
    EXPECT_TRUE(answer.error.isEmpty()) << answer.error.toStdString();
    ASSERT_EQ(answer.image.size(), QSize(20, 10));
    EXPECT_EQ(answer.image.pixelColor(0, 0), QColor(Qt::blue)); // radius 0: square corners
}

TEST_F(CoverProviderTest, UnreadableLocalCoverGivesTheReadersError)
{
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    DraftImageAsyncProvider provider(&store);
    for (const QString& path : {broken, dir.filePath(QStringLiteral("missing.png"))}) {
        const Answer answer = request(provider, coverId(path, QStringLiteral("d1"), QStringLiteral("3"), 0));
        ASSERT_TRUE(answer.finished);
        EXPECT_TRUE(answer.image.isNull());
        EXPECT_FALSE(answer.error.isEmpty());
    }
}

TEST_F(CoverProviderTest, CancelledWhileWaitingForTheKeyLockFinishesWithoutImage)
{
    DraftImageAsyncProvider provider(&store);
    auto lock = std::make_unique<QMutexLocker<QMutex>>(store.keyLock(QStringLiteral("d1_3")));
    Pending pending(
        provider.requestImageResponse(coverId(coverPath, QStringLiteral("d1"), QStringLiteral("3"), 0), QSize()));
    pending.response->cancel();
    lock.reset();
    const Answer answer = waitFor(std::move(pending));
    ASSERT_TRUE(answer.finished);
    EXPECT_TRUE(answer.image.isNull());
    EXPECT_EQ(answer.error, QStringLiteral("Draft cover request cancelled"));
}

TEST_F(CoverProviderTest, CancelAbortsARunningDownload)
{
    LoopbackHttpServer server(nullptr); // never answers
    ImageFetchLimits limits;
    limits.transferTimeoutMs = 600000;
    DraftImageAsyncProvider provider(&store, limits);
    Pending pending(provider.requestImageResponse(
        coverId(server.url().toString(), QStringLiteral("d1"), QStringLiteral("3"), 0), QSize()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests() == 1; }, kCoverDeadlineMs));
    pending.response->cancel();
    const Answer answer = waitFor(std::move(pending));
    ASSERT_TRUE(answer.finished);
    EXPECT_TRUE(answer.image.isNull());
    EXPECT_EQ(answer.error, QStringLiteral("Draft cover request cancelled"));
}

TEST_F(CoverProviderTest, ResponseDeletedMidDownloadStopsItsJob)
{
    LoopbackHttpServer server(nullptr); // never answers
    ImageFetchLimits limits;
    limits.transferTimeoutMs = 600000;
    QElapsedTimer waited;
    {
        DraftImageAsyncProvider provider(&store, limits);
        std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(
            coverId(server.url().toString(), QStringLiteral("d1"), QStringLiteral("3"), 0), QSize()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests() == 1; }, kCoverDeadlineMs));
        response.reset();
        waited.start();
        // The provider waits for its job, which sees the flag its response
        // set on the way out, and its answer goes nowhere.
    }
    EXPECT_LT(waited.elapsed(), kCoverDeadlineMs);
    QCoreApplication::processEvents();
    EXPECT_TRUE(store.memoryImage(QStringLiteral("d1_3_-1x-1_r0")).isNull());
}

TEST_F(CoverProviderTest, DownloadedCoverIsStoredFullSizeAndShownRounded)
{
    LoopbackHttpServer server(LoopbackHttpServer::serve(pngOfImage(solidImage(40, 20))));
    DraftImageAsyncProvider provider(&store);
    const Answer answer =
        request(provider, coverId(server.url().toString(), QStringLiteral("d1"), QStringLiteral("3"), 4));
    ASSERT_TRUE(answer.finished);
    EXPECT_TRUE(answer.error.isEmpty()) << answer.error.toStdString();
    ASSERT_EQ(answer.image.size(), QSize(20, 10));
    EXPECT_TRUE(transparentAt(answer.image, 0, 0));
    EXPECT_TRUE(opaqueRedAt(answer.image, 10, 5));
    EXPECT_EQ(store.loadOriginal(QStringLiteral("d1"), QStringLiteral("3")).size(), QSize(40, 20));
}

TEST_F(CoverProviderTest, RefusedDownloadsFailWithTheirMessage)
{
    const QByteArray png = pngOfImage(solidImage(40, 20));
    struct Case {
        const char* name;
        LoopbackHttpServer::Answer answer;
        ImageFetchLimits limits;
        const char* error; // null: the reply's or the reader's own text
    };
    ImageFetchLimits small;
    small.maxBytes = 1000;
    ImageFetchLimits fewPixels;
    fewPixels.maxPixels = 799;
    ImageFetchLimits quick;
    quick.transferTimeoutMs = 300;
    const Case cases[] = {
        {"announced too large",
         [](QTcpSocket& s) { s.write(LoopbackHttpServer::response(QByteArray(10, 'x'), 1001)); }, small,
         "Draft cover response is too large"},
        {"streams past the bound",
         [](QTcpSocket& s) {
             s.write("HTTP/1.0 200 OK\r\n\r\n");
             s.write(QByteArray(5000, 'x'));
             s.disconnectFromHost();
         },
         small, "Draft cover response is too large"},
        {"too many pixels", LoopbackHttpServer::serve(png), fewPixels, "Draft cover dimensions are too large"},
        {"silent server times out", nullptr, quick, nullptr},
        {"not a picture", LoopbackHttpServer::serve("garbage"), ImageFetchLimits{}, nullptr},
        {"not found",
         [](QTcpSocket& s) {
             s.write("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
             s.disconnectFromHost();
         },
         ImageFetchLimits{}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDraftCoverStore caseStore;
        LoopbackHttpServer server(c.answer);
        DraftImageAsyncProvider provider(&caseStore, c.limits);
        const Answer answer =
            request(provider, coverId(server.url().toString(), QStringLiteral("d1"), QStringLiteral("3"), 0));
        ASSERT_TRUE(answer.finished);
        EXPECT_TRUE(answer.image.isNull());
        if (c.error) {
            EXPECT_EQ(answer.error, QString::fromLatin1(c.error));
        } else {
            EXPECT_FALSE(answer.error.isEmpty());
        }
        EXPECT_NE(answer.error, QStringLiteral("Draft cover request cancelled"));
        EXPECT_TRUE(caseStore.loadOriginal(QStringLiteral("d1"), QStringLiteral("3")).isNull());
    }
}

TEST_F(CoverProviderTest, RequestsForOneDraftVersionDownloadOnce)
{
    LoopbackHttpServer server(LoopbackHttpServer::serve(pngOfImage(solidImage(40, 20))));
    DraftImageAsyncProvider provider(&store);
    const QString id = coverId(server.url().toString(), QStringLiteral("d1"), QStringLiteral("3"), 2);
    Pending first(provider.requestImageResponse(id, QSize(20, 10)));
    Pending second(provider.requestImageResponse(id, QSize(10, 5)));
    const Answer a = waitFor(std::move(first));
    const Answer b = waitFor(std::move(second));
    EXPECT_TRUE(a.error.isEmpty() && b.error.isEmpty()) << a.error.toStdString() << b.error.toStdString();
    EXPECT_EQ(a.image.size(), QSize(20, 10));
    EXPECT_EQ(b.image.size(), QSize(10, 5));
    EXPECT_EQ(server.requests(), 1);

    // A repeat comes from memory.
    const Answer again = request(provider, id, QSize(20, 10));
    EXPECT_EQ(again.image.size(), QSize(20, 10));
    EXPECT_EQ(server.requests(), 1);
}

// The rounded provider -----------------------------------------------------

class RoundedProviderTest : public CoverProviderTest {};

TEST_F(RoundedProviderTest, LocalSourcesAreRoundedAndReportTheirSize)
{
    RoundedImageProvider provider;
    for (const QString& source : {coverPath, QUrl::fromLocalFile(coverPath).toString()}) {
        SCOPED_TRACE(source.toStdString());
        QSize size;
        const QImage image = provider.requestImage(roundedId(source, 4), &size, QSize(20, 10));
        ASSERT_EQ(image.size(), QSize(20, 10));
        EXPECT_EQ(size, QSize(20, 10));
        EXPECT_TRUE(transparentAt(image, 0, 0));
        EXPECT_TRUE(opaqueRedAt(image, 10, 5));
    }
}

TEST_F(RoundedProviderTest, ResourceSourceReadsTheResource)
{
    const QImage expected(QStringLiteral(":/logo.ico"));
    ASSERT_FALSE(expected.isNull());
    RoundedImageProvider provider;
    QSize size;
    const QImage image = provider.requestImage(roundedId(QStringLiteral("qrc:/logo.ico"), 0), &size, QSize());
    EXPECT_EQ(image.size(), expected.size());
    EXPECT_EQ(size, expected.size());
}

TEST_F(RoundedProviderTest, WebSourcesAreBounded)
{
    const QByteArray png = pngOfImage(solidImage(40, 20));
    ImageFetchLimits small;
    small.maxBytes = 1000;
    struct Case {
        const char* name;
        LoopbackHttpServer::Answer answer;
        bool loads;
    };
    const Case cases[] = {
        {"ok", LoopbackHttpServer::serve(png), true},
        {"announced one byte too many",
         [](QTcpSocket& s) { s.write(LoopbackHttpServer::response(QByteArray(10, 'x'), 1001)); }, false},
        {"streams past the bound",
         [](QTcpSocket& s) {
             s.write("HTTP/1.0 200 OK\r\n\r\n");
             s.write(QByteArray(5000, 'x'));
             s.disconnectFromHost();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server(c.answer);
        RoundedImageProvider provider(small);
        QImage image;
        std::atomic_bool done{false};
        // The provider blocks its caller; the server answers from this thread.
        auto* job = QThread::create([&] {
            image = provider.requestImage(roundedId(server.url().toString(), 3), nullptr, QSize(20, 10));
            done = true;
        });
        job->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return job->isFinished(); }, kCoverDeadlineMs));
        delete job;
        ASSERT_TRUE(done);
        EXPECT_EQ(!image.isNull(), c.loads);
        if (c.loads) {
            EXPECT_EQ(image.size(), QSize(20, 10));
        }
    }
}

TEST_F(RoundedProviderTest, OtherSchemesAndTooManyPixelsGiveNullImages)
{
    ImageFetchLimits fewPixels;
    fewPixels.maxPixels = 799;
    RoundedImageProvider provider(fewPixels);
    EXPECT_TRUE(provider.requestImage(roundedId(QStringLiteral("ftp://127.0.0.1/a.png"), 0), nullptr, QSize())
                    .isNull());
    EXPECT_TRUE(provider.requestImage(roundedId(coverPath, 0), nullptr, QSize()).isNull());
    EXPECT_TRUE(RoundedImageProvider().requestImage(roundedId(dir.filePath(QStringLiteral("none.png")), 0),
                                                    nullptr, QSize())
                    .isNull());
}

TEST(RoundedImageTest, ReadScaledDecodesAtTheTargetAndNeverEnlarges)
{
    const QByteArray png = pngOfImage(solidImage(40, 20));
    struct Case {
        QSize requested;
        QSize expected;
    };
    const Case cases[] = {
        {QSize(10, 10), QSize(10, 5)}, {QSize(10, -1), QSize(10, 5)}, {QSize(0, 5), QSize(10, 5)},
        {QSize(3, 0), QSize(3, 2)},    {QSize(1, -1), QSize(1, 1)},   {QSize(100, 100), QSize(40, 20)},
        {QSize(), QSize(40, 20)},      {QSize(-1, -1), QSize(40, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested.width() << "x" << c.requested.height());
        QByteArray bytes = png;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        EXPECT_EQ(RoundedImageProvider::readScaled(reader, c.requested, 100000000).size(), c.expected);
    }
}

TEST(RoundedImageTest, ScaleAndRoundFollowsTheRequestedSize)
{
    const QImage source = solidImage(40, 20);
    struct Case {
        QSize requested;
        QSize expected;
    };
    const Case cases[] = {
        {QSize(0, 0), QSize(40, 20)},  {QSize(-1, -1), QSize(40, 20)}, {QSize(80, 80), QSize(80, 40)},
        {QSize(10, 0), QSize(10, 5)},  {QSize(0, 40), QSize(80, 40)},  {QSize(20, 20), QSize(20, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested.width() << "x" << c.requested.height());
        EXPECT_EQ(RoundedImageProvider::scaleAndRound(source, c.requested, 3).size(), c.expected);
    }
    EXPECT_TRUE(RoundedImageProvider::scaleAndRound(QImage(), QSize(10, 10), 3).isNull());
}

TEST(RoundedImageTest, RadiusZeroKeepsCornersAndHalfTheSideMakesACircle)
{
    const QImage square = solidImage(40, 40);
    const QImage kept = RoundedImageProvider::roundCorners(square, 0);
    EXPECT_EQ(kept, square);

    const QImage circle = RoundedImageProvider::roundCorners(square, 1000); // clamped to 20
    EXPECT_EQ(circle.format(), QImage::Format_ARGB32_Premultiplied);
    for (const QPoint corner : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 39), QPoint(39, 39), QPoint(3, 3)})
        EXPECT_TRUE(transparentAt(circle, corner.x(), corner.y())) << corner.x() << "," << corner.y();
    for (const QPoint inside : {QPoint(20, 20), QPoint(20, 1), QPoint(1, 20), QPoint(38, 20), QPoint(20, 38)})
        EXPECT_EQ(qAlpha(circle.pixel(inside)), 255) << inside.x() << "," << inside.y();
}

TEST(RoundedImageTest, DecodedFileAddressesKeepTheirNamesWhole)
{
    struct Case {
        const char* address;
        const char* path;
    };
    const Case cases[] = {
        {"file:///tmp/a b#1?.png", "/tmp/a b#1?.png"},
        {"file://localhost/tmp/x.png", "/tmp/x.png"},
        {"FILE:///x.png", "/x.png"},
        {"file:/tmp/x.png", "/tmp/x.png"},
        {"/tmp/x.png", ""},
        {"http://h/x.png", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundedImageProvider::localPathOf(QString::fromUtf8(c.address)), QString::fromUtf8(c.path))
            << c.address;
}

TEST(RoundedImageTest, RadiusIsReadAsANumberOrZero)
{
    const auto radius = [](const QString& id) {
        return RoundedImageProvider::radiusOf(RoundedImageProvider::parseRequest(QStringLiteral("roundedImage"), id));
    };
    EXPECT_EQ(radius(QStringLiteral("?source=a&radius=12.5")), 12.5);
    EXPECT_EQ(radius(QStringLiteral("?source=a")), 0.0);
    EXPECT_EQ(radius(QStringLiteral("?radius=abc")), 0.0);
    // An embedded address keeps its own query once decoded.
    const QUrlQuery query = RoundedImageProvider::parseRequest(
        QStringLiteral("roundedImage"),
        QStringLiteral("?source=") + QString::fromLatin1(QUrl::toPercentEncoding(
                                         QStringLiteral("http://h/a b.png?x=1&y=2"))));
    EXPECT_EQ(RoundedImageProvider::fullyDecoded(query, QStringLiteral("source")),
              QStringLiteral("http://h/a b.png?x=1&y=2"));
}

} // namespace
