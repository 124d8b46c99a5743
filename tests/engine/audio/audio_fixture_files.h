// Audio fixtures made at test time with the ffmpeg command line, and the
// checks that read our PCM back against ffmpeg's own decode.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace orv::test::audio {

struct FfmpegRun {
    bool ok = false;
    QByteArray errors;
};

// Runs ffmpeg quietly, overwriting outputs; a generous deadline against hangs.
inline FfmpegRun runFfmpeg(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + args);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        return {false, "ffmpeg did not finish"};
    }
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, process.readAllStandardError()};
}

// A sine tone of the given length; extra arguments pick codec and container.
inline FfmpegRun makeTone(const QString& path, double seconds, int rate, int channels, double frequency,
                          const QStringList& codecArgs = {})
{
    const QString source = QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3")
                               .arg(frequency)
                               .arg(rate)
                               .arg(seconds, 0, 'f', 3);
    return runFfmpeg(QStringList{"-f", "lavfi", "-i", source, "-ac", QString::number(channels)} + codecArgs
                     + QStringList{path});
}

// ffmpeg's decode of a file into 44100 Hz stereo signed 16-bit PCM.
inline QByteArray ffmpegPcm(const QString& source, const QString& outPath)
{
    if (!runFfmpeg({"-i", source, "-f", "s16le", "-ar", "44100", "-ac", "2", outPath}).ok)
        return {};
    QFile file(outPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline int16_t sampleAt(const QByteArray& pcm, qsizetype index)
{
    int16_t value;
    std::memcpy(&value, pcm.constData() + index * 2, 2);
    return value;
}

// Energy of the difference against the reference's energy, in dB, over the
// common length; +inf when the reference is silent or either is empty.
inline double differenceDb(const QByteArray& ours, const QByteArray& reference)
{
    const qsizetype n = std::min(ours.size(), reference.size()) / 2;
    double diff = 0;
    double energy = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const double a = sampleAt(ours, i);
        const double b = sampleAt(reference, i);
        diff += (a - b) * (a - b);
        energy += b * b;
    }
    if (n == 0 || energy == 0)
        return INFINITY;
    if (diff == 0)
        return -INFINITY;
    return 10 * std::log10(diff / energy);
}

inline double peakOf(const QByteArray& pcm)
{
    int peak = 0;
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        peak = std::max(peak, std::abs(int(sampleAt(pcm, i))));
    return peak;
}

} // namespace orv::test::audio
