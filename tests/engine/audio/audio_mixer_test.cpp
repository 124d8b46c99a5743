#include "AudioMixer.h"
#include "FileHelper.h"
#include "OrvAudioTrackSlice.h"
#include "PaintContext.h"
#include "RecordAudio.h"
#include "audio_fixture_files.h"
#include "fake_playback_clock.h"
#include "gl_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace orv::test::audio;

constexpr int kMixBlock = AudioMixer::kBlockSize;
constexpr auto kMixDeadline = std::chrono::seconds(60);

QByteArray pcmOf(const std::vector<qint16>& values)
{
    QByteArray bytes(qsizetype(values.size()) * 2, Qt::Uninitialized);
    for (size_t i = 0; i < values.size(); ++i)
        qToLittleEndian<qint16>(values[i], bytes.data() + 2 * i);
    return bytes;
}

// Stereo PCM whose every 16-bit value is its own index modulo a prime, so
// any offset or reordering shows.
QByteArray countingPcm(double seconds)
{
    const qsizetype values = qsizetype(seconds * AudioMixer::kBytesPerSecond / 2);
    std::vector<qint16> pcm(static_cast<size_t>(values));
    for (qsizetype i = 0; i < values; ++i)
        pcm[size_t(i)] = qint16((i * 7) % 30011 - 15000);
    return pcmOf(pcm);
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What one mix delivered.
struct MixLog {
    std::mutex lock;
    std::vector<QByteArray> blocks;
    std::vector<float> progress;
    int finishes = 0;
    AudioMixCallbacks callbacks()
    {
        AudioMixCallbacks c;
        c.onData = [this](unsigned char* data, int length) {
            std::lock_guard<std::mutex> guard(lock);
            blocks.emplace_back(reinterpret_cast<const char*>(data), length);
        };
        c.onProgress = [this](float seconds) {
            std::lock_guard<std::mutex> guard(lock);
            progress.push_back(seconds);
        };
        c.onFinish = [this] {
            std::lock_guard<std::mutex> guard(lock);
            ++finishes;
        };
        return c;
    }
    size_t blockCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        return blocks.size();
    }
};

// Waits for a condition with a generous deadline against hangs.
template <typename Condition> bool waitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kMixDeadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A gate a callback waits at until the test opens it.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    bool waiting = false;
    void wait()
    {
        std::unique_lock<std::mutex> guard(lock);
        waiting = true;
        changed.notify_all();
        changed.wait_for(guard, kMixDeadline, [this] { return open; });
    }
    bool waitUntilWaiting()
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, kMixDeadline, [this] { return waiting; });
    }
    void release()
    {
        std::lock_guard<std::mutex> guard(lock);
        open = true;
        changed.notify_all();
    }
};

SliceMixRecord* recordsOf(std::initializer_list<SliceMixRecord> list)
{
    auto* records = new SliceMixRecord[list.size()];
    std::copy(list.begin(), list.end(), records);
    return records;
}

SliceMixRecord recordFor(const QString& pcmPath, double start, double duration, double total, double volume,
                         double audioStart = 0)
{
    SliceMixRecord record;
    record.start = start;
    record.duration = duration;
    record.totalDuration = total;
    record.audioStart = audioStart;
    record.volume = volume;
    record.pcmPath = pcmPath;
    return record;
}

class AudioMixerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_mixer = std::make_unique<AudioMixer>(nullptr, m_dir.filePath("tmp"), m_dir.filePath("pcm"));
    }
    void TearDown() override
    {
        m_mixer->stop();
        m_mixer->reset();
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString pcmFile(const QString& name, const QByteArray& bytes)
    {
        const QString file = path(name);
        EXPECT_TRUE(writeBytes(file, bytes));
        return file;
    }
    QTemporaryDir m_dir;
    std::unique_ptr<AudioMixer> m_mixer;
};

TEST_F(AudioMixerTest, ConstructorMakesBothFolders)
{
    EXPECT_TRUE(QFileInfo(path("tmp")).isDir());
    EXPECT_TRUE(QFileInfo(path("pcm")).isDir());
}

struct ClampCase {
    std::vector<qint16> samples;
    std::vector<double> volumes;
    qint16 expected;
};

