// Playing and recording through a private PulseAudio server: the player's
// output lands on a null sink whose monitor is the default input, so what
// the player writes is what the recorder hears.
#include "AudioPlayer.h"
#include "OrvAudioCallbacks.h"
#include "PulseServer.h"
#include "RecordAudio.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QMetaObject>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {
constexpr int kRecTimeoutMs = 20000;

// Stereo 16-bit sine frames at 44100 Hz.
QByteArray recToneBlock(int frames, double amplitude, qint64& phase)
{
    QByteArray data(frames * 4, Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(data.data());
    for (int i = 0; i < frames; ++i, ++phase) {
        const auto value = qint16(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * 440.0 * double(phase) / 44100.0)));
        out[2 * i] = value;
        out[2 * i + 1] = value;
    }
    return data;
}

float recBlockPeak(const QByteArray& block)
{
    const auto* values = reinterpret_cast<const qint16*>(block.constData());
    int largest = 0;
    for (qsizetype i = 0; i < block.size() / 2; ++i)
        largest = std::max(largest, std::abs(int(values[i])));
    return float(largest) / 32768.0f;
}

// Keeps a player fed with a tone from the event loop, never more than
// the output takes.
class RecToneFeeder {
public:
    explicit RecToneFeeder(AudioPlayer& player, double amplitude = 0.5)
        : player(player)
        , amplitude(amplitude)
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { feed(); });
        timer.start(5);
    }
    void feed()
    {
        constexpr int frames = 441;
        while (player.bytesFree() >= frames * 4) {
            const QByteArray block = recToneBlock(frames, this->amplitude, phase);
            player.write(block.constData(), int(block.size()), 1.0f);
        }
    }

private:
    AudioPlayer& player;
    double amplitude;
    qint64 phase = 0;
    QTimer timer;
};

// Listens to the default input and keeps the latest chunk's peak. It
// records through parec, not QAudioSource: Qt's PulseAudio source can
// assert inside libpulse when its stream goes away under load, which would
// abort the whole binary for a fault that is not ours.
class RecInputProbe {
public:
    RecInputProbe()
    {
        QObject::connect(&parec, &QProcess::readyReadStandardOutput, [this] {
            pending += parec.readAllStandardOutput();
            const qsizetype whole = pending.size() - pending.size() % 4;
            if (whole == 0)
                return;
            lastPeak = recBlockPeak(pending.left(whole));
            pending.remove(0, whole);
            ++chunks;
        });
        parec.start(QStringLiteral("parec"), {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                                              QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                                              QStringLiteral("--latency-msec=20")});
        started = parec.waitForStarted(kRecTimeoutMs);
    }
    ~RecInputProbe()
    {
        parec.kill();
        parec.waitForFinished(kRecTimeoutMs);
    }
    bool listening() const { return started; }
    // Waits for a chunk whose peak satisfies test.
    template <typename Test>
    bool waitForPeak(Test test)
    {
        return QTest::qWaitFor(
            [&] {
                const int seen = chunks;
                return seen > 0 && test(lastPeak);
            },
            kRecTimeoutMs);
    }

    QProcess parec;
    QByteArray pending;
    bool started = false;
    float lastPeak = -1;
    int chunks = 0;
};

int recSinkInputCount()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0)
        return -1;
    const QString out = QString::fromLocal8Bit(pactl.readAllStandardOutput()).trimmed();
    return out.isEmpty() ? 0 : int(out.split(QLatin1Char('\n')).size());
}

bool recRunTool(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return false;
    if (out)
        *out = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fails, never skips: without the server these tests prove nothing.
        orv::test::PulseServer& server = orv::test::PulseServer::instance();
        ASSERT_TRUE(server.started()) << server.error().toStdString();
    }
};

using AudioPlayerTest = AudioDeviceTest;
using AudioRecordTest = AudioDeviceTest;

