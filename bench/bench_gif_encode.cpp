// The GIF export against ffmpeg and ImageMagick on the same frames: a
// painting, a test pattern and a smooth gradient, at 640x480 and 1920x1080.
// Ours is the export task with the options the export screen sends, once
// per quality it offers and once with dithering; ffmpeg learns a palette per
// frame with palettegen and maps with paletteuse, without and with ordered
// dithering; ImageMagick quantizes every frame without dithering, with its
// resource limits raised so that it works in memory. Every GIF is decoded by
// ffmpeg and compared with the source frames: the mean PSNR over the frames
// and the worst frame's. Times are printed as ratios to ffmpeg without
// dither, minimum and median of the repeats, and the run fails when ours at
// the default quality is not faster than ffmpeg or loses more than 0.5 dB
// of its mean or worst-frame PSNR.
//
// ORV_GIF_BENCH_REPEATS (3), ORV_GIF_BENCH_SMALL_FRAMES (48) and
// ORV_GIF_BENCH_LARGE_FRAMES (24) change the run's size.
#include "GIFExecuteAsyncTask.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// ------------------------------------------------------------------ frames

// One frame set at one size: the frames as the canvas hands them to the
// export (premultiplied R, G, B, A, opaque here) and the same pixels as raw
// R, G, B for the peers and the comparison.
struct GifBenchSet {
    QString name;
    int width = 0;
    int height = 0;
    QList<QImage> frames;
    QString rawPath;
    QByteArray raw;
};

