// Decoding and mixing ten minutes of stereo audio from three slices, against
// one ffmpeg command line decoding the same files and mixing the same
// slices (amix) into the same PCM.
#include "AudioMixer.h"
#include "OrvAudioTrackSlice.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// Three 200 s files, one per common format and rate, overlapping on a ten
// minute timeline so most blocks sum two slices.
struct BenchSource {
    const char* name;
    const char* lavfi;
    QStringList codec;
    double start;
    double duration;
    double volume;
};

const BenchSource kSources[] = {
    {"a.m4a", "sine=frequency=440:sample_rate=44100:duration=200", {"-c:a", "aac", "-b:a", "160k"}, 0, 210, 1.0},
    {"b.mp3", "sine=frequency=550:sample_rate=48000:duration=200", {"-c:a", "libmp3lame", "-b:a", "192k"}, 190, 220,
     0.8},
    {"c.flac", "sine=frequency=660:sample_rate=48000:duration=200", {"-c:a", "flac"}, 400, 200, 0.5},
};
constexpr quint64 kTimelineUs = 600000000;

bool runFfmpegCommand(const QStringList& args)
{
    QProcess process;
    process.start("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + args);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

struct AudioBenchFiles {
    QTemporaryDir dir;
    bool ok = false;
    double ffmpegSeconds = 0;
    QString source(int i) const { return dir.filePath(kSources[i].name); }
};

AudioBenchFiles& benchFiles()
{
    static AudioBenchFiles files;
    static bool made = false;
    if (!made) {
        made = true;
        files.ok = files.dir.isValid();
        for (int i = 0; files.ok && i < 3; ++i) {
            files.ok = runFfmpegCommand(QStringList{"-f", "lavfi", "-i", kSources[i].lavfi, "-ac", "2"}
                                        + kSources[i].codec + QStringList{files.source(i)});
        }
    }
    return files;
}

// One ffmpeg process decodes the three files, places each slice on the
// timeline at its volume and sums them (amix, unscaled, as our mixer sums)
// into ten minutes of 44100 Hz stereo s16 PCM.
double ffmpegDecodeAndMixSeconds(AudioBenchFiles& files)
{
    QStringList args;
    QString graph;
    for (int i = 0; i < 3; ++i) {
        const BenchSource& s = kSources[i];
        args << "-i" << files.source(i);
        const qint64 delayMs = qint64(s.start * 1000);
        graph += QString("[%1:a]atrim=duration=%2,aresample=44100,volume=%3,adelay=%4:all=1[s%1];")
                     .arg(i)
                     .arg(s.duration)
                     .arg(s.volume)
                     .arg(delayMs);
    }
    graph += "[s0][s1][s2]amix=inputs=3:duration=longest:normalize=0,apad[out]";
    args << "-filter_complex" << graph << "-map" << "[out]" << "-t" << QString::number(double(kTimelineUs) / 1e6)
         << "-f" << "s16le" << "-ar" << "44100" << "-ac" << "2" << files.dir.filePath("ff_mix.pcm");
    const auto begin = std::chrono::steady_clock::now();
    if (!runFfmpegCommand(args))
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void BM_FfmpegDecodeAndMix(benchmark::State& state)
{
    AudioBenchFiles& files = benchFiles();
    if (!files.ok) {
        state.SkipWithError("ffmpeg could not make the fixtures");
        return;
    }
    double best = 0;
    for (auto _ : state) {
        const double seconds = ffmpegDecodeAndMixSeconds(files);
        if (seconds < 0) {
            state.SkipWithError("ffmpeg decode and mix failed");
            return;
        }
        best = best == 0 ? seconds : std::min(best, seconds);
    }
    files.ffmpegSeconds = best;
    const QFileInfo mixed(files.dir.filePath("ff_mix.pcm"));
    state.counters["mixed_s"] = double(mixed.size()) / AudioMixer::kBytesPerSecond;
}
BENCHMARK(BM_FfmpegDecodeAndMix)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

double g_oursSeconds = 0;

void BM_DecodeAndMix(benchmark::State& state)
{
    AudioBenchFiles& files = benchFiles();
    if (!files.ok) {
        state.SkipWithError("ffmpeg could not make the fixtures");
        return;
    }
    const QString pcmDir = files.dir.filePath("pcm");
    AudioMixer mixer(nullptr, files.dir.filePath("tmp"), pcmDir);
    std::unique_ptr<OrvAudioTrackSlice> slices[3];
    for (int i = 0; i < 3; ++i)
        slices[i].reset(OrvAudioTrackSlice::create(i + 1, kSources[i].start, kSources[i].duration, kSources[i].name,
                                                   0, QString()));
    quint64 mixedBytes = 0;
    double best = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        auto* records = new SliceMixRecord[3];
        for (int i = 0; i < 3; ++i) {
            const QString pcm = QDir(pcmDir).filePath(kSources[i].name);
            const double length = mixer.decodeAudio(slices[i].get(), files.source(i), pcm, nullptr, false);
            if (length <= 0) {
                state.SkipWithError("decode failed");
                delete[] records;
                return;
            }
            records[i].start = kSources[i].start;
            records[i].duration = kSources[i].duration;
            records[i].totalDuration = length;
            records[i].volume = kSources[i].volume;
            records[i].pcmPath = pcm;
        }
        mixer.prepareMix(records, 3, nullptr, 2.0);
        AudioMixCallbacks callbacks;
        mixedBytes = 0;
        callbacks.onData = [&mixedBytes](unsigned char* data, int length) {
            benchmark::DoNotOptimize(data[0]);
            mixedBytes += quint64(length);
        };
        mixer.mixRange(0, kTimelineUs, callbacks, true);
        mixer.reset();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        best = best == 0 ? seconds : std::min(best, seconds);
    }
    g_oursSeconds = best;
    state.counters["mixed_s"] = double(mixedBytes) / AudioMixer::kBytesPerSecond;
    if (files.ffmpegSeconds > 0)
        state.counters["x_ffmpeg"] = best / files.ffmpegSeconds;
}
BENCHMARK(BM_DecodeAndMix)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double ffmpeg = benchFiles().ffmpegSeconds;
    if (ffmpeg > 0 && g_oursSeconds > 0)
        std::printf("decode+mix of 10 min from 3 slices: %.3f s; ffmpeg decoding and mixing the same: %.3f s; ratio %.2f\n",
                    g_oursSeconds, ffmpeg, g_oursSeconds / ffmpeg);
    return 0;
}