TEST_F(AudioDeviceTest, NullSinkIsTheDefaultOutputAndItsMonitorTheDefaultInput)
{
    const orv::test::PulseServer& server = orv::test::PulseServer::instance();
    EXPECT_EQ(QString::fromUtf8(QMediaDevices::defaultAudioOutput().id()), server.sinkName());
    EXPECT_EQ(QString::fromUtf8(QMediaDevices::defaultAudioInput().id()), server.sourceName());
}

TEST_F(AudioPlayerTest, ToneReachesTheInputStopsWithStopAndReturnsOnRestart)
{
    AudioPlayer player;
    RecInputProbe probe;
    ASSERT_TRUE(probe.listening());
    player.start(44100, 2);
    RecToneFeeder feeder(player);
    EXPECT_TRUE(probe.waitForPeak([](float peak) { return peak > 0.3f; })) << probe.lastPeak;

    player.stop();
    EXPECT_EQ(player.bytesFree(), 0);
    EXPECT_TRUE(probe.waitForPeak([](float peak) { return peak < 0.01f; })) << probe.lastPeak;

    // A restart reuses the sink and keeps the first format.
    player.start(22050, 1);
    EXPECT_EQ(player.sinkSampleRate(), 44100);
    EXPECT_TRUE(probe.waitForPeak([](float peak) { return peak > 0.3f; })) << probe.lastPeak;
}

TEST_F(AudioPlayerTest, WritesWithoutDataOrBeforeStartAreDropped)
{
    AudioPlayer player;
    const QByteArray block(4096, '\x40');
    player.write(block.constData(), int(block.size()), 1.0f); // no sink yet
    EXPECT_EQ(player.bytesFree(), 0);
    EXPECT_EQ(player.sinkSampleRate(), 0);

    player.start(44100, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.bytesFree() > 0; }, kRecTimeoutMs));
    const qint64 empty = player.bytesFree();
    player.write(nullptr, 4096, 1.0f);
    player.write(block.constData(), 0, 1.0f);
    player.write(block.constData(), -4, 1.0f);
    EXPECT_EQ(player.bytesFree(), empty);
    player.write(block.constData(), int(block.size()), 1.0f);
    EXPECT_LT(player.bytesFree(), empty);
}

// The output says how much of a playback's sound it has played: nothing
// before the playback's start or for another playback, the sound it was
// given once it has played it (not more), and nothing again after a stop
// or for the playback a restart replaced.
TEST_F(AudioPlayerTest, APlaybackReadsHowMuchOfItsSoundTheOutputHasPlayed)
{
    AudioPlayer player;
    const quint64 first = player.newSession();
    EXPECT_EQ(player.playedUs(first), -1) << "not started";
    player.start(44100, 2, first);
    EXPECT_EQ(player.playedUs(0), -1);
    EXPECT_EQ(player.playedUs(first + 1), -1) << "another playback";
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.bytesFree() >= 4410 * 4; }, kRecTimeoutMs));
    qint64 phase = 0;
    // A tenth of a second, which fits the output at once.
    const QByteArray block = recToneBlock(4410, 0.5, phase);
    player.write(block.constData(), int(block.size()), 1.0f);
    qint64 played = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (played = player.playedUs(first)) >= 90000; }, kRecTimeoutMs)) << played;
    EXPECT_LE(played, 100000 + 20000) << "more than it was given";

    const quint64 second = player.newSession();
    EXPECT_NE(second, first);
    player.start(44100, 2, second);
    EXPECT_EQ(player.playedUs(first), -1) << "the playback the restart replaced";
    ASSERT_GE(player.playedUs(second), 0);
    EXPECT_LT(player.playedUs(second), 90000) << "a new playback starts from nothing";
    player.stop();
    EXPECT_EQ(player.playedUs(second), -1) << "stopped";
}