// A painted scene, larger than the frame, panned across: a sky, soft
// shapes, brush strokes of many colours and a paper grain, with a figure
// walking through.
QImage paintingCanvas(int w, int h)
{
    QImage canvas(w, h, QImage::Format_RGBA8888_Premultiplied);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(52, 86, 150));
    sky.setColorAt(0.55, QColor(236, 170, 120));
    sky.setColorAt(1, QColor(90, 110, 70));
    p.fillRect(canvas.rect(), sky);
    QRandomGenerator random(20240611);
    const double s = w / 800.0;
    for (int i = 0; i < 70; ++i) {
        const QPointF c(random.bounded(w), random.bounded(h));
        const double r = (30 + random.bounded(160)) * s;
        QRadialGradient blob(c, r);
        const QColor colour = QColor::fromHsv(random.bounded(360), 60 + random.bounded(160), 80 + random.bounded(170));
        blob.setColorAt(0, QColor(colour.red(), colour.green(), colour.blue(), 170));
        blob.setColorAt(1, QColor(colour.red(), colour.green(), colour.blue(), 0));
        p.setPen(Qt::NoPen);
        p.setBrush(blob);
        p.drawEllipse(c, r, r);
    }
    for (int i = 0; i < 420; ++i) {
        QPainterPath stroke;
        QPointF at(random.bounded(w), random.bounded(h));
        stroke.moveTo(at);
        for (int k = 0; k < 3; ++k) {
            const QPointF c1 = at + QPointF(random.bounded(160) - 80, random.bounded(160) - 80) * s;
            at += QPointF(random.bounded(240) - 120, random.bounded(160) - 80) * s;
            stroke.quadTo(c1, at);
        }
        const QColor colour = QColor::fromHsv(random.bounded(360), random.bounded(256), 40 + random.bounded(216),
                                              90 + random.bounded(150));
        p.setPen(QPen(colour, (1 + random.bounded(28)) * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(stroke);
    }
    p.end();
    // Paper grain, a few levels either way.
    for (int y = 0; y < h; ++y) {
        uchar* line = canvas.scanLine(y);
        for (int x = 0; x < w * 4; x += 4) {
            const int grain = int(random.bounded(7)) - 3;
            for (int c = 0; c < 3; ++c)
                line[x + c] = uchar(std::clamp(line[x + c] + grain, 0, 255));
        }
    }
    return canvas;
}

QImage paintingFrame(const QImage& canvas, int w, int h, int i, int n)
{
    const int dx = (canvas.width() - w) * i / std::max(1, n - 1);
    const int dy = (canvas.height() - h) * i / std::max(1, 2 * n - 2);
    QImage frame = canvas.copy(dx, dy, w, h);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double s = w / 800.0;
    const QPointF at(w * (0.15 + 0.7 * i / std::max(1, n - 1)), h * 0.62 + 12 * s * std::sin(i * 0.9));
    QRadialGradient body(at - QPointF(10, 14) * s, 70 * s);
    body.setColorAt(0, QColor(250, 226, 190));
    body.setColorAt(1, QColor(150, 60, 40));
    p.setPen(QPen(QColor(40, 24, 20), 3 * s));
    p.setBrush(body);
    p.drawEllipse(at, 46 * s, 64 * s);
    p.drawEllipse(at - QPointF(0, 86) * s, 26 * s, 26 * s);
    return frame;
}

// Bars, ramps, a hue sweep, a zone plate, fine lines and text; the zone
// plate's phase and a box move from frame to frame.
QImage patternFrame(int w, int h, int i)
{
    QImage frame(w, h, QImage::Format_RGBA8888_Premultiplied);
    const int bandBars = h * 5 / 12;
    const int bandRamp = h * 7 / 12;
    const int bandHue = h * 9 / 12;
    static const QRgb bars[7] = {0xBFBFBF, 0xBFBF00, 0x00BFBF, 0x00BF00, 0xBF00BF, 0xBF0000, 0x0000BF};
    for (int y = 0; y < h; ++y) {
        uchar* line = frame.scanLine(y);
        for (int x = 0; x < w; ++x) {
            int r, g, b;
            if (y < bandBars) {
                const QRgb c = bars[x * 7 / w];
                r = qRed(c), g = qGreen(c), b = qBlue(c);
            } else if (y < bandRamp) {
                r = g = b = x * 255 / (w - 1);
                if (y >= (bandBars + bandRamp) / 2)
                    b = 255 - b; // a two-colour ramp under the grey one
            } else if (y < bandHue) {
                const QColor c = QColor::fromHsvF(double(x) / w, 1.0 - double(y - bandRamp) / (bandHue - bandRamp), 1.0);
                r = c.red(), g = c.green(), b = c.blue();
            } else if (x < w / 2) {
                const double dx = x - w / 4.0;
                const double dy = y - (bandHue + h) / 2.0;
                const double v = 0.5 + 0.5 * std::cos((dx * dx + dy * dy) * 30.0 / (w * w) * 40 + i * 0.5);
                r = g = b = int(v * 255);
            } else {
                const bool line2 = ((x / 2) + (y / 2)) % 2 == 0;
                r = line2 ? 255 : 0, g = line2 ? 255 : 0, b = line2 ? 255 : 40;
            }
            line[4 * x] = uchar(r), line[4 * x + 1] = uchar(g), line[4 * x + 2] = uchar(b), line[4 * x + 3] = 255;
        }
    }
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing, true);
    QFont font = p.font();
    font.setPixelSize(std::max(10, h / 16));
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(w / 2 + 8, bandHue + 8, w / 2 - 16, h - bandHue - 16), Qt::AlignCenter,
               QStringLiteral("Orvina 0123 %1").arg(i));
    p.fillRect(QRectF((w - w / 10.0) * i / 47.0, bandBars - h / 20.0, w / 10.0, h / 10.0), QColor(255, 255, 255));
    return frame;
}

