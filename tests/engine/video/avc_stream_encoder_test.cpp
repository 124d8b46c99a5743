// The streaming H.264 encoder without a view: pictures pushed one by one,
// the file read back by ffprobe and ffmpeg's decoder.
#include "AvcStreamEncoder.h"
#include "EnginePaths.h"
#include "test_env.h"
#include "video_probe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRadialGradient>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

using orv::test::video::picturePsnr;

constexpr int kAvcToolWaitMs = 120000;

// The first video stream as ffprobe reads it, frames counted.
QJsonObject avcProbe(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                            QStringLiteral("-show_streams"), QStringLiteral("-count_frames"),
                                            QStringLiteral("-of"), QStringLiteral("json"), path});
    if (!probe.waitForFinished(kAvcToolWaitMs) || probe.exitCode() != 0)
        return {};
    const QJsonArray streams = QJsonDocument::fromJson(probe.readAllStandardOutput()).object()["streams"].toArray();
    for (const QJsonValue& s : streams) {
        if (s.toObject()["codec_type"].toString() == QLatin1String("video"))
            return s.toObject();
    }
    return {};
}

// Frame index of the video decoded by ffmpeg, as RGB.
QImage avcDecodedFrame(const QString& video, int index, const QString& folder)
{
    const QString png = QDir(folder).filePath(QStringLiteral("frame%1.png").arg(index));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), video,
                  QStringLiteral("-vf"), QStringLiteral("select=eq(n\\,%1)").arg(index), QStringLiteral("-fps_mode"),
                  QStringLiteral("passthrough"), QStringLiteral("-frames:v"), QStringLiteral("1"), png});
    if (!ffmpeg.waitForFinished(kAvcToolWaitMs) || ffmpeg.exitCode() != 0)
        return {};
    return QImage(png).convertToFormat(QImage::Format_RGB888);
}

// Picture k of a moving scene: a soft blob crossing a coloured gradient.
QImage avcScene(int width, int height, int k)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    QPainter painter(&image);
    QLinearGradient ground(0, 0, width, height);
    ground.setColorAt(0, QColor(30, 90, 200));
    ground.setColorAt(1, QColor(240, 200, 60));
    painter.fillRect(image.rect(), ground);
    const QPointF centre(width * (0.2 + 0.05 * k), height * 0.5);
    QRadialGradient blob(centre, height * 0.4);
    blob.setColorAt(0, QColor(220, 40, 60));
    blob.setColorAt(1, QColor(220, 40, 60, 0));
    painter.fillRect(image.rect(), blob);
    painter.end();
    return image;
}

class AvcStreamEncoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::make_unique<QTemporaryDir>(orv::test::workDir() + QStringLiteral("/avc-XXXXXX"));
        ASSERT_TRUE(root->isValid());
        orv::paths::setWorkRootPath(root->filePath(QStringLiteral("work")));
        orv::paths::createWorkFolders();
        out = root->filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
    }

    // Files left in the engine's tmp folder.
    QStringList tmpLeft() const
    {
        return QDir(orv::paths::tmpDir()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<QTemporaryDir> root;
    QString out;
};

TEST(AvcStreamAlign, RoundsUpToTwoOrSixteen)
{
    struct Row {
        int w, h;
        bool align16;
        QSize expected;
    };
    const Row rows[] = {
        {1081, 721, false, {1082, 722}}, {1081, 721, true, {1088, 736}}, {1080, 720, false, {1080, 720}},
        {1080, 720, true, {1088, 720}},  {1, 1, false, {2, 2}},           {1, 1, true, {16, 16}},
        {16, 32, true, {16, 32}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AvcStreamEncoder::alignVideoSize(r.w, r.h, r.align16), r.expected)
            << r.w << "x" << r.h << (r.align16 ? " align16" : "");
}

// Odd-sized pictures stretched onto the aligned size; ffprobe reads the
// codec, pixel format, size, rate and every frame pushed.
TEST_F(AvcStreamEncoderTest, WritesEveryPushedFrame)
{
    struct Row {
        const char* name;
        int sourceW, sourceH;
        bool align16;
        int fps;
        int frames;
    };
    const Row rows[] = {
        {"odd, aligned to 2", 81, 61, false, 24, 10},
        {"odd, aligned to 16", 81, 61, true, 30, 7},
        {"one frame", 96, 64, false, 120, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = QDir(out).filePath(QString::fromLatin1(r.name) + QStringLiteral(".mp4"));
        // Whatever was at the path is replaced.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("not a video");
        old.close();
        const QSize size = AvcStreamEncoder::alignVideoSize(r.sourceW, r.sourceH, r.align16);
        AvcStreamEncoder encoder(nullptr);
        ASSERT_TRUE(encoder.open(r.fps, path, size.width(), size.height()));
        EXPECT_TRUE(encoder.isOpened());
        EXPECT_TRUE(QFileInfo(encoder.temporaryPath()).absolutePath() == QDir(orv::paths::tmpDir()).absolutePath());
        for (int k = 0; k < r.frames; ++k)
            ASSERT_TRUE(encoder.pushImage(avcScene(r.sourceW, r.sourceH, k))) << "frame " << k;
        EXPECT_EQ(encoder.framesWritten(), r.frames);
        ASSERT_TRUE(encoder.finish(false));
        EXPECT_FALSE(encoder.isOpened());

        const QJsonObject s = avcProbe(path);
        ASSERT_FALSE(s.isEmpty()) << "ffprobe read nothing";
        EXPECT_EQ(s["codec_name"].toString().toStdString(), "h264");
        EXPECT_EQ(s["pix_fmt"].toString().toStdString(), "yuv420p");
        EXPECT_EQ(s["width"].toInt(), size.width());
        EXPECT_EQ(s["height"].toInt(), size.height());
        EXPECT_EQ(s["r_frame_rate"].toString(), QStringLiteral("%1/1").arg(r.fps));
        EXPECT_EQ(s["nb_read_frames"].toString().toInt(), r.frames);
        EXPECT_NEAR(s["duration"].toString().toDouble(), double(r.frames) / r.fps, 0.5 / r.fps);
        EXPECT_TRUE(tmpLeft().isEmpty()) << tmpLeft().join(' ').toStdString();
    }
}

// The first, a middle and the last frame decode to the pictures pushed.
TEST_F(AvcStreamEncoderTest, FramesMatchTheirPictures)
{
    constexpr int kW = 160, kH = 96, kFrames = 9;
    const QString path = QDir(out).filePath(QStringLiteral("scene.mp4"));
    AvcStreamEncoder encoder(nullptr);
    ASSERT_TRUE(encoder.open(24, path, kW, kH));
    for (int k = 0; k < kFrames; ++k)
        ASSERT_TRUE(encoder.pushImage(avcScene(kW, kH, k)));
    ASSERT_TRUE(encoder.finish(false));
    for (int k : {0, kFrames / 2, kFrames - 1}) {
        const QImage decoded = avcDecodedFrame(path, k, out);
        ASSERT_FALSE(decoded.isNull()) << "frame " << k << " not decoded";
        const double psnr = picturePsnr(decoded, avcScene(kW, kH, k));
        EXPECT_GE(psnr, 35.0) << "frame " << k;
        // Each frame is its own picture, not a neighbour's.
        if (k > 0) {
            EXPECT_GT(psnr, picturePsnr(decoded, avcScene(kW, kH, k - 1)) + 1.0) << "frame " << k;
        }
    }
}

// A discarded file goes: the output path keeps what it had, the tmp folder
// keeps nothing.
TEST_F(AvcStreamEncoderTest, DiscardLeavesThePathAlone)
{
    const QString kept = QDir(out).filePath(QStringLiteral("kept.mp4"));
    QFile previous(kept);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("earlier");
    previous.close();
    const QString fresh = QDir(out).filePath(QStringLiteral("fresh.mp4"));
    for (const QString& path : {kept, fresh}) {
        AvcStreamEncoder encoder(nullptr);
        ASSERT_TRUE(encoder.open(24, path, 64, 48));
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(encoder.pushImage(avcScene(64, 48, k)));
        EXPECT_FALSE(encoder.finish(true));
        EXPECT_FALSE(QFileInfo::exists(encoder.temporaryPath()));
    }
    QFile check(kept);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("earlier"));
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_TRUE(tmpLeft().isEmpty()) << tmpLeft().join(' ').toStdString();

    // An encoder dropped unfinished discards its file too.
    QString tmp;
    {
        AvcStreamEncoder encoder(nullptr);
        ASSERT_TRUE(encoder.open(24, fresh, 64, 48));
        ASSERT_TRUE(encoder.pushImage(avcScene(64, 48, 0)));
        tmp = encoder.temporaryPath();
        EXPECT_TRUE(QFileInfo::exists(tmp));
    }
    EXPECT_FALSE(QFileInfo::exists(tmp));
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

// What cannot be encoded fails at open, with nothing open and no file made.
TEST_F(AvcStreamEncoderTest, OpenRefusesWhatItCannotWrite)
{
    struct Row {
        const char* name;
        QString path;
        int fps, w, h;
    };
    const QString good = QDir(out).filePath(QStringLiteral("v.mp4"));
    const QString missingFolder = root->filePath(QStringLiteral("gone/v.mp4"));
    const Row rows[] = {
        {"missing folder", missingFolder, 24, 64, 48},
        {"empty path", QString(), 24, 64, 48},
        {"odd width", good, 24, 63, 48},
        {"odd height", good, 24, 64, 47},
        {"no frame rate", good, 0, 64, 48},
        {"no size", good, 24, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        AvcStreamEncoder encoder(nullptr);
        EXPECT_FALSE(encoder.open(r.fps, r.path, r.w, r.h));
        EXPECT_FALSE(encoder.isOpened());
        EXPECT_FALSE(encoder.pushImage(avcScene(64, 48, 0)));
        EXPECT_FALSE(encoder.finish(false));
        EXPECT_FALSE(QFileInfo::exists(good));
        EXPECT_FALSE(QFileInfo::exists(missingFolder));
        EXPECT_TRUE(tmpLeft().isEmpty()) << tmpLeft().join(' ').toStdString();
    }
}

// A video that cannot reach its path, or has no frame, is reported as not
// written and leaves nothing anywhere.
TEST_F(AvcStreamEncoderTest, FinishReportsAVideoThatDidNotLand)
{
    const QString folder = root->filePath(QStringLiteral("vanishing"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("v.mp4"));
    {
        AvcStreamEncoder encoder(nullptr);
        ASSERT_TRUE(encoder.open(24, path, 64, 48));
        ASSERT_TRUE(encoder.pushImage(avcScene(64, 48, 0)));
        // The user removes the target folder while the video is made.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        EXPECT_FALSE(encoder.finish(false));
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_FALSE(QFileInfo::exists(encoder.temporaryPath()));
    }
    const QString empty = QDir(out).filePath(QStringLiteral("empty.mp4"));
    {
        AvcStreamEncoder encoder(nullptr);
        ASSERT_TRUE(encoder.open(24, empty, 64, 48));
        // Without a view there is nothing to read a canvas back with.
        encoder.pushFrame(nullptr, false);
        EXPECT_EQ(encoder.framesWritten(), 0);
        EXPECT_FALSE(encoder.finish(false));
        EXPECT_FALSE(QFileInfo::exists(empty));
    }
    EXPECT_TRUE(tmpLeft().isEmpty()) << tmpLeft().join(' ').toStdString();
}

} // namespace