// Sums are truncated toward zero after every addition and clamped to the
// 16-bit range once at the end.
TEST_F(AudioMixerTest, MixedValuesTruncateAndClampAtTheSixteenBitEdges)
{
    const std::vector<ClampCase> cases = {
        {{30000, 10000}, {1, 1}, 32767},
        {{-30000, -10000}, {1, 1}, -32768},
        {{32767, 1}, {1, 1}, 32767},
        {{-32768, -1}, {1, 1}, -32768},
        {{32767, -32768}, {1, 1}, -1},
        {{3, 3}, {0.5, 0.5}, 2},
        {{-3, -3}, {0.5, 0.5}, -2},
        {{20000}, {2.0}, 32767},
        {{-20000}, {2.0}, -32768},
        {{1001}, {0.5}, 500},
        {{-32768}, {1.0}, -32768},
        {{30000, 30000, -30000}, {1, 1, 1}, 30000}, // the clamp comes at the end
        {{1234, 4321}, {0, 1}, 4321},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(testing::Message() << "case " << c);
        const ClampCase& test = cases[c];
        auto* records = new SliceMixRecord[test.samples.size()];
        for (size_t k = 0; k < test.samples.size(); ++k) {
            const std::vector<qint16> constant(size_t(AudioMixer::kBytesPerSecond / 2), test.samples[k]);
            const QString file = pcmFile(QStringLiteral("c%1_%2.pcm").arg(c).arg(k), pcmOf(constant));
            records[k] = recordFor(file, 0, 1, 1, test.volumes[k]);
        }
        m_mixer->prepareMix(records, int(test.samples.size()), nullptr, 1.0);
        MixLog log;
        m_mixer->mixRange(0, 200000, log.callbacks(), true);
        m_mixer->reset();
        ASSERT_FALSE(log.blocks.empty());
        for (const QByteArray& block : log.blocks) {
            ASSERT_EQ(block.size(), kMixBlock);
            for (int j = 0; j < kMixBlock / 2; ++j)
                ASSERT_EQ(sampleAt(block, j), test.expected) << "value " << j;
        }
    }
}

// One slice at unit volume comes out as its own PCM, byte for byte, block
// after block, into the callback and the output file alike.
TEST_F(AudioMixerTest, UnitVolumeSliceAlonePassesThroughByteForByte)
{
    const QByteArray pcm = countingPcm(1.0);
    const QString file = pcmFile("one.pcm", pcm);
    auto* output = new QFile(path("mixed.pcm"));
    ASSERT_TRUE(output->open(QIODevice::WriteOnly));
    m_mixer->prepareMix(recordsOf({recordFor(file, 0, 1, 1, 1.0)}), 1, output, 1.0);
    MixLog log;
    m_mixer->mixRange(0, 1000000, log.callbacks(), false);
    m_mixer->reset(); // closes the output file

    // 1 000 000 µs aligns to 995 533 µs: the block at 975 238 µs is the last.
    ASSERT_EQ(log.blocks.size(), 25u);
    EXPECT_EQ(log.finishes, 1);
    QByteArray joined;
    for (const QByteArray& block : log.blocks)
        joined += block;
    EXPECT_EQ(joined.left(pcm.size()), pcm);
    EXPECT_EQ(joined.mid(pcm.size()), QByteArray(joined.size() - pcm.size(), '\0'));
    EXPECT_EQ(readBytes(path("mixed.pcm")), joined);
    // Progress reports the time of the next block.
    ASSERT_GE(log.progress.size(), 2u);
    EXPECT_FLOAT_EQ(log.progress[0], float(double(kMixBlock) / AudioMixer::kBytesPerSecond));
    EXPECT_FLOAT_EQ(log.progress[1], float(double(2 * kMixBlock) / AudioMixer::kBytesPerSecond));
}

// Start times align to 20317 µs steps, whose byte position rounds down to
// whole 896-frame units.
TEST_F(AudioMixerTest, StartTimesAlignToTheMixStep)
{
    const QByteArray pcm = countingPcm(1.0);
    const QString file = pcmFile("one.pcm", pcm);
    struct {
        quint64 startUs;
        qsizetype firstByte;
    } cases[] = {{0, 0}, {10158, 0}, {30000, 0}, {60951, 7168}, {101585, 14336}, {508000, 24 * 3584}};
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << "start " << test.startUs);
        m_mixer->prepareMix(recordsOf({recordFor(file, 0, 1, 1, 1.0)}), 1, nullptr, 1.0);
        MixLog log;
        m_mixer->mixRange(test.startUs, test.startUs + 100000, log.callbacks(), true);
        m_mixer->reset();
        ASSERT_FALSE(log.blocks.empty());
        EXPECT_EQ(log.blocks.front(), pcm.mid(test.firstByte, kMixBlock));
    }
}

// Where a block lies against a slice decides what it hears: silence before
// and after, the slice's audio from its audio start inside, the audio again
// from its start once a slice outlasts its file.
TEST_F(AudioMixerTest, SlicesSoundOnlyWhereTheyLieOnTheTimeline)
{
    const QByteArray pcm = countingPcm(0.5);
    const QString file = pcmFile("half.pcm", pcm);
    const double blockSeconds = double(kMixBlock) / AudioMixer::kBytesPerSecond;
    // From 10 blocks on for 30 blocks, 0.25 s into a 0.5 s file.
    const double start = 10 * blockSeconds - 1e-9; // not after block 10 by rounding
    m_mixer->prepareMix(recordsOf({recordFor(file, start, 30 * blockSeconds, 0.5, 1.0, 0.25)}), 1, nullptr, 0.5);
    MixLog log;
    m_mixer->mixRange(0, 2000000, log.callbacks(), true);
    m_mixer->reset();
    ASSERT_GE(log.blocks.size(), 45u);
    const QByteArray silent(kMixBlock, '\0');
    for (int b = 0; b < 10; ++b)
        EXPECT_EQ(log.blocks[size_t(b)], silent) << "block " << b;
    // 0.25 s is 44100 bytes: inside the block at 43008, within one block of it.
    EXPECT_EQ(log.blocks[10], pcm.mid(43008, kMixBlock));
    EXPECT_EQ(log.blocks[11], pcm.mid(43008 + kMixBlock, kMixBlock));
    // The file's end wraps to its start; the read position is re-found
    // within the first unit of the file.
    bool wrapped = false;
    for (int b = 12; b < 40; ++b) {
        if (log.blocks[size_t(b)] == pcm.left(kMixBlock) || log.blocks[size_t(b)] == pcm.mid(3584, kMixBlock))
            wrapped = true;
    }
    EXPECT_TRUE(wrapped);
    for (size_t b = 40; b < log.blocks.size(); ++b)
        EXPECT_EQ(log.blocks[b], silent) << "block " << b;
}