TEST_F(AudioPlayerTest, DestructorReleasesTheStreamOnItsOwnThreadOrAnother)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return recSinkInputCount() == 0; }, kRecTimeoutMs));
    {
        AudioPlayer player;
        player.start(44100, 2);
        ASSERT_TRUE(QTest::qWaitFor([] { return recSinkInputCount() == 1; }, kRecTimeoutMs));
    }
    EXPECT_TRUE(QTest::qWaitFor([] { return recSinkInputCount() == 0; }, kRecTimeoutMs));

    // Played on a worker thread, destroyed from this one.
    QThread worker;
    worker.start();
    QObject anchor;
    anchor.moveToThread(&worker);
    AudioPlayer* player = nullptr;
    QMetaObject::invokeMethod(
        &anchor,
        [&player] {
            player = new AudioPlayer;
            player->start(44100, 2);
        },
        Qt::BlockingQueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([] { return recSinkInputCount() == 1; }, kRecTimeoutMs));
    delete player;
    EXPECT_TRUE(QTest::qWaitFor([] { return recSinkInputCount() == 0; }, kRecTimeoutMs));
    worker.quit();
    ASSERT_TRUE(worker.wait(kRecTimeoutMs));
}

TEST_F(AudioPlayerTest, DestructorReleasesTheStreamOfAThreadWithoutAnEventLoop)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return recSinkInputCount() == 0; }, kRecTimeoutMs));
    // Played on a plain thread, as the engine's task threads play, which
    // is still there (and never runs a queued call) when the player goes.
    AudioPlayer* player = nullptr;
    std::promise<void> started;
    std::promise<void> release;
    std::thread plain([&] {
        player = new AudioPlayer;
        player->start(44100, 2);
        started.set_value();
        release.get_future().wait();
    });
    started.get_future().wait();
    EXPECT_TRUE(QTest::qWaitFor([] { return recSinkInputCount() == 1; }, kRecTimeoutMs));
    delete player;
    EXPECT_TRUE(QTest::qWaitFor([] { return recSinkInputCount() == 0; }, kRecTimeoutMs));
    release.set_value();
    plain.join();
}

// What a recording told its host.
struct RecHost {
    OrvAudioRecordCallback callback;
    int fails = 0;
    int encodings = 0;
    int finishes = 0;
    double seconds = -1;
    QString aacPath;
    std::vector<std::unique_ptr<IOrvAudioWave>> waves; // no paint context: ours
    float maxPeak = -1;
    float lastSeconds = 0;

    RecHost()
    {
        callback.onFail = [this] { ++fails; };
        callback.onEncoding = [this] {
            EXPECT_EQ(finishes, 0);
            ++encodings;
        };
        callback.onFinish = [this](double s, QString path) {
            ++finishes;
            seconds = s;
            aacPath = path;
        };
        callback.onWave = [this](IOrvAudioWave* wave, float peak, float s) {
            waves.emplace_back(wave);
            maxPeak = peak;
            lastSeconds = s;
        };
    }
};

QStringList recFilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

struct RecFolders {
    QString aac;
    QString pcm;
    explicit RecFolders(const char* name)
    {
        const QString root = orv::test::workDir() + QStringLiteral("/rec-") + QString::fromLatin1(name);
        aac = root + QStringLiteral("/audios");
        pcm = root + QStringLiteral("/audio_pcm");
        QDir().mkpath(aac);
        QDir().mkpath(pcm);
    }
};

// Records for wallMs of wall-clock time while the event loop runs.
void recRecordFor(RecordAudio& recorder, const QString& aacFolder, const QString& pcmFolder, RecHost& host, int wallMs)
{
    QElapsedTimer clock;
    clock.start();
    recorder.startRecord(aacFolder, pcmFolder, &host.callback);
    ASSERT_TRUE(recorder.isRecording());
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.elapsed() >= wallMs; }, wallMs + kRecTimeoutMs));
    recorder.stopRecord();
    EXPECT_FALSE(recorder.isRecording());
}

// Records until the recorder has reported seconds of audio.
void recRecordAudioOf(RecordAudio& recorder, const QString& aacFolder, const QString& pcmFolder, RecHost& host,
                      float seconds)
{
    recorder.startRecord(aacFolder, pcmFolder, &host.callback);
    ASSERT_TRUE(recorder.isRecording());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.lastSeconds >= seconds; }, kRecTimeoutMs))
        << host.lastSeconds << " s in " << host.waves.size() << " waves";
    recorder.stopRecord();
    EXPECT_FALSE(recorder.isRecording());
}

