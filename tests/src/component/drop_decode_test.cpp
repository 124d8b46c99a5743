// Images dropped as files, bitmaps or bytes: decoded off the GUI thread
// within the size limits, each failure reported once with its code, and only
// the newest drop reported. No canvas is open here, so an image that passes
// every check ends in the canvas's refusal.
#include "drop_test_util.h"

#include "manager/PaintCommonManager.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrl>

#include <gtest/gtest.h>

using namespace drop_test;
using orv::app::PaintCommonManager;

namespace {

class DropDecodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QTest::qWaitFor([] { return PaintCommonManager::instance()->getPaint() == nullptr; }, kWaitMs));
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        return writeFile(path, bytes) ? path : QString();
    }

    // Waits until every decode started so far has reported back.
    static void settle()
    {
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(kWaitMs));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    TestArea area;
    Outcome out{area};
};

} // namespace

TEST_F(DropDecodeTest, DecodeJobsAnswerImageOrTheReasonWhyNot)
{
    const QString big = write("big.png", pngHeaderOnly(10001, 10000));
    const QString edge = write("edge.png", pngHeaderOnly(10000, 10000));
    const QString junk = write("junk.png", "not an image at all");
    const QString good = write("good.png", pngBytes({5, 4}));

    EXPECT_EQ(Area::decodeFileJob(big).error, Area::ImageTooLarge);
    EXPECT_TRUE(Area::decodeFileJob(big).image.isNull());
    EXPECT_EQ(Area::decodeBytesJob(pngHeaderOnly(20000, 5001)).error, Area::ImageTooLarge);
    // At the limit the size passes; these pixels then do not decode.
    const Area::DecodeResult atLimit = Area::decodeFileJob(edge);
    EXPECT_FALSE(atLimit.image.isNull() && atLimit.error == Area::ImageTooLarge);
    EXPECT_EQ(Area::decodeFileJob(junk).error, Area::DecodeFailed);
    EXPECT_TRUE(Area::decodeFileJob(junk).image.isNull());
    EXPECT_EQ(Area::decodeFileJob(dir.filePath("missing.png")).error, Area::DecodeFailed);
    EXPECT_EQ(Area::decodeFileJob(good).image.size(), QSize(5, 4));
    EXPECT_EQ(Area::decodeBytesJob(pngBytes({2, 7})).image.size(), QSize(2, 7));
    EXPECT_EQ(Area::decodeBytesJob({}).error, Area::DecodeFailed);
}

TEST_F(DropDecodeTest, EachBadImageEndsInItsOwnCode)
{
    const QString big = write("big.png", pngHeaderOnly(10001, 10000));
    const QString junk = write("junk.jpg", "garbage");
    const struct {
        const char* name;
        std::function<void(QMimeData&)> fill;
        Area::Error error;
    } cases[] = {
        {"oversized file", [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(big)}); }, Area::ImageTooLarge},
        {"corrupt file", [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(junk)}); }, Area::DecodeFailed},
        {"oversized bytes", [](QMimeData& d) { d.setData("image/png", pngHeaderOnly(20000, 20000)); },
         Area::ImageTooLarge},
        {"corrupt bytes", [](QMimeData& d) { d.setData("image/png", "garbage"); }, Area::DecodeFailed},
        {"good file, no canvas", [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(write("ok.png", pngBytes()))}); },
         Area::ImportFailed},
        {"good bytes, no canvas", [](QMimeData& d) { d.setData("image/png", pngBytes()); }, Area::ImportFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = out.failures();
        const int importingBefore = int(out.importing.size());
        QMimeData data;
        c.fill(data);
        EXPECT_TRUE(area.drop(data));
        ASSERT_TRUE(out.waitForFailure(before));
        settle();
        EXPECT_EQ(out.failures(), before + 1);
        EXPECT_EQ(out.lastError(), c.error);
        EXPECT_EQ(int(out.importing.size()) - importingBefore, c.error == Area::ImportFailed ? 1 : 0);
    }
}

TEST_F(DropDecodeTest, EncodedDataOverFiftyMebibytesIsRefusedBeforeDecoding)
{
    QMimeData data;
    data.setData("image/png", QByteArray(Area::kMaxEncodedBytes + 1, 'x'));
    EXPECT_TRUE(area.drop(data));
    // Refused at once, on the GUI thread.
    ASSERT_EQ(out.failures(), 1);
    EXPECT_EQ(out.lastError(), Area::ImageTooLarge);
}

TEST_F(DropDecodeTest, BitmapGoesStraightToTheCanvas)
{
    QImage image(6, 5, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QMimeData data;
    data.setImageData(image);
    EXPECT_TRUE(area.drop(data));
    // No decoding: the outcome is there when the drop returns.
    EXPECT_EQ(out.importing.size(), 1);
    ASSERT_EQ(out.failures(), 1);
    EXPECT_EQ(out.lastError(), Area::ImportFailed);
}

TEST_F(DropDecodeTest, ANewerDropSupersedesAnOlderDecode)
{
    // The first drop's decode would fail; the second's would reach the
    // canvas. Only the second may be heard from, whichever finishes first.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const int before = out.failures();
        const int importingBefore = int(out.importing.size());
        QMimeData first;
        first.setData("image/png", "garbage");
        QMimeData second;
        second.setData("image/png", pngBytes({40, 40}));
        EXPECT_TRUE(area.drop(first));
        EXPECT_TRUE(area.drop(second));
        ASSERT_TRUE(out.waitForFailure(before));
        settle();
        EXPECT_EQ(out.failures(), before + 1);
        EXPECT_EQ(out.lastError(), Area::ImportFailed);
        EXPECT_EQ(int(out.importing.size()), importingBefore + 1);
    }
}

TEST_F(DropDecodeTest, AnAreaGoneBeforeItsDecodeEndsHearsNothing)
{
    auto* doomed = new TestArea;
    QMimeData data;
    data.setData("image/png", pngBytes({64, 64}));
    EXPECT_TRUE(doomed->drop(data));
    delete doomed;
    settle();
    SUCCEED();
}