// Backwards the blocks come from the end toward the start, each block's
// samples still in forward order.
TEST_F(AudioMixerTest, ReverseMixWalksBackFromTheEnd)
{
    const QByteArray pcm = countingPcm(1.0);
    const QString file = pcmFile("one.pcm", pcm);
    m_mixer->setReverse(true);
    m_mixer->prepareMix(recordsOf({recordFor(file, 0, 1, 1, 1.0)}), 1, nullptr, 1.0);
    MixLog log;
    m_mixer->mixRange(0, 1000000, log.callbacks(), false);
    m_mixer->reset();
    ASSERT_EQ(log.blocks.size(), 25u);
    EXPECT_EQ(log.finishes, 1);
    for (size_t b = 0; b < log.blocks.size(); ++b) {
        const qsizetype offset = qsizetype(24 - b) * kMixBlock;
        QByteArray expected = pcm.mid(offset, kMixBlock);
        expected.append(QByteArray(kMixBlock - expected.size(), '\0'));
        EXPECT_EQ(log.blocks[b], expected) << "block " << b;
    }
}

// Unreadable or lengthless slices are silent; the mix goes on.
TEST_F(AudioMixerTest, UnreadableAndLengthlessSlicesAreSilent)
{
    const QString file = pcmFile("one.pcm", countingPcm(1.0));
    m_mixer->prepareMix(recordsOf({recordFor(path("missing.pcm"), 0, 1, 1, 1.0), recordFor(file, 0, 1, 0, 1.0),
                                   recordFor(file, 0, 1, -1, 1.0), recordFor(QString(), 0, 1, 1, 1.0)}),
                        4, nullptr, 1.0);
    MixLog log;
    m_mixer->mixRange(0, 300000, log.callbacks(), true);
    m_mixer->reset();
    ASSERT_FALSE(log.blocks.empty());
    EXPECT_EQ(log.finishes, 1);
    for (const QByteArray& block : log.blocks)
        EXPECT_EQ(block, QByteArray(kMixBlock, '\0'));
}

// A mix without prepareMix has nothing to step through: it returns.
TEST_F(AudioMixerTest, MixWithoutPrepareReturnsAtOnce)
{
    MixLog log;
    m_mixer->mixRange(0, 1000000, log.callbacks(), true);
    EXPECT_TRUE(log.blocks.empty());
    EXPECT_EQ(log.finishes, 0);
    EXPECT_FALSE(m_mixer->isMixing());
}

// stop from another thread ends the mix without its finish; the output keeps
// what was written; a second mix while one runs is refused untouched.
TEST_F(AudioMixerTest, StopFromAnotherThreadEndsTheMixWithoutFinish)
{
    const QString file = pcmFile("one.pcm", countingPcm(1.0));
    auto* output = new QFile(path("mixed.pcm"));
    ASSERT_TRUE(output->open(QIODevice::WriteOnly));
    // Ten minutes of a looping slice: far longer than the test.
    m_mixer->prepareMix(recordsOf({recordFor(file, 0, 600, 1, 1.0)}), 1, output, 1.0);

    MixLog log;
    Gate gate;
    AudioMixCallbacks callbacks = log.callbacks();
    auto onData = callbacks.onData;
    callbacks.onData = [&](unsigned char* data, int length) {
        onData(data, length);
        if (log.blockCount() == 3)
            gate.wait();
    };
    std::atomic<bool> done{false};
    std::thread mixing([&] {
        m_mixer->mixRange(0, 600000000, callbacks, true);
        done = true;
    });
    ASSERT_TRUE(gate.waitUntilWaiting());
    EXPECT_TRUE(m_mixer->isMixing());

    MixLog refused;
    m_mixer->mixRange(0, 1000000, refused.callbacks(), true);
    EXPECT_TRUE(refused.blocks.empty());
    EXPECT_TRUE(refused.progress.empty());
    EXPECT_EQ(refused.finishes, 0);

    EXPECT_TRUE(m_mixer->stop());
    gate.release();
    EXPECT_TRUE(waitFor([&] { return done.load(); }));
    mixing.join();
    EXPECT_FALSE(m_mixer->stop());
    EXPECT_EQ(log.finishes, 0);
    EXPECT_EQ(log.blocks.size(), 3u);
    m_mixer->reset();
    EXPECT_EQ(readBytes(path("mixed.pcm")).size(), 3 * kMixBlock);
}