TEST_F(AudioRecordTest, TwoSecondsOfAPlayedToneGiveAnAacFileOfThatLength)
{
    const RecFolders folders("two-seconds");
    AudioPlayer player;
    RecInputProbe probe;
    player.start(44100, 2);
    RecToneFeeder feeder(player);
    // The tone is already on the input when the recording starts.
    ASSERT_TRUE(probe.waitForPeak([](float peak) { return peak > 0.3f; }));

    // Two seconds at the microphone: stopped once 1.75 s have been reported, so a busy
    // machine cannot shorten it.
    RecordAudio recorder;
    RecHost host;
    recRecordAudioOf(recorder, folders.aac, folders.pcm, host, 1.75f);

    EXPECT_EQ(host.fails, 0);
    EXPECT_EQ(host.encodings, 1);
    ASSERT_EQ(host.finishes, 1);
    EXPECT_GE(host.seconds, 1.6);
    EXPECT_LE(host.seconds, 2.0);
    EXPECT_EQ(QFileInfo(host.aacPath).absolutePath(), QFileInfo(folders.aac).absoluteFilePath());
    EXPECT_TRUE(host.aacPath.endsWith(QStringLiteral(".aac")));
    EXPECT_EQ(recFilesIn(folders.aac), QStringList{QFileInfo(host.aacPath).fileName()}) << "no _tmp left";

    // The waves start at 0, follow each other and are not silent.
    ASSERT_FALSE(host.waves.empty());
    EXPECT_EQ(host.waves.front()->getStartSec(), 0.0);
    for (size_t i = 1; i < host.waves.size(); ++i)
        EXPECT_NEAR(host.waves[i]->getStartSec(), host.waves[i - 1]->getEndSec(), 1e-9) << i;
    EXPECT_GT(host.maxPeak, 0.3f);
    EXPECT_NEAR(host.lastSeconds, host.waves.back()->getEndSec(), 1e-6);
    // Each wave keeps the peaks of its own chunk, one per 512 values, not
    // the recorder's whole working list.
    qsizetype kept = 0;
    for (const auto& wave : host.waves)
        kept += wave->getDataLen();
    EXPECT_LE(kept, qsizetype(host.waves.back()->getEndSec() * 88200.0 / 512.0) + qsizetype(host.waves.size()));

    // The cache PCM stays and holds what the waves covered.
    const QStringList pcm = recFilesIn(folders.pcm);
    ASSERT_EQ(pcm.size(), 1);
    EXPECT_EQ(pcm.front() + QStringLiteral(".aac"), QFileInfo(host.aacPath).fileName());
    EXPECT_NEAR(double(QFileInfo(folders.pcm + QLatin1Char('/') + pcm.front()).size()) / 176400.0,
                host.waves.back()->getEndSec(), 1e-6);

    // The stored file is the inverted ADTS stream: undone, ffprobe reads it.
    QFile stored(host.aacPath);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    QByteArray plain = stored.readAll();
    for (char& byte : plain)
        byte = char(~byte);
    const QString plainPath = orv::test::workDir() + QStringLiteral("/rec-two-seconds/plain.aac");
    QFile out(plainPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(plain);
    out.close();
    QByteArray probeOut;
    ASSERT_TRUE(recRunTool(QStringLiteral("ffprobe"),
                           {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                            QStringLiteral("stream=codec_name,sample_rate,channels"), QStringLiteral("-of"),
                            QStringLiteral("default=noprint_wrappers=1"), plainPath},
                           &probeOut));
    EXPECT_TRUE(probeOut.contains("codec_name=aac")) << probeOut.toStdString();
    EXPECT_TRUE(probeOut.contains("sample_rate=44100")) << probeOut.toStdString();
    EXPECT_TRUE(probeOut.contains("channels=2")) << probeOut.toStdString();
    QByteArray decoded;
    ASSERT_TRUE(recRunTool(QStringLiteral("ffmpeg"),
                           {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), plainPath,
                            QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ac"), QStringLiteral("2"),
                            QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-")},
                           &decoded));
    const double decodedSeconds = double(decoded.size()) / 176400.0;
    EXPECT_GE(decodedSeconds, 1.6);
    EXPECT_LE(decodedSeconds, 2.1); // the encoder's priming frame and padding
    EXPECT_GT(recBlockPeak(decoded), 0.3f);
}

// The clip runs from the press to the stop: nothing at its start is dropped,
// and the time the device takes to deliver its first samples is kept as
// silence, so a sound heard a second after the press lies a second into the
// clip. Recorded three times, the first on an input no one read before.
TEST_F(AudioRecordTest, TheClipRunsFromThePressToTheStop)
{
    const RecFolders folders("press-to-stop");
    AudioPlayer player;
    player.start(44100, 2);
    RecToneFeeder feeder(player);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        RecordAudio recorder;
        RecHost host;
        QElapsedTimer clock;
        clock.start();
        recorder.startRecord(folders.aac, folders.pcm, &host.callback);
        ASSERT_TRUE(recorder.isRecording());
        // Longer than the blocks a cold sound server's input first gives (up
        // to two seconds), so the first round hears the tone too.
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.elapsed() >= 3000; }, 3000 + kRecTimeoutMs));
        const double wall = double(clock.elapsed()) / 1000.0;
        recorder.stopRecord();
        ASSERT_EQ(host.finishes, 1) << host.fails << " failures, " << host.waves.size() << " waves";
        EXPECT_NEAR(host.seconds, wall, 0.05) << "the clip does not run from the press to the stop";
        ASSERT_FALSE(host.waves.empty());
        EXPECT_EQ(host.waves.front()->getStartSec(), 0.0);
        EXPECT_NEAR(host.waves.back()->getEndSec(), wall, 0.05);
        EXPECT_GT(host.maxPeak, 0.1f) << "the tone was not recorded";
    }
}