// A full-frame gradient across two colours one way and a tint the other,
// whose colours turn and whose range narrows from frame to frame, ending
// in a soft sky of a few thousand close colours.
QImage gradientFrame(int w, int h, int i, int n)
{
    QImage frame(w, h, QImage::Format_RGBA8888_Premultiplied);
    const double f = double(i) / std::max(1, n - 1);
    const double range = 1.0 - 0.8 * f;
    const QColor a = QColor::fromHsvF(std::fmod(0.58 + 0.3 * f, 1.0), 0.75, 0.35 + 0.3 * f);
    const QColor b = QColor::fromHsvF(std::fmod(0.08 + 0.3 * f, 1.0), 0.55, 0.95);
    const QColor tint = QColor::fromHsvF(std::fmod(0.33 + 0.3 * f, 1.0), 0.8, 0.6);
    const double ca[3] = {a.redF(), a.greenF(), a.blueF()};
    const double cb[3] = {b.redF(), b.greenF(), b.blueF()};
    const double ct[3] = {tint.redF() - 0.5, tint.greenF() - 0.5, tint.blueF() - 0.5};
    for (int y = 0; y < h; ++y) {
        uchar* line = frame.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const double dx = double(x) / w - 0.5;
            const double dy = double(y) / h - 0.5;
            const double t = 0.5 + range * (0.8 * dx + 0.2 * dy - 0.2 * (dx * dx + dy * dy));
            const double u = range * (0.9 * dy - 0.3 * dx * dx);
            for (int c = 0; c < 3; ++c) {
                const double v = ca[c] * (1 - t) + cb[c] * t + ct[c] * u;
                line[4 * x + c] = uchar(std::clamp(std::lround(v * 255), 0L, 255L));
            }
            line[4 * x + 3] = 255;
        }
    }
    return frame;
}

std::vector<std::unique_ptr<GifBenchSet>> g_sets;
QTemporaryDir* g_dir = nullptr;
int g_repeats = 3;

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

bool makeSets()
{
    const struct {
        int w, h, n;
    } sizes[] = {{640, 480, envInt("ORV_GIF_BENCH_SMALL_FRAMES", 48)},
                 {1920, 1080, envInt("ORV_GIF_BENCH_LARGE_FRAMES", 24)}};
    for (const auto& size : sizes) {
        const QImage canvas = paintingCanvas(size.w * 5 / 4, size.h * 5 / 4);
        for (const QString& name : {QStringLiteral("painting"), QStringLiteral("pattern"), QStringLiteral("gradient")}) {
            auto set = std::make_unique<GifBenchSet>();
            set->name = name;
            set->width = size.w;
            set->height = size.h;
            for (int i = 0; i < size.n; ++i) {
                if (name == QLatin1String("painting"))
                    set->frames.append(paintingFrame(canvas, size.w, size.h, i, size.n));
                else if (name == QLatin1String("pattern"))
                    set->frames.append(patternFrame(size.w, size.h, i));
                else
                    set->frames.append(gradientFrame(size.w, size.h, i, size.n));
            }
            set->raw.reserve(qsizetype(size.w) * size.h * 3 * size.n);
            for (const QImage& frame : set->frames) {
                for (int y = 0; y < size.h; ++y) {
                    const uchar* line = frame.constScanLine(y);
                    for (int x = 0; x < size.w; ++x)
                        set->raw.append(reinterpret_cast<const char*>(line + 4 * x), 3);
                }
            }
            set->rawPath = g_dir->filePath(QStringLiteral("%1-%2x%3.rgb").arg(name).arg(size.w).arg(size.h));
            QFile file(set->rawPath);
            if (!file.open(QIODevice::WriteOnly) || file.write(set->raw) != set->raw.size())
                return false;
            g_sets.push_back(std::move(set));
        }
    }
    return true;
}

// ------------------------------------------------------------------- tools

class BenchFrameProvider : public IBitmapProvider<QImage> {
public:
    explicit BenchFrameProvider(const QList<QImage>& frames)
        : m_frames(frames)
    {
    }
    bool hasNext() override { return m_pos < m_frames.size(); }
    int count() override { return int(m_frames.size()); }
    QImage next() override { return m_pos < m_frames.size() ? m_frames[m_pos++] : QImage(); }
    bool hasBefore() override { return m_pos > 0; }
    QImage before() override { return m_pos > 0 ? m_frames[--m_pos] : QImage(); }
    void reset() override { m_pos = 0; }
    void finish() override {}

private:
    QList<QImage> m_frames;
    int m_pos = 0;
};

// What the export screen sends for a GIF.
struct GifScreenChoice {
    bool highQuality = false;
    bool dither = false;
    bool playOnce = false;
};