// A mix started right after a stop, while the stopped one has not yet let
// go, runs to its own end: the stopped mix must not end it on its way out.
TEST_F(AudioMixerTest, NewMixAfterStopRunsToItsEnd)
{
    const QByteArray pcm = countingPcm(1.0);
    const QString file = pcmFile("one.pcm", pcm);
    m_mixer->prepareMix(recordsOf({recordFor(file, 0, 600, 1, 1.0)}), 1, nullptr, 1.0);

    MixLog first;
    Gate gate;
    AudioMixCallbacks firstCallbacks = first.callbacks();
    auto onData = firstCallbacks.onData;
    firstCallbacks.onData = [&](unsigned char* data, int length) {
        onData(data, length);
        if (first.blockCount() == 1)
            gate.wait();
    };
    std::atomic<bool> firstDone{false};
    std::thread firstThread([&] {
        m_mixer->mixRange(0, 600000000, firstCallbacks, true);
        firstDone = true;
    });
    ASSERT_TRUE(gate.waitUntilWaiting());
    ASSERT_TRUE(m_mixer->stop());

    MixLog second;
    std::atomic<bool> secondDone{false};
    std::thread secondThread([&] {
        m_mixer->mixRange(0, 1000000, second.callbacks(), true);
        secondDone = true;
    });
    // The second mix holds the busy state and waits for the first's lock.
    ASSERT_TRUE(waitFor([&] { return m_mixer->isMixing(); }));
    gate.release();
    EXPECT_TRUE(waitFor([&] { return firstDone.load() && secondDone.load(); }));
    firstThread.join();
    secondThread.join();

    EXPECT_EQ(first.finishes, 0);
    EXPECT_EQ(second.finishes, 1);
    ASSERT_EQ(second.blocks.size(), 25u);
    EXPECT_EQ(second.blocks.front(), pcm.left(kMixBlock));
    EXPECT_FALSE(m_mixer->isMixing());
}

// A second prepareMix while prepared keeps the first set of slices.
TEST_F(AudioMixerTest, SecondPrepareWhilePreparedIsIgnored)
{
    const QByteArray pcm = countingPcm(0.5);
    const QString first = pcmFile("first.pcm", pcm);
    const std::vector<qint16> constant(size_t(AudioMixer::kBytesPerSecond / 4), 77);
    const QString second = pcmFile("second.pcm", pcmOf(constant));
    m_mixer->prepareMix(recordsOf({recordFor(first, 0, 0.5, 0.5, 1.0)}), 1, nullptr, 1.0);
    m_mixer->prepareMix(recordsOf({recordFor(second, 0, 0.5, 0.5, 1.0)}), 1, new QFile(path("x.pcm")), 1.0);
    MixLog log;
    m_mixer->mixRange(0, 100000, log.callbacks(), true);
    ASSERT_FALSE(log.blocks.empty());
    EXPECT_EQ(log.blocks.front(), pcm.left(kMixBlock));
    m_mixer->reset();
    // After a reset a new set is taken.
    m_mixer->prepareMix(recordsOf({recordFor(second, 0, 0.5, 0.5, 1.0)}), 1, nullptr, 1.0);
    MixLog again;
    m_mixer->mixRange(0, 100000, again.callbacks(), true);
    ASSERT_FALSE(again.blocks.empty());
    EXPECT_EQ(sampleAt(again.blocks.front(), 0), 77);
}

TEST(AudioMixerPaths, FileNamesFromRecordsNeverLeaveTheirFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PaintContext* none = nullptr;
    EXPECT_TRUE(storedAudioPath(none, "a.aac").isEmpty());

    for (const char* bad : {"", ".", "..", "../a.aac", "a/b.aac", "/etc/passwd", "..\\a.aac", "a\\b", "x..y"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(isPlainAudioFileName(QString::fromLatin1(bad)));
    }
    for (const char* good : {"a.aac", "tK3-_9xYz.m4a", "take 1.wav", ".hidden"}) {
        SCOPED_TRACE(good);
        EXPECT_TRUE(isPlainAudioFileName(QString::fromLatin1(good)));
    }
}

// Decoding needs slices, whose paint context needs a GL context.
PaintContext* g_mixerOwner = nullptr;
PaintContext* mixerTestOwner() { return g_mixerOwner; }

class AudioMixerDecodeTest : public orv::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_context = std::make_unique<PaintContext>();
        g_mixerOwner = m_context.get();
        OrvAudioTrackSlice::setOwnerSource(&mixerTestOwner);
        setPaintContextAudioDir(m_context.get(), m_dir.filePath("draft/audios"));
        m_mixer = std::make_unique<AudioMixer>(m_context.get(), m_dir.filePath("tmp"), m_dir.filePath("pcm"));
    }
    void TearDown() override
    {
        m_mixer.reset();
        releaseAudioSlices(m_context.get());
        OrvAudioTrackSlice::setOwnerSource(nullptr);
        g_mixerOwner = nullptr;
        m_context.reset();
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Stores a file as drafts keep their audio: every byte inverted.
    void storeInverted(const QString& plain, const QString& name)
    {
        const QString stored = storedAudioPath(m_context.get(), name);
        ASSERT_FALSE(stored.isEmpty());
        ASSERT_TRUE(FileHelper::invertFileBytes(plain, stored));
    }
    QTemporaryDir m_dir;
    std::unique_ptr<PaintContext> m_context;
    std::unique_ptr<AudioMixer> m_mixer;
};

