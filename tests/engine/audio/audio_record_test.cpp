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
#include <memory>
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

// Listens to the default input and keeps the latest chunk's peak.
class RecInputProbe {
public:
    RecInputProbe()
    {
        QAudioFormat format;
        format.setSampleRate(44100);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Int16);
        source = std::make_unique<QAudioSource>(QMediaDevices::defaultAudioInput(), format);
        input = source->start();
        if (input)
            QObject::connect(input, &QIODevice::readyRead, [this] {
                const QByteArray chunk = input->readAll();
                if (!chunk.isEmpty()) {
                    lastPeak = recBlockPeak(chunk);
                    ++chunks;
                }
            });
    }
    bool listening() const { return input != nullptr; }
    // Waits for a fresh chunk whose peak satisfies test.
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

    std::unique_ptr<QAudioSource> source;
    QIODevice* input = nullptr;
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

} // namespace