TEST_F(AudioRecordTest, RecordingOfLessThanTheMinimumLeavesNoFile)
{
    const RecFolders folders("too-short");
    RecordAudio recorder;
    RecHost host;
    recRecordFor(recorder, folders.aac, folders.pcm, host, 300);
    EXPECT_EQ(host.fails, 1);
    EXPECT_EQ(host.encodings, 0);
    EXPECT_EQ(host.finishes, 0);
    EXPECT_TRUE(recFilesIn(folders.aac).isEmpty());
    EXPECT_TRUE(recFilesIn(folders.pcm).isEmpty());
}

TEST_F(AudioRecordTest, AacFolderWithOrWithoutTrailingSeparatorHoldsTheFile)
{
    for (const char* suffix : {"", "/"}) {
        SCOPED_TRACE(suffix);
        const RecFolders folders(*suffix ? "with-slash" : "without-slash");
        RecordAudio recorder;
        RecHost host;
        recRecordAudioOf(recorder, folders.aac + QString::fromLatin1(suffix), folders.pcm, host, 0.8f);
        ASSERT_EQ(host.finishes, 1) << host.fails;
        EXPECT_EQ(QFileInfo(host.aacPath).absolutePath(), QFileInfo(folders.aac).absoluteFilePath());
        EXPECT_TRUE(QFileInfo::exists(host.aacPath));
        EXPECT_GT(host.seconds, 0.52);
    }
}

TEST_F(AudioRecordTest, UnwritableCacheFolderFailsAtOnceAndLeavesNothing)
{
    const RecFolders folders("no-cache");
    RecordAudio recorder;
    RecHost host;
    recorder.startRecord(folders.aac, folders.pcm + QStringLiteral("/missing"), &host.callback);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(host.fails, 1);
    EXPECT_EQ(host.encodings + host.finishes, 0);
    EXPECT_TRUE(recFilesIn(folders.aac).isEmpty());
    recorder.stopRecord(); // idle: ignored
    EXPECT_EQ(host.fails, 1);
}