TEST_F(AudioMixerDecodeTest, PathHelpersJoinTheDraftsAudioFolder)
{
    const QString audios = path("draft/audios");
    EXPECT_EQ(storedAudioPath(m_context.get(), "a.aac"), QDir(audios).filePath("a.aac"));
    EXPECT_TRUE(QFileInfo(audios).isDir());
    EXPECT_EQ(intermediateDecodePath(m_context.get(), "a.aac"), QDir(audios).filePath("_a.aac"));
    EXPECT_TRUE(storedAudioPath(m_context.get(), "../a.aac").isEmpty());
    EXPECT_TRUE(intermediateDecodePath(m_context.get(), "../a.aac").isEmpty());
    setPaintContextAudioDir(nullptr, "ignored");
}

struct WaveSeen {
    OrvAudioTrackSlice* slice = nullptr;
    RecordAudio::Wave* wave = nullptr;
    float maxPeak = 0;
    float seconds = 0;
};

// A draft's stored (inverted) file becomes the slice's PCM cache: ffmpeg's
// decode of the plain file within -60 dB, the wave segments follow each
// other to the audio's end, and the helper files are gone afterwards.
TEST_F(AudioMixerDecodeTest, DecodeSlicesFillsThePcmCacheWithWaves)
{
    const QString plain = path("tone.m4a");
    ASSERT_TRUE(makeTone(plain, 2.0, 48000, 1, 660, {"-c:a", "aac", "-b:a", "192k"}).ok);
    storeInverted(plain, "voice.m4a");
    OrvAudioTrackSlice* slice = OrvAudioTrackSlice::create(1, 0, 2.0, "voice.m4a", 0, QString());
    QList<OrvAudioTrackSlice*> slices{slice};

    std::vector<WaveSeen> waves;
    DecodeListener listener;
    listener.onWave = [&](OrvAudioTrackSlice* s, RecordAudio::Wave* w, float maxPeak, float seconds) {
        waves.push_back({s, w, maxPeak, seconds});
    };
    m_mixer->decodeSlices(slices, &listener, false);

    const QString pcmPath = QDir(path("pcm")).filePath("voice.m4a");
    EXPECT_EQ(slice->pcmAudioFilePath(), pcmPath);
    const QByteArray ours = readBytes(pcmPath);
    const QByteArray reference = ffmpegPcm(plain, path("reference.pcm"));
    ASSERT_FALSE(reference.isEmpty());
    EXPECT_NEAR(double(ours.size()), double(reference.size()), 4.0);
    EXPECT_LT(differenceDb(ours, reference), -60.0);

    ASSERT_FALSE(waves.empty());
    EXPECT_EQ(waves.front().wave->startSec, 0.0);
    for (size_t i = 0; i < waves.size(); ++i) {
        EXPECT_EQ(waves[i].slice, slice);
        EXPECT_GT(waves[i].wave->endSec, waves[i].wave->startSec);
        if (i > 0) {
            EXPECT_EQ(waves[i].wave->startSec, waves[i - 1].wave->endSec);
            EXPECT_GE(waves[i].maxPeak, waves[i - 1].maxPeak);
        }
        EXPECT_FLOAT_EQ(waves[i].seconds, float(waves[i].wave->endSec));
    }
    // The last wave ends where the PCM ends, not where its last block starts.
    EXPECT_NEAR(waves.back().wave->endSec, double(ours.size()) / AudioMixer::kBytesPerSecond, 2.0 / 44100);
    EXPECT_NEAR(waves.back().maxPeak, peakOf(ours) / 32768.0, 0.05);
    // Adopted by the slice's paint context, which frees them.
    {
        std::lock_guard<std::recursive_mutex> lock(m_context->audioMutex);
        EXPECT_EQ(m_context->audioWaves.count(waves.front().wave), 1u);
    }

    EXPECT_FALSE(QFileInfo::exists(intermediateDecodePath(m_context.get(), "voice.m4a")));
    EXPECT_TRUE(QDir(path("tmp")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pcmPath + ".part"));

    // A cached file is kept unless forced.
    waves.clear();
    m_mixer->decodeSlices(slices, &listener, false);
    EXPECT_TRUE(waves.empty());
    m_mixer->decodeSlices(slices, &listener, true);
    EXPECT_FALSE(waves.empty());
    EXPECT_EQ(readBytes(pcmPath), ours);
}

