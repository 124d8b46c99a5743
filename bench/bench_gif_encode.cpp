// Encoding 100 frames of 1280x720 as an animated GIF with the export's
// default settings, against ImageMagick's convert making a GIF from the same
// frames as PNG files.
#include "AnimatedGifEncoder.h"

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

constexpr int kFrames = 100;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A moving gradient with a few shapes, premultiplied R, G, B, A.
QImage benchFrame(int i)
{
    QImage image(kWidth, kHeight, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < kHeight; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            line[4 * x] = uchar((x + 7 * i) * 255 / (kWidth + 7 * kFrames));
            line[4 * x + 1] = uchar((y + 3 * i) * 255 / (kHeight + 3 * kFrames));
            line[4 * x + 2] = uchar(255 - (x + y) * 255 / (kWidth + kHeight));
            line[4 * x + 3] = 255;
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, 6));
    painter.setBrush(QColor(240, 200, 30));
    painter.drawEllipse(QPointF(200 + 8 * i, 360), 140, 140);
    painter.setBrush(QColor(30, 60, 220));
    painter.drawRect(QRectF(700, 100 + 4 * i, 300, 160));
    painter.setBrush(QColor(220, 40, 90));
    painter.drawPolygon(QPolygonF({QPointF(900, 600), QPointF(1200 - 2 * i, 450), QPointF(1100, 700)}));
    return image;
}

struct GifBenchFrames {
    QTemporaryDir dir;
    QList<QImage> frames;
    bool ok = false;
    double convertSeconds = 0;
};

GifBenchFrames& gifBenchFrames()
{
    static GifBenchFrames data;
    static bool made = false;
    if (!made) {
        made = true;
        data.ok = data.dir.isValid();
        for (int i = 0; data.ok && i < kFrames; ++i) {
            data.frames.append(benchFrame(i));
            data.ok = data.frames.last().save(data.dir.filePath(QString::asprintf("f%03d.png", i)), "PNG");
        }
    }
    return data;
}

void BM_ImageMagickConvert(benchmark::State& state)
{
    GifBenchFrames& data = gifBenchFrames();
    if (!data.ok) {
        state.SkipWithError("could not write the frames");
        return;
    }
    QStringList args{"-delay", "4", "-loop", "0"};
    for (int i = 0; i < kFrames; ++i)
        args << data.dir.filePath(QString::asprintf("f%03d.png", i));
    args << data.dir.filePath("magick.gif");
    double best = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        QProcess process;
        process.start("convert", args);
        if (!process.waitForFinished(1800000) || process.exitCode() != 0) {
            state.SkipWithError("convert failed");
            return;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        best = best == 0 ? seconds : std::min(best, seconds);
    }
    data.convertSeconds = best;
    state.counters["MB"] = double(QFileInfo(data.dir.filePath("magick.gif")).size()) / 1e6;
}
BENCHMARK(BM_ImageMagickConvert)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

double g_gifOursSeconds = 0;

void BM_GifExport(benchmark::State& state)
{
    GifBenchFrames& data = gifBenchFrames();
    if (!data.ok) {
        state.SkipWithError("could not write the frames");
        return;
    }
    const QString gif = data.dir.filePath("ours.gif");
    double best = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        // What the export task does with its defaults: quality 10, a
        // palette per frame, no dither, looping, an opaque background.
        AnimatedGifEncoder encoder;
        bool ok = encoder.start(gif);
        encoder.setLoopCount(0);
        encoder.setFrameRate(24);
        encoder.setSampleFactor(10);
        for (const QImage& frame : data.frames)
            ok = encoder.addFrame(frame) && ok;
        ok = encoder.finish() && ok;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (!ok) {
            state.SkipWithError("export failed");
            return;
        }
        best = best == 0 ? seconds : std::min(best, seconds);
    }
    g_gifOursSeconds = best;
    state.counters["MB"] = double(QFileInfo(gif).size()) / 1e6;
    if (data.convertSeconds > 0)
        state.counters["x_convert"] = best / data.convertSeconds;
}
BENCHMARK(BM_GifExport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); // a line per frame otherwise
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double convert = gifBenchFrames().convertSeconds;
    if (convert > 0 && g_gifOursSeconds > 0)
        std::printf("GIF of %d frames %dx%d: ours %.2f s; ImageMagick convert from PNGs %.2f s; ratio %.2f\n", kFrames,
                    kWidth, kHeight, g_gifOursSeconds, convert, g_gifOursSeconds / convert);
    return 0;
}
