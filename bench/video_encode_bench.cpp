// Encoding 300 frames of 1920x1080 as MP4 with the animation export's
// settings (H.264 through libx264, preset veryfast, width x height x 20 b/s,
// a keyframe every 10 frames, YUV 4:2:0), against the ffmpeg command line
// encoding the same frames from PNG files with the same settings:
//
//   ffmpeg -y -v error -framerate 24 -i f%03d.png -c:v libx264 -preset veryfast
//          -b:v 41472000 -g 10 -pix_fmt yuv420p -sws_flags bilinear cli.mp4
//
// The frames cycle through 30 distinct pictures, held in memory for the
// encoder and written once as 300 PNG files for the command line.
#include "AvcEncoder.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kFrames = 300;
constexpr int kDistinct = 30;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFps = 24;

QImage videoBenchFrame(int i)
{
    QImage image(kWidth, kHeight, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < kHeight; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            line[4 * x] = uchar((x + 9 * i) * 255 / (kWidth + 9 * kDistinct));
            line[4 * x + 1] = uchar((y + 5 * i) * 255 / (kHeight + 5 * kDistinct));
            line[4 * x + 2] = uchar(255 - (x + y) * 255 / (kWidth + kHeight));
            line[4 * x + 3] = 255;
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, 8));
    painter.setBrush(QColor(240, 200, 30));
    painter.drawEllipse(QPointF(300 + 20 * i, 540), 200, 200);
    painter.setBrush(QColor(30, 60, 220));
    painter.drawRect(QRectF(1000, 150 + 10 * i, 450, 240));
    painter.setFont(QFont(QStringLiteral("Sans"), 48));
    painter.drawText(QPointF(1200, 900), QStringLiteral("frame %1").arg(i));
    return image;
}

class BenchFrameSource : public IBitmapProvider<QImage> {
public:
    explicit BenchFrameSource(const QList<QImage>& frames)
        : frames(frames)
    {
    }
    bool hasNext() override { return pos < kFrames; }
    int count() override { return kFrames; }
    QImage next() override { return pos < kFrames ? frames.at(pos++ % frames.size()) : QImage(); }
    bool hasBefore() override { return false; }
    QImage before() override { return {}; }
    void reset() override { pos = 0; }
    void finish() override {}

private:
    const QList<QImage>& frames;
    int pos = 0;
};

struct VideoBenchData {
    QTemporaryDir dir;
    QList<QImage> frames;
    bool ok = false;
    double cliSeconds = 0;
};

VideoBenchData& videoBenchData()
{
    static VideoBenchData data;
    static bool made = false;
    if (!made) {
        made = true;
        data.ok = data.dir.isValid();
        for (int i = 0; data.ok && i < kDistinct; ++i)
            data.frames.append(videoBenchFrame(i));
        for (int i = 0; data.ok && i < kFrames; ++i)
            data.ok = data.frames.at(i % kDistinct)
                          .convertToFormat(QImage::Format_RGB888)
                          .save(data.dir.filePath(QString::asprintf("f%03d.png", i)), "PNG", 90);
    }
    return data;
}

void BM_FfmpegCliFromPngs(benchmark::State& state)
{
    VideoBenchData& data = videoBenchData();
    if (!data.ok) {
        state.SkipWithError("could not write the frames");
        return;
    }
    const QString out = data.dir.filePath(QStringLiteral("cli.mp4"));
    const QStringList args{"-y", "-v", "error", "-framerate", QString::number(kFps), "-i",
                           data.dir.filePath(QStringLiteral("f%03d.png")), "-c:v", "libx264", "-preset", "veryfast",
                           "-b:v", QString::number(qint64(kWidth) * kHeight * 20), "-g", "10", "-pix_fmt", "yuv420p",
                           "-sws_flags", "bilinear", out};
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        QProcess process;
        process.start(QStringLiteral("ffmpeg"), args);
        if (!process.waitForFinished(1800000) || process.exitCode() != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        data.cliSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    state.counters["fps"] = kFrames / data.cliSeconds;
    state.counters["MB"] = double(QFileInfo(out).size()) / 1e6;
}
BENCHMARK(BM_FfmpegCliFromPngs)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

double g_oursSeconds = 0;

void BM_Mp4Export(benchmark::State& state)
{
    VideoBenchData& data = videoBenchData();
    if (!data.ok) {
        state.SkipWithError("could not write the frames");
        return;
    }
    const QString out = data.dir.filePath(QStringLiteral("ours.mp4"));
    for (auto _ : state) {
        BenchFrameSource source(data.frames);
        AvcEncoder encoder(nullptr, &source, kFps, out, data.dir.filePath(QStringLiteral("tmp")),
                           data.dir.filePath(QStringLiteral("pcm")), {}, 0, false, false);
        const auto begin = std::chrono::steady_clock::now();
        const bool ok = encoder.encode();
        g_oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (!ok) {
            state.SkipWithError("export failed");
            return;
        }
    }
    state.counters["fps"] = kFrames / g_oursSeconds;
    state.counters["MB"] = double(QFileInfo(out).size()) / 1e6;
    if (data.cliSeconds > 0)
        state.counters["x_ffmpeg"] = g_oursSeconds / data.cliSeconds;
}
BENCHMARK(BM_Mp4Export)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double cli = videoBenchData().cliSeconds;
    if (cli > 0 && g_oursSeconds > 0)
        std::printf("MP4 of %d frames %dx%d: ours %.2f s (%.1f frames/s); ffmpeg from PNGs %.2f s (%.1f frames/s); "
                    "time ratio %.2f\n",
                    kFrames, kWidth, kHeight, g_oursSeconds, kFrames / g_oursSeconds, cli, kFrames / cli,
                    g_oursSeconds / cli);
    return 0;
}