// The returned length is the whole audio: the end of its last block.
TEST_F(AudioMixerDecodeTest, DecodeAudioReturnsTheWholeLength)
{
    const QString plain = path("tone.wav");
    ASSERT_TRUE(makeTone(plain, 2.5, 44100, 2, 440, {"-c:a", "pcm_s16le"}).ok);
    OrvAudioTrackSlice* slice = OrvAudioTrackSlice::create(1, 0, 2.5, "tone.wav", 0, QString());
    const QString out = path("pcm/tone.wav");
    EXPECT_NEAR(m_mixer->decodeAudio(slice, plain, out, nullptr, false), 2.5, 1e-6);
    EXPECT_EQ(QFileInfo(out).size(), qint64(2.5 * AudioMixer::kBytesPerSecond));
    EXPECT_EQ(m_mixer->decodeAudio(nullptr, plain, out, nullptr, false), 0.0);

    // A stream that starts late still measures from its first sample.
    const QString late = path("late.mka");
    ASSERT_TRUE(makeTone(late, 1.0, 44100, 2, 440, {"-c:a", "pcm_s16le", "-output_ts_offset", "2200"}).ok);
    EXPECT_NEAR(m_mixer->decodeAudio(slice, late, path("pcm/late"), nullptr, false), 1.0, 1e-3);
}

// A block of 2048 values gives a wave of four peaks, one of each 512
// values: the wave keeps its own block's peaks and nothing more.
TEST_F(AudioMixerDecodeTest, PeakListHoldsOnePeakPer512Values)
{
    // A WAV of 1024-frame blocks with a known peak in each quarter.
    std::vector<qint16> values(2048 * 4, 100);
    for (int block = 0; block < 4; ++block) {
        for (int quarter = 0; quarter < 4; ++quarter)
            values[size_t(block * 2048 + quarter * 512 + 37 * quarter)] = qint16(-(quarter + 1) * 4096 + block);
    }
    const QByteArray data = pcmOf(values);
    QByteArray wav("RIFF");
    auto le32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        wav.append(b, 4);
    };
    auto le16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian<quint16>(v, b);
        wav.append(b, 2);
    };
    le32(quint32(36 + data.size()));
    wav += "WAVEfmt ";
    le32(16);
    le16(1);
    le16(2);
    le32(44100);
    le32(176400);
    le16(4);
    le16(16);
    wav += "data";
    le32(quint32(data.size()));
    wav += data;
    const QString plain = path("peaks.wav");
    ASSERT_TRUE(writeBytes(plain, wav));

    OrvAudioTrackSlice* slice = OrvAudioTrackSlice::create(1, 0, 1, "peaks.wav", 0, QString());
    struct Seen {
        QList<float> peaks;
        float maxPeak;
        qsizetype values; // the block's 16-bit values, from its times
    };
    std::vector<Seen> seen;
    DecodeListener listener;
    listener.onWave = [&](OrvAudioTrackSlice*, RecordAudio::Wave* w, float maxPeak, float) {
        seen.push_back({w->data, maxPeak, qsizetype(std::llround((w->endSec - w->startSec) * 88200.0))});
    };
    ASSERT_GT(m_mixer->decodeAudio(slice, plain, path("pcm/peaks"), &listener, false), 0);
    ASSERT_FALSE(seen.empty());
    // However the demuxer cuts the blocks, each wave holds one entry per
    // 512 values of its block, the peak of those values.
    qsizetype consumed = 0;
    float runningMax = -1;
    for (const auto& [peaks, maxPeak, n] : seen) {
        EXPECT_EQ(peaks.size(), (n + 511) / 512);
        for (qsizetype i = 0; 512 * i < n && i < peaks.size(); ++i) {
            int largest = 0;
            for (qsizetype j = 512 * i; j < std::min<qsizetype>(512 * i + 512, n); ++j)
                largest = std::max(largest, std::abs(int(values[size_t(consumed + j)])));
            EXPECT_FLOAT_EQ(peaks[i], largest / 32768.0f) << "entry " << i;
            runningMax = std::max(runningMax, largest / 32768.0f);
        }
        EXPECT_FLOAT_EQ(maxPeak, runningMax);
        consumed += n;
    }
    EXPECT_EQ(consumed, qsizetype(values.size()));
    if (seen.front().values == 2048) {
        ASSERT_EQ(seen.front().peaks.size(), 4);
        EXPECT_FLOAT_EQ(seen.front().peaks[3], 16384 / 32768.0f);
    }
}