struct GifBenchTool {
    QString name;
    bool ours = false;
    GifScreenChoice choice;
    // A peer: its program and arguments; %in, %out, %w and %h are filled in.
    QString program;
    QStringList arguments;
};

struct GifBenchResult {
    std::vector<double> seconds;
    double meanPsnr = 0;
    double worstPsnr = 0;
    double megabytes = 0;
    bool ok = true;
    QString error;
};

std::vector<GifBenchTool> g_tools;
std::map<QString, GifBenchResult> g_results; // "set/size/tool"

QString resultKey(const GifBenchSet& set, const QString& tool)
{
    return QStringLiteral("%1/%2x%3/%4").arg(set.name).arg(set.width).arg(set.height).arg(tool);
}

const QString kFfmpegPlain = QStringLiteral("ffmpeg per-frame palette");
const QString kFfmpegDither = QStringLiteral("ffmpeg per-frame + bayer dither");

void makeTools()
{
    // The screen's qualities, standard (its default) and high, and its
    // dither switch at the default quality.
    for (const GifScreenChoice& choice : {GifScreenChoice{false, false}, GifScreenChoice{true, false},
                                          GifScreenChoice{false, true}}) {
        GifBenchTool tool;
        tool.ours = true;
        tool.choice = choice;
        tool.name = QStringLiteral("ours %1%2").arg(choice.highQuality ? "high" : "standard",
                                                    choice.dither ? " + dither" : "");
        g_tools.push_back(tool);
    }

    // A palette for each frame from its own colours, all 256 entries of it
    // (no slot kept for transparency), looping as ours does.
    const QString input = QStringLiteral("-f rawvideo -pix_fmt rgb24 -s %w -framerate 25 -i %in");
    for (const bool dither : {false, true}) {
        GifBenchTool tool;
        tool.name = dither ? kFfmpegDither : kFfmpegPlain;
        tool.program = QStringLiteral("ffmpeg");
        tool.arguments = QStringList{"-v", "error", "-y"} + input.split(' ') +
                         QStringList{"-filter_complex",
                                     QStringLiteral("split[a][b];[a]palettegen=stats_mode=single:reserve_transparent=0[p];"
                                                    "[b][p]paletteuse=new=1:dither=%1")
                                         .arg(dither ? "bayer" : "none"),
                                     "-loop", "0", "%out"};
        g_tools.push_back(tool);
    }
    // ImageMagick's resource policy caps what -limit may ask for; the
    // policy file of this run (MAGICK_CONFIGURE_PATH) lifts the cap, and
    // the command asks for memory enough to hold every frame, no disk.
    GifBenchTool magick;
    magick.name = QStringLiteral("ImageMagick -colors 256 +dither");
    magick.program = QFileInfo::exists("/usr/bin/convert") ? QStringLiteral("/usr/bin/convert") : QStringLiteral("convert");
    magick.arguments = QStringList{"-limit", "memory", "16GiB", "-limit", "map", "16GiB", "-limit", "area", "16GP",
                                   "-limit", "disk", "0", "-size", "%w", "-depth", "8", "rgb:%in", "+dither",
                                   "-colors", "256", "-delay", "4", "-loop", "0", "%out"};
    g_tools.push_back(magick);
}

bool writeMagickPolicy()
{
    QFile policy(g_dir->filePath(QStringLiteral("policy.xml")));
    if (!policy.open(QIODevice::WriteOnly))
        return false;
    policy.write("<policymap>\n"
                 "  <policy domain=\"resource\" name=\"memory\" value=\"16GiB\"/>\n"
                 "  <policy domain=\"resource\" name=\"map\" value=\"16GiB\"/>\n"
                 "  <policy domain=\"resource\" name=\"area\" value=\"16GP\"/>\n"
                 "  <policy domain=\"resource\" name=\"disk\" value=\"0\"/>\n"
                 "</policymap>\n");
    return true;
}