TEST_F(AudioRecordTest, StartWhileRecordingIsIgnoredAndEachRecordingHasItsOwnFiles)
{
    const RecFolders folders("twice");
    RecordAudio recorder;
    RecHost first;
    RecHost second;
    recorder.startRecord(folders.aac, folders.pcm, &first.callback);
    recorder.startRecord(folders.aac, folders.pcm, &second.callback);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.lastSeconds >= 0.8f; }, kRecTimeoutMs)) << first.waves.size();
    recorder.stopRecord();
    EXPECT_EQ(first.finishes, 1);
    EXPECT_EQ(second.finishes + second.fails + second.encodings, 0);
    EXPECT_TRUE(second.waves.empty());
    recorder.stopRecord();
    EXPECT_EQ(first.fails, 0);

    RecHost third;
    recRecordAudioOf(recorder, folders.aac, folders.pcm, third, 0.8f);
    ASSERT_EQ(third.finishes, 1);
    EXPECT_NE(third.aacPath, first.aacPath);
    EXPECT_EQ(recFilesIn(folders.aac).size(), 2);
    EXPECT_EQ(recFilesIn(folders.pcm).size(), 2);
}

TEST_F(AudioRecordTest, RecorderDestroyedWhileRecordingDropsItsCacheAndCallsNobody)
{
    const RecFolders folders("destroyed");
    RecHost host;
    {
        RecordAudio recorder;
        recorder.startRecord(folders.aac, folders.pcm, &host.callback);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !host.waves.empty(); }, kRecTimeoutMs));
        EXPECT_EQ(recFilesIn(folders.pcm).size(), 1);
    }
    EXPECT_EQ(host.fails + host.encodings + host.finishes, 0);
    EXPECT_TRUE(recFilesIn(folders.pcm).isEmpty());
    EXPECT_TRUE(recFilesIn(folders.aac).isEmpty());
}

TEST(AudioRecordPeaks, RunsOf512ValuesFillTheListAndGrowIt)
{
    struct Case {
        int values;
        int listSize;
        qsizetype runs;
        qsizetype sizeAfter;
    };
    const Case cases[] = {
        {1500, 4096, 3, 4096}, // runs 0-511, 512-1023, 1024-1499
        {512, 4, 1, 4},
        {4 * 512, 4, 4, 4},
        {4 * 512 + 1, 4, 5, 5}, // more runs than entries: the list grows
        {40 * 512, 4, 40, 40},
        {0, 4, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        std::vector<qint16> values(size_t(c.values));
        for (int i = 0; i < c.values; ++i)
            values[size_t(i)] = qint16((i / 512 + 1) * 100 * (i % 2 ? -1 : 1));
        QList<float> peaks(c.listSize, 9.0f);
        float maxPeak = -1;
        const qsizetype runs = RecordAudio::fillChunkPeaks(reinterpret_cast<const char*>(values.data()),
                                                           qsizetype(values.size() * 2), peaks, maxPeak);
        EXPECT_EQ(runs, c.runs);
        ASSERT_EQ(peaks.size(), c.sizeAfter);
        for (qsizetype run = 0; run < runs; ++run)
            EXPECT_FLOAT_EQ(peaks[run], float((run + 1) * 100) / 32768.0f) << run;
        for (qsizetype rest = runs; rest < peaks.size(); ++rest)
            EXPECT_EQ(peaks[rest], 9.0f) << "entries past the chunk keep earlier values";
        EXPECT_FLOAT_EQ(maxPeak, runs ? float(runs * 100) / 32768.0f : -1.0f);
    }
}

TEST(AudioRecordPeaks, FullScaleNegativeValueIsPeakOne)
{
    const qint16 values[3] = {0, -32768, 12};
    QList<float> peaks(1, 0.0f);
    float maxPeak = -1;
    EXPECT_EQ(RecordAudio::fillChunkPeaks(reinterpret_cast<const char*>(values), 6, peaks, maxPeak), 1);
    EXPECT_FLOAT_EQ(peaks[0], 1.0f);
    EXPECT_FLOAT_EQ(maxPeak, 1.0f);
}
} // namespace