// A long sound's waves hold one peak per 512 of its values, not a list as
// long as each decoded block: a minute of MP3 keeps a few thousand floats.
TEST_F(AudioMixerDecodeTest, ALongSoundsWavesKeepOnePeakPer512Values)
{
    const QString mp3 = path("minute.mp3");
    ASSERT_TRUE(makeTone(mp3, 60, 44100, 2, 440, {"-c:a", "libmp3lame"}).ok);
    OrvAudioTrackSlice* slice = OrvAudioTrackSlice::create(1, 0, 60, "minute.mp3", 0, QString());
    qsizetype kept = 0;
    qsizetype waves = 0;
    float loudestShown = -1;
    DecodeListener listener;
    listener.onWave = [&](OrvAudioTrackSlice*, RecordAudio::Wave* w, float, float) {
        kept += w->getDataLen();
        ++waves;
        if (w->getDataLen() > 0)
            loudestShown = std::max(loudestShown, w->getWaveData()[0]);
    };
    const double seconds = m_mixer->decodeAudio(slice, mp3, path("pcm/minute.mp3"), &listener, false);
    ASSERT_NEAR(seconds, 60.0, 0.1);
    EXPECT_LE(kept, qsizetype(seconds * 88200.0 / 512.0) + waves);
    // The peaks the timeline draws (each wave's first) still reach the
    // loudest sample of the sound.
    QFile pcm(path("pcm/minute.mp3"));
    ASSERT_TRUE(pcm.open(QIODevice::ReadOnly));
    const QByteArray samples = pcm.readAll();
    int loudest = 0;
    for (qsizetype i = 0; i + 1 < samples.size(); i += 2)
        loudest = std::max(loudest, std::abs(int(qFromLittleEndian<qint16>(samples.constData() + i))));
    EXPECT_NEAR(loudestShown, loudest / 32768.0f, 0.01f);
}

// Names and files that cannot be decoded leave no cache file behind and
// never write outside the PCM folder.
TEST_F(AudioMixerDecodeTest, UndecodableSlicesLeaveNoCacheAndCraftedNamesNoPath)
{
    const QString video = path("video.mp4");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x64:rate=10:duration=1", "-c:v", "mpeg4", video}).ok);
    storeInverted(video, "clip.m4a");
    OrvAudioTrackSlice* videoSlice = OrvAudioTrackSlice::create(1, 0, 1, "clip.m4a", 0, QString());
    OrvAudioTrackSlice* missing = OrvAudioTrackSlice::create(2, 0, 1, "gone.m4a", 0, QString());
    EXPECT_EQ(m_mixer->decodeAudio(videoSlice, storedAudioPath(m_context.get(), "clip.m4a"), path("pcm/clip.m4a"),
                                   nullptr, true),
              -1);

    const QString plain = path("tone.wav");
    ASSERT_TRUE(makeTone(plain, 1, 44100, 2, 440, {"-c:a", "pcm_s16le"}).ok);
    ASSERT_TRUE(FileHelper::invertFileBytes(plain, path("draft/escape.wav")));
    OrvAudioTrackSlice* crafted = OrvAudioTrackSlice::create(3, 0, 1, "../escape.wav", 0, QString());
    crafted->setPcmAudioFilePath("/etc/passwd"); // a stored path is never used as given

    QList<OrvAudioTrackSlice*> slices{videoSlice, missing, crafted};
    m_mixer->decodeSlices(slices, nullptr, false);
    EXPECT_FALSE(QFileInfo::exists(path("pcm/clip.m4a")));
    EXPECT_FALSE(QFileInfo::exists(path("pcm/gone.m4a")));
    EXPECT_TRUE(crafted->pcmAudioFilePath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("escape.wav")));
    EXPECT_TRUE(QDir(path("pcm")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(path("tmp")).entryList(QDir::Files).isEmpty());
}

// Playback waits by the clock for the end of all sound handed out: a
// thousand mixed blocks take their 40.6 s exactly, never 40 ms a block, and
// a turn that ran long is made up by the next wait rather than added.
TEST(PlaybackPacerTest, BlocksTakeTheLengthOfTheirSoundByTheClock)
{
    orv::test::FakePlaybackClock clock;
    PlaybackPacer pacer;
    for (int i = 0; i < 1000; ++i)
        pacer.paceBlock(kMixBlock);
    const double sound = 1000.0 * kMixBlock / AudioMixer::kBytesPerSecond;
    EXPECT_NEAR(clock.elapsedSeconds(), sound, 1e-6);
    EXPECT_EQ(clock.waitCount(), 1000u);

    // A second's stall: the next blocks go out at once until the sound is
    // back ahead of the clock.
    clock.advance(1.0);
    const size_t waited = clock.waitCount();
    for (int i = 0; i < 30; ++i)
        pacer.paceBlock(kMixBlock);
    EXPECT_LT(clock.waitCount() - waited, 30u);
    EXPECT_NEAR(clock.elapsedSeconds(), std::max(sound + 1.0, (1030.0 * kMixBlock) / AudioMixer::kBytesPerSecond),
                1e-6);
    pacer.paceBlock(0);
    EXPECT_NEAR(clock.elapsedSeconds(), (1030.0 * kMixBlock) / AudioMixer::kBytesPerSecond, 1e-6);
}

