#pragma once

// Reading written videos back with the ffmpeg command-line tools: the
// streams as ffprobe sees them, single frames extracted as pictures, and
// the PSNR of a frame against the picture it came from.
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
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
    if (!run.ok)
        return frames;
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

// A frame of a video and the picture it is compared with.
struct FrameAndPicture {
    int index;
    QImage reference;
};

// PSNR in dB (over all components) of each frame against its reference
// picture stretched bilinearly to the video's size, all in one ffmpeg run;
// infinity when equal, NaN when ffmpeg gives no answer.
inline QList<double> framePsnrs(const QString& videoPath, const QList<FrameAndPicture>& pairs,
                                const QString& scratchDir, int videoWidth, int videoHeight)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    QList<double> result(pairs.size(), none);
    if (pairs.isEmpty())
        return result;
    QStringList args{QStringLiteral("-v"), QStringLiteral("info"), QStringLiteral("-i"), videoPath};
    // Each pair is a branch of its own: the video's frame, the stretched
    // picture and their PSNR, each written to its own statistics file.
    QString graph = QStringLiteral("[0:v]split=%1").arg(pairs.size());
    for (int i = 0; i < pairs.size(); ++i)
        graph += QStringLiteral("[v%1]").arg(i);
    QStringList stats;
    QStringList outputs;
    for (int i = 0; i < pairs.size(); ++i) {
        const QString png = QDir(scratchDir).filePath(QStringLiteral("reference-%1.png").arg(i));
        if (!pairs.at(i).reference.convertToFormat(QImage::Format_RGB888).save(png, "PNG"))
            return result;
        args << QStringLiteral("-i") << png;
        stats << QDir(scratchDir).filePath(QStringLiteral("psnr-%1.log").arg(i));
        QFile::remove(stats.last());
        graph += QStringLiteral(";[v%1]select=eq(n\\,%2),format=rgb24[a%1];"
                                "[%3:v]scale=%4:%5:flags=bilinear,format=rgb24[b%1];"
                                "[a%1][b%1]psnr=stats_file=%6[o%1]")
                     .arg(i)
                     .arg(pairs.at(i).index)
                     .arg(i + 1)
                     .arg(videoWidth)
                     .arg(videoHeight)
                     .arg(stats.last());
        outputs << QStringLiteral("-map") << QStringLiteral("[o%1]").arg(i) << QStringLiteral("-vsync")
                << QStringLiteral("0") << QStringLiteral("-f") << QStringLiteral("null") << QStringLiteral("-");
    }
    args << QStringLiteral("-filter_complex") << graph << outputs;
    const ToolRun run = runTool(QStringLiteral("ffmpeg"), args);
    if (!run.ok)
        return result;
    // One line a compared frame: "n:1 mse_avg:... psnr_avg:<dB or inf> ...".
    const QRegularExpression average(QStringLiteral("psnr_avg:(inf|[0-9.]+)"));
    for (int i = 0; i < pairs.size(); ++i) {
        QFile file(stats.at(i));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QRegularExpressionMatch m = lines.size() == 1 ? average.match(lines.first()) : QRegularExpressionMatch();
        if (m.hasMatch())
            result[i] = m.captured(1) == QLatin1String("inf") ? std::numeric_limits<double>::infinity()
                                                               : m.captured(1).toDouble();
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