bool runOurs(const GifBenchSet& set, const GifScreenChoice& choice, const QString& out)
{
    bool ok = false;
    ExportTaskCallbacks callbacks;
    callbacks.onSuccess = [&ok] { ok = true; };
    runGifExport(nullptr, new BenchFrameProvider(set.frames), callbacks, 25, out,
                 gifSampleFactor(choice.highQuality), false, false, choice.dither, choice.playOnce);
    return ok;
}

bool runPeer(const GifBenchSet& set, const GifBenchTool& tool, const QString& out, QString* error)
{
    QStringList args;
    for (QString a : tool.arguments) {
        a.replace(QLatin1String("%in"), set.rawPath);
        a.replace(QLatin1String("%out"), out);
        a.replace(QLatin1String("%w"), QStringLiteral("%1x%2").arg(set.width).arg(set.height));
        args << a;
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MAGICK_CONFIGURE_PATH"), g_dir->path());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool.program, args);
    if (!process.waitForFinished(3600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QString::fromUtf8(process.readAll()).left(400);
        return false;
    }
    return true;
}

double psnrOf(double squaredError, qint64 samples)
{
    return squaredError <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(samples) / squaredError);
}

// ffmpeg decodes the GIF; each frame is compared with its source.
bool comparePsnr(const GifBenchSet& set, const QString& gif, GifBenchResult& result)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", gif, "-fps_mode", "passthrough", "-f", "rawvideo",
                                             "-pix_fmt", "rgb24", "pipe:1"});
    QByteArray decoded;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        if (!process.waitForReadyRead(600000) && process.state() != QProcess::NotRunning)
            break;
        decoded += process.readAllStandardOutput();
    }
    process.waitForFinished(600000);
    decoded += process.readAllStandardOutput();
    const qint64 frameBytes = qint64(set.width) * set.height * 3;
    if (decoded.size() != set.raw.size()) {
        result.error = QStringLiteral("decoded %1 frames of %2").arg(double(decoded.size()) / frameBytes).arg(set.frames.size());
        return false;
    }
    double sum = 0;
    double worst = 1e9;
    for (int f = 0; f < set.frames.size(); ++f) {
        const uchar* a = reinterpret_cast<const uchar*>(set.raw.constData()) + f * frameBytes;
        const uchar* b = reinterpret_cast<const uchar*>(decoded.constData()) + f * frameBytes;
        double se = 0;
        for (qint64 k = 0; k < frameBytes; ++k) {
            const int d = int(a[k]) - int(b[k]);
            se += d * d;
        }
        const double psnr = psnrOf(se, frameBytes);
        sum += psnr;
        worst = std::min(worst, psnr);
    }
    result.meanPsnr = sum / set.frames.size();
    result.worstPsnr = worst;
    return true;
}

void BM_Gif(benchmark::State& state, const GifBenchSet* set, const GifBenchTool* tool)
{
    GifBenchResult& result = g_results[resultKey(*set, tool->name)];
    const QString out = g_dir->filePath(QStringLiteral("out.gif"));
    for (auto _ : state) {
        QFile::remove(out);
        QElapsedTimer timer;
        timer.start();
        QString error;
        const bool ok = tool->ours ? runOurs(*set, tool->choice, out) : runPeer(*set, *tool, out, &error);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        if (!ok) {
            result.ok = false;
            result.error = error.isEmpty() ? QStringLiteral("export failed") : error;
            state.SkipWithError(result.error.toUtf8().constData());
            return;
        }
        result.seconds.push_back(seconds);
    }
    result.megabytes = double(QFileInfo(out).size()) / 1e6;
    if (result.meanPsnr == 0 && !comparePsnr(*set, out, result)) {
        result.ok = false;
        state.SkipWithError(result.error.toUtf8().constData());
        return;
    }
    state.counters["PSNR_mean"] = result.meanPsnr;
    state.counters["PSNR_worst"] = result.worstPsnr;
    state.counters["MB"] = result.megabytes;
}

double minOf(std::vector<double> v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(' ', 0, 2) : QStringLiteral("?");
}