// Where sound plays, the blocks keep to the output's own position, whatever
// the clock says: a slow output makes the playback longer, a fast one
// shorter, a pause holds it, and the frames handed out with each block are
// never more than the lead ahead of what is heard nor behind it, and never
// leave the output without sound. An output that cannot say where it is,
// or stands for good, leaves the pacing to the clock.
TEST(PlaybackPacerTest, BlocksFollowTheOutputsOwnPositionWhereSoundPlays)
{
    constexpr int kBlocks = 250;
    const double block = double(kMixBlock) / AudioMixer::kBytesPerSecond;
    const double sound = kBlocks * block;
    const double most = PlaybackPacer::kMostAheadUs / 1e6;
    const double stall = PlaybackPacer::kStallUs / 1e6;
    struct Case {
        const char* name;
        std::function<double(double)> heard;
        double seconds;   // the playback's length by the clock
        bool followed;    // the frames kept to the sound throughout
        double tolerance; // seconds
    };
    const Case cases[] = {
        {"in step", [](double t) { return t; }, sound, true, 2 * block},
        {"slower", [](double t) { return 0.8 * t; }, sound / 0.8, true, 2 * block},
        {"faster", [](double t) { return 1.25 * t; }, sound / 1.25, true, 2 * block},
        {"stands half a second", [](double t) { return t < 4.0 ? t : (t < 4.5 ? 4.0 : t - 0.5); }, sound + 0.5, true,
         2 * block},
        {"cannot say", [](double) { return -1.0; }, sound, false, 1e-6},
        // It plays to 4 s and no further: the playback waits for it as
        // long as the stall limit, then the clock paces the rest.
        {"stands for good", [](double t) { return std::min(t, 4.0); }, sound + stall - most, false, 3 * block},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orv::test::FakePlaybackClock clock;
        clock.setSound(c.heard);
        // A playback with sound: the fake clock's output stands in for it.
        PlaybackPacer pacer([] { return int64_t(0); });
        for (int i = 0; i < kBlocks; ++i)
            pacer.paceBlock(kMixBlock);
        pacer.finish();
        EXPECT_NEAR(clock.elapsedSeconds(), c.seconds, c.tolerance);
        if (!c.followed)
            continue;
        const std::vector<orv::test::FakePlaybackClock::Reading> readings = clock.soundReadings();
        ASSERT_FALSE(readings.empty());
        for (const auto& r : readings) {
            ASSERT_LE(r.handedOut - r.played, most + block + 0.011) << "at " << r.at;
            if (r.handedOut < sound - 1e-5)
                ASSERT_LT(r.played, r.handedOut) << "the output ran dry at " << r.at;
        }
        EXPECT_NEAR(readings.back().played, sound, 1e-5);
    }
}

// A frame reported with a block shows once the output has played that
// block, neither before nor much later, whether the output keeps to the
// clock or not; the report after the last block waits for the end of the
// sound. A silent playback reports each frame at once, before its wait.
TEST(PlaybackPacerTest, FramesAreReportedAsTheirSoundIsHeard)
{
    constexpr int kBlocks = 100;
    const double block = double(kMixBlock) / AudioMixer::kBytesPerSecond;
    struct Case {
        const char* name;
        std::function<double(double)> heard; // empty: a silent playback
    };
    const Case cases[] = {
        {"in step", [](double t) { return t; }},
        {"slower", [](double t) { return 0.8 * t; }},
        {"faster", [](double t) { return 1.25 * t; }},
        {"silent", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orv::test::FakePlaybackClock clock;
        if (c.heard)
            clock.setSound(c.heard);
        PlaybackPacer pacer(c.heard ? PlaybackPacer::SoundPosition([] { return int64_t(0); })
                                    : PlaybackPacer::SoundPosition());
        std::vector<double> shownAt; // the clock's seconds when each report ran
        for (int i = 0; i <= kBlocks; ++i) {
            pacer.report([&] { shownAt.push_back(clock.elapsedSeconds()); });
            if (i < kBlocks)
                pacer.paceBlock(kMixBlock);
        }
        pacer.finish();
        ASSERT_EQ(shownAt.size(), size_t(kBlocks + 1));
        for (int i = 0; i <= kBlocks; ++i) {
            const double due = std::min(i + 1, kBlocks) * block;
            if (!c.heard) {
                EXPECT_NEAR(shownAt[i], i * block, 1e-6) << "report " << i;
                continue;
            }
            const double heardThen = c.heard(shownAt[i]);
            EXPECT_GE(heardThen, due - 1e-5) << "report " << i << " ran before its sound was heard";
            EXPECT_LE(heardThen, due + 2 * block) << "report " << i << " ran long after its sound";
        }
    }
}

// A stop ends a wait for an output that stands, well before the stall
// limit would.
TEST(PlaybackPacerTest, AStopEndsAWaitForTheOutput)
{
    orv::test::FakePlaybackClock clock;
    clock.setSound([](double) { return 0.0; });
    PlaybackPacer pacer([] { return int64_t(0); }, [&] { return clock.elapsedSeconds() < 0.5; });
    for (int i = 0; i < 10; ++i)
        pacer.paceBlock(kMixBlock);
    pacer.finish();
    EXPECT_GE(clock.elapsedSeconds(), 0.5);
    EXPECT_LT(clock.elapsedSeconds(), 0.52);
}

} // namespace
