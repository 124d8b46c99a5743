#pragma once

#include "IBitmapProvider.h"

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>

namespace orv::test {

// Frames from a list, with a log of what was asked for. before() may hand
// out frames of another size, as the real source renders them at canvas
// size.
class ListFrameProvider : public IBitmapProvider<QImage> {
public:
    explicit ListFrameProvider(QList<QImage> frames, bool* deletedFlag = nullptr)
        : frames(std::move(frames))
        , deleted(deletedFlag)
    {
    }
    ~ListFrameProvider() override
    {
        if (deleted)
            *deleted = true;
    }
    bool hasNext() override { return pos < count(); }
    int count() override { return countOverride >= 0 ? countOverride : int(frames.size()); }
    QImage next() override
    {
        if (pos < 0 || pos >= count())
            return {};
        const int i = pos++;
        log.append(QStringLiteral("next:%1").arg(i));
        if (onNext)
            onNext(i);
        return frames.value(i % std::max<qsizetype>(1, frames.size()));
    }
    bool hasBefore() override { return pos - 1 >= 0 && pos - 1 < count(); }
    QImage before() override
    {
        if (!hasBefore())
            return {};
        const int i = --pos;
        log.append(QStringLiteral("before:%1").arg(i));
        const QList<QImage>& source = beforeFrames.isEmpty() ? frames : beforeFrames;
        return source.value(i % std::max<qsizetype>(1, source.size()));
    }
    void reset() override { pos = 0; }
    void finish() override { finished = true; }

    QList<QImage> frames;
    QList<QImage> beforeFrames;
    int countOverride = -1;
    int pos = 0;
    QStringList log;
    bool finished = false;
    bool* deleted = nullptr;
    std::function<void(int)> onNext;
};

// A canvas-like frame: a moving sky-like gradient with a disc and a bar,
// smooth areas and hard edges.
// transparentCorner cuts a transparent hole and a half-transparent strip.
inline QImage gifTestFrame(int w, int h, int i, bool transparentCorner = false)
{
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<uchar*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int fx = x * 150 / std::max(1, w - 1);
            line[4 * x] = uchar(std::min(255, 40 + fx + 3 * i));
            line[4 * x + 1] = uchar(90 + y * 60 / std::max(1, h - 1) + 4 * i);
            line[4 * x + 2] = uchar(150 - fx * 2 / 5);
            line[4 * x + 3] = 255;
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 240, 20));
    painter.drawEllipse(QPoint(w / 3 + 2 * i, h / 2), w / 6, h / 5);
    painter.setBrush(QColor(20, 30, 200));
    painter.drawRect(QRect(w / 2, h / 4 + i, w / 4, h / 8));
    if (transparentCorner) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setBrush(Qt::transparent);
        painter.drawRect(QRect(0, 0, w / 4, h / 4));
        painter.setBrush(QColor(0, 0, 0)); // opaque black next to the hole
        painter.drawRect(QRect(w / 4, 0, w / 8, h / 4));
    }
    painter.end();
    return image;
}

// A soft sky: two colours across, a tint downwards, over range of the
// colour distance (1 the widest, smaller ones narrower and closer colours).
inline QImage gifGradientFrame(int w, int h, double range)
{
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    const double a[3] = {0.16, 0.27, 0.55};
    const double b[3] = {0.95, 0.62, 0.43};
    const double tint[3] = {-0.25, 0.3, -0.1};
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<uchar*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double dx = double(x) / w - 0.5;
            const double dy = double(y) / h - 0.5;
            const double t = 0.5 + range * (0.8 * dx + 0.2 * dy - 0.2 * (dx * dx + dy * dy));
            const double u = range * (0.9 * dy - 0.3 * dx * dx);
            for (int c = 0; c < 3; ++c)
                line[4 * x + c] = uchar(std::clamp(std::lround((a[c] * (1 - t) + b[c] * t + tint[c] * u) * 255), 0L, 255L));
            line[4 * x + 3] = 255;
        }
    }
    return image;
}

inline int runTool(const QString& program, const QStringList& args, QByteArray* out = nullptr,
                   const QByteArray& input = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, args);
    if (!process.waitForStarted(30000))
        return -1;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(300000))
        return -2;
    if (out)
        *out = process.readAllStandardOutput() + process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
}

// What ImageMagick reads of a GIF: its frames, each frame's delay in
// hundredths, and its loop count ("Iterations", 0 for endless), -1 when it
// reads none (no looping block: played once).
struct MagickGifReading {
    int frames = -1;
    QList<int> delays;
    int iterations = -1;
};

inline MagickGifReading magickReadGif(const QString& gif)
{
    MagickGifReading reading;
    QByteArray out;
    if (runTool("identify", {"-verbose", gif}, &out) != 0)
        return reading;
    reading.frames = 0;
    for (const QByteArray& raw : out.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (raw.startsWith("Image:"))
            ++reading.frames;
        else if (line.startsWith("Delay: "))
            reading.delays.append(line.mid(7).split('x').value(0).toInt());
        else if (line.startsWith("Iterations: "))
            reading.iterations = line.mid(12).toInt();
    }
    return reading;
}

// Pillow decodes every frame of the GIF and compares it with the reference
// pictures (straight RGBA PNGs): one line per frame, "psnr holes leaks",
// where the PSNR covers reference pixels with alpha above 120, holes counts
// those the GIF shows transparent, and leaks counts reference pixels with
// alpha 120 or less that the GIF shows opaque. The first line is the frame
// count. Extra arguments after "--im" are PNGs decoded by ImageMagick, one
// per frame, compared the same way.
inline const char* gifComparePython()
{
    return R"PY(
import sys, math
from PIL import Image
args = sys.argv[1:]
gif = args[0]
split = args.index('--im') if '--im' in args else len(args)
refs = args[1:split]
ims = args[split + 1:]
def compare(decoded, ref):
    decoded = decoded.convert('RGBA')
    ref = ref.convert('RGBA')
    if decoded.size != ref.size:
        return 'size %dx%d %dx%d' % (decoded.size + ref.size)
    se = 0; n = 0; holes = 0; leaks = 0
    for (r, g, b, a), (R, G, B, A) in zip(decoded.getdata(), ref.getdata()):
        if A > 120:
            if a == 0:
                holes += 1
            se += (r - R) ** 2 + (g - G) ** 2 + (b - B) ** 2
            n += 3
        elif a != 0:
            leaks += 1
    psnr = 99.0 if se == 0 else 10 * math.log10(255 * 255 * n / se)
    return '%.2f %d %d' % (psnr, holes, leaks)
im = Image.open(gif)
print(im.n_frames)
for i, ref in enumerate(refs):
    im.seek(i)
    print(compare(im, Image.open(ref)))
for i, path in enumerate(ims):
    print(compare(Image.open(path), Image.open(refs[i])))
)PY";
}

} // namespace orv::test