// The table, and whether ours at the default quality met its goal on every
// set it ran beside ffmpeg.
bool printTable(const QString& loadBefore)
{
    bool met = true;
    int checked = 0;
    const QString defaultTool = QStringLiteral("ours standard");
    std::printf("\nGIF export, %d repeats; load average before %s, after %s, on %d cores\n", g_repeats,
                qPrintable(loadBefore), qPrintable(loadAverage()), QThread::idealThreadCount());
    std::printf("%-10s %-9s %-34s %8s %8s %8s %8s %7s %7s %7s %7s\n", "set", "size", "tool", "min s", "median s",
                "x ff min", "x ff med", "PSNR", "worst", "dPSNR", "dworst");
    for (const auto& set : g_sets) {
        const GifBenchResult ff = g_results.count(resultKey(*set, kFfmpegPlain)) ? g_results[resultKey(*set, kFfmpegPlain)]
                                                                               : GifBenchResult{};
        const double ffMin = minOf(ff.seconds);
        const double ffMedian = medianOf(ff.seconds);
        for (const GifBenchTool& tool : g_tools) {
            const auto found = g_results.find(resultKey(*set, tool.name));
            if (found == g_results.end())
                continue; // left out by --benchmark_filter
            const GifBenchResult& r = found->second;
            const QString size = QStringLiteral("%1x%2").arg(set->width).arg(set->height);
            if (!r.ok || r.seconds.empty()) {
                std::printf("%-10s %-9s %-34s failed: %s\n", qPrintable(set->name), qPrintable(size),
                            qPrintable(tool.name), qPrintable(r.error));
                if (tool.name == defaultTool || tool.name == kFfmpegPlain)
                    met = false;
                continue;
            }
            const double tMin = minOf(r.seconds);
            const double tMedian = medianOf(r.seconds);
            std::printf("%-10s %-9s %-34s %8.3f %8.3f %8.2f %8.2f %7.2f %7.2f %+7.2f %+7.2f\n", qPrintable(set->name),
                        qPrintable(size), qPrintable(tool.name), tMin, tMedian, ffMin > 0 ? tMin / ffMin : 0,
                        ffMedian > 0 ? tMedian / ffMedian : 0, r.meanPsnr, r.worstPsnr, r.meanPsnr - ff.meanPsnr,
                        r.worstPsnr - ff.worstPsnr);
            if (tool.name == defaultTool && !ff.seconds.empty()) {
                ++checked;
                const bool faster = tMin < ffMin && tMedian < ffMedian;
                const bool close = r.meanPsnr >= ff.meanPsnr - 0.5 && r.worstPsnr >= ff.worstPsnr - 0.5;
                if (!faster || !close) {
                    met = false;
                    std::printf("  ^ misses the goal:%s%s\n", faster ? "" : " not faster than ffmpeg",
                                close ? "" : " more than 0.5 dB below ffmpeg");
                }
            }
        }
    }
    if (!met)
        std::printf("GOAL MISSED\n");
    else if (checked == 0)
        std::printf("goal not checked: ours at the standard quality did not run beside ffmpeg\n");
    else
        std::printf("goal met on %d sets: the standard quality is faster than ffmpeg and within 0.5 dB of it\n", checked);
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); // a line per frame otherwise
    // Peers and ours take turns, so that the load of a shared machine falls
    // on all of them alike.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    QTemporaryDir dir;
    g_dir = &dir;
    g_repeats = envInt("ORV_GIF_BENCH_REPEATS", 3);
    if (!dir.isValid() || !writeMagickPolicy() || !makeSets()) {
        std::fprintf(stderr, "could not write the frames\n");
        return 1;
    }
    makeTools();
    for (const auto& set : g_sets) {
        for (const GifBenchTool& tool : g_tools) {
            benchmark::RegisterBenchmark(qPrintable(resultKey(*set, tool.name).replace(' ', '_')), BM_Gif, set.get(),
                                         &tool)
                ->Iterations(1)
                ->Repetitions(g_repeats)
                ->ReportAggregatesOnly(true)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    const QString loadBefore = loadAverage();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return printTable(loadBefore) ? 0 : 1;
}
