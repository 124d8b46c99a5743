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
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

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

// Frame `index` of the video as an RGBA picture; null when it is missing.
inline QImage extractFrame(const QString& videoPath, int index, const QString& scratchDir)
{
    const QString png = QDir(scratchDir).filePath(QStringLiteral("extracted-%1.png").arg(index));
    QFile::remove(png);
    const ToolRun run = runTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), videoPath,
         QStringLiteral("-vf"), QStringLiteral("select=eq(n\\,%1)").arg(index), QStringLiteral("-vsync"),
         QStringLiteral("0"), QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-pix_fmt"),
         QStringLiteral("rgba"), png});
    if (!run.ok)
        return {};
    return QImage(png).convertToFormat(QImage::Format_RGBA8888);
}

// PSNR in dB (over all components) of frame `index` against the reference
// picture stretched bilinearly to the video's size; infinity when equal,
// NaN when ffmpeg gives no answer.
inline double framePsnr(const QString& videoPath, int index, const QImage& reference, const QString& scratchDir,
                        int videoWidth, int videoHeight)
{
    const QString png = QDir(scratchDir).filePath(QStringLiteral("reference-%1.png").arg(index));
    if (!reference.convertToFormat(QImage::Format_RGB888).save(png, "PNG"))
        return std::numeric_limits<double>::quiet_NaN();
    const QString graph = QStringLiteral("[0:v]select=eq(n\\,%1),format=rgb24[a];"
                                         "[1:v]scale=%2:%3:flags=bilinear,format=rgb24[b];[a][b]psnr")
                              .arg(index)
                              .arg(videoWidth)
                              .arg(videoHeight);
    const ToolRun run = runTool(QStringLiteral("ffmpeg"),
                                {QStringLiteral("-v"), QStringLiteral("info"), QStringLiteral("-i"), videoPath,
                                 QStringLiteral("-i"), png, QStringLiteral("-filter_complex"), graph,
                                 QStringLiteral("-vsync"), QStringLiteral("0"), QStringLiteral("-f"),
                                 QStringLiteral("null"), QStringLiteral("-")});
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("PSNR .* average:(inf|[0-9.]+)")).match(QString::fromUtf8(run.err));
    if (!run.ok || !m.hasMatch())
        return std::numeric_limits<double>::quiet_NaN();
    return m.captured(1) == QLatin1String("inf") ? std::numeric_limits<double>::infinity() : m.captured(1).toDouble();
}

} // namespace orv::test::video
