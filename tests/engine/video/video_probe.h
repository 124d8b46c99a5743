#pragma once

// Reading written videos back with the ffmpeg command-line tools: the
// streams as ffprobe sees them, single frames extracted as pictures, and
// the PSNR of a frame against the picture it came from.
#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv::test::video {

constexpr int kToolWaitMs = 120000;

struct ToolRun {
    bool ok = false;
    QByteArray out;
    QByteArray err;
};

inline ToolRun runTool(const QString& program, const QStringList& args)
{
    ToolRun run;
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(kToolWaitMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

struct ProbedStream {
    QString type; // "video", "audio"
    QString codec;
    QString pixelFormat;
    int width = 0;
    int height = 0;
    QString frameRate; // r_frame_rate, e.g. "24/1"
    int frames = -1;   // nb_read_frames
    double duration = -1;
};

// Empty when ffprobe does not accept the file.
inline QList<ProbedStream> probeStreams(const QString& path)
{
    const ToolRun run = runTool(QStringLiteral("ffprobe"),
                                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                                 QStringLiteral("-count_frames"), QStringLiteral("-of"), QStringLiteral("json"), path});
    QList<ProbedStream> streams;
    if (!run.ok)
        return streams;
    const QJsonArray list = QJsonDocument::fromJson(run.out).object().value(QStringLiteral("streams")).toArray();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        ProbedStream s;
        s.type = o.value(QStringLiteral("codec_type")).toString();
        s.codec = o.value(QStringLiteral("codec_name")).toString();
        s.pixelFormat = o.value(QStringLiteral("pix_fmt")).toString();
        s.width = o.value(QStringLiteral("width")).toInt();
        s.height = o.value(QStringLiteral("height")).toInt();
        s.frameRate = o.value(QStringLiteral("r_frame_rate")).toString();
        s.frames = o.value(QStringLiteral("nb_read_frames")).toString(QStringLiteral("-1")).toInt();
        s.duration = o.value(QStringLiteral("duration")).toString(QStringLiteral("-1")).toDouble();
        streams << s;
    }
    return streams;
}

inline ProbedStream streamOf(const QList<ProbedStream>& streams, const QString& type)
{
    for (const ProbedStream& s : streams)
        if (s.type == type)
            return s;
    return {};
}

// The frames at the indices as RGBA pictures, decoded in one ffmpeg run;
// a missing frame is absent from the map.
inline QMap<int, QImage> extractFrames(const QString& videoPath, QList<int> indices, const QString& scratchDir)
{
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    QMap<int, QImage> frames;
    if (indices.isEmpty())
        return frames;
    QStringList picked;
    for (int index : indices) {
        picked << QStringLiteral("eq(n\\,%1)").arg(index);
        QFile::remove(QDir(scratchDir).filePath(QStringLiteral("extracted-%1.png").arg(picked.size())));
    }
    // The pictures are numbered from 1 in the order of the frames.
    const ToolRun run = runTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), videoPath,
         QStringLiteral("-vf"), QStringLiteral("select=%1").arg(picked.join(QLatin1Char('+'))),
         QStringLiteral("-vsync"), QStringLiteral("0"), QStringLiteral("-frames:v"),
         QString::number(indices.size()), QStringLiteral("-pix_fmt"), QStringLiteral("rgba"),
         QDir(scratchDir).filePath(QStringLiteral("extracted-%d.png"))});
    if (!run.ok) {
        qWarning().noquote() << "ffmpeg could not decode" << videoPath << run.err.right(2000);
        return frames;
    }
    for (int i = 0; i < indices.size(); ++i) {
        const QImage image(QDir(scratchDir).filePath(QStringLiteral("extracted-%1.png").arg(i + 1)));
        if (!image.isNull())
            frames.insert(indices.at(i), image.convertToFormat(QImage::Format_RGBA8888));
    }
    return frames;
}

// Frame `index` of the video as an RGBA picture; null when it is missing.
inline QImage extractFrame(const QString& videoPath, int index, const QString& scratchDir)
{
    return extractFrames(videoPath, {index}, scratchDir).value(index);
}

// PSNR in dB of two equally sized pictures over R, G and B; infinity when
// they are equal, NaN when their sizes differ.
inline double picturePsnr(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size())
        return std::numeric_limits<double>::quiet_NaN();
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double squares = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i) {
            const double d = double(p[i]) - double(q[i]);
            squares += d * d;
        }
    }
    const double mse = squares / (double(x.width()) * x.height() * 3);
    return mse == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mse);
}

// A frame of a video and the picture it is compared with.
struct FrameAndPicture {
    int index;
    QImage reference;
};

// PSNR in dB (over the red, green and blue components) of each frame against
// its reference picture stretched smoothly to the video's size; the frames
// are decoded in one ffmpeg run. Infinity when equal, NaN when the frame is
// missing.
inline QList<double> framePsnrs(const QString& videoPath, const QList<FrameAndPicture>& pairs,
                                const QString& scratchDir, int videoWidth, int videoHeight)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    QList<double> result(pairs.size(), none);
    QList<int> indices;
    for (const FrameAndPicture& pair : pairs)
        indices << pair.index;
    const QMap<int, QImage> frames = extractFrames(videoPath, indices, scratchDir);
    for (int i = 0; i < pairs.size(); ++i) {
        const QImage frame = frames.value(pairs.at(i).index);
        if (frame.size() != QSize(videoWidth, videoHeight))
            continue;
        result[i] = picturePsnr(frame, pairs.at(i).reference.scaled(videoWidth, videoHeight, Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation));
    }
    return result;
}

// framePsnrs for a single frame.
inline double framePsnr(const QString& videoPath, int index, const QImage& reference, const QString& scratchDir,
                        int videoWidth, int videoHeight)
{
    return framePsnrs(videoPath, {{index, reference}}, scratchDir, videoWidth, videoHeight).first();
}

} // namespace orv::test::video
