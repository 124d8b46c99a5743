#include "AudioPlayer.h"
#include "audio_fixture_files.h"
#include "mutation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include <vector>

namespace {

using namespace orv::test::audio;

constexpr qint64 kPcmBytesPerSecond = 176400;

struct DecodedBlock {
    int length = 0;
    qint64 timeUs = 0;
};

struct DecodeRun {
    int result = -2;
    std::vector<DecodedBlock> blocks;
    qint64 endUs = -1;
    bool damaged = false;
};

DecodeRun decodeWithBlocks(const QString& source, const QString& intermediate, const QString& output)
{
    AudioPlayer player;
    DecodeRun run;
    player.onBlock = [&run](unsigned char* data, int length, qint64 timeUs) {
        EXPECT_NE(data, nullptr);
        run.blocks.push_back({length, timeUs});
    };
    run.result = player.decodeToPcm(source, intermediate, output);
    run.endUs = player.decodedEndUs();
    run.damaged = player.sourceDamaged();
    return run;
}

qint64 fileSize(const QString& path) { return QFileInfo(path).exists() ? QFileInfo(path).size() : -1; }

QByteArray readAllOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class AudioDecodeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

struct ToneCase {
    const char* name;
    int rate;
    int channels;
    QStringList codecArgs;
    // Source-rate frames beyond the tone the format itself keeps: AAC stores
    // whole 1024-sample frames and ADTS keeps the encoder's priming; ffmpeg
    // decodes them as well, which the comparison with it checks exactly.
    int formatSlackFrames = 0;
};

class AudioDecodeToneTest : public AudioDecodeTest, public ::testing::WithParamInterface<ToneCase> {};

// Every format an animator imports, at both common rates, mono and stereo:
// the PCM is 44100 Hz stereo with the whole length, and sounds like
// ffmpeg's own decode of the same file.
TEST_P(AudioDecodeToneTest, DecodesToStereo44100MatchingFfmpeg)
{
    const ToneCase& tone = GetParam();
    const double seconds = 3.0;
    const QString source = path(QString::fromLatin1(tone.name));
    const FfmpegRun made = makeTone(source, seconds, tone.rate, tone.channels, 440, tone.codecArgs);
    ASSERT_TRUE(made.ok) << made.errors.constData();

    const QString intermediate = path("intermediate.pcm");
    const QString output = path("out.pcm");
    const DecodeRun run = decodeWithBlocks(source, intermediate, output);
    ASSERT_EQ(run.result, 0);

    const QByteArray ours = readAllOf(output);
    const QByteArray reference = ffmpegPcm(source, path("reference.pcm"));
    ASSERT_FALSE(reference.isEmpty());
    EXPECT_EQ(ours.size() % 4, 0);
    const double slackBytes = 4.0 + 4.0 * std::ceil(tone.formatSlackFrames * 44100.0 / tone.rate);
    EXPECT_GE(double(ours.size()), seconds * kPcmBytesPerSecond - 4.0);
    EXPECT_LE(double(ours.size()), seconds * kPcmBytesPerSecond + slackBytes);
    EXPECT_NEAR(double(ours.size()), double(reference.size()), 4.0);
    EXPECT_LT(differenceDb(ours, reference), -60.0);
    EXPECT_GT(peakOf(ours), 1000.0); // not silence that matches silence

    // The handler saw the blocks at the source's rate: together they are
    // the file before resampling, in time order, ending at the audio's end.
    ASSERT_FALSE(run.blocks.empty());
    qint64 handed = 0;
    for (size_t i = 0; i < run.blocks.size(); ++i) {
        handed += run.blocks[i].length;
        if (i > 0) {
            EXPECT_GT(run.blocks[i].timeUs, run.blocks[i - 1].timeUs);
        }
    }
    EXPECT_EQ(handed, tone.rate == 44100 ? ours.size() : fileSize(intermediate));
    EXPECT_GE(double(handed), seconds * tone.rate * 4 - 4.0);
    EXPECT_LE(double(handed), (seconds * tone.rate + tone.formatSlackFrames) * 4 + 4.0);
    // Times count from the stream's first sample, which an MP3's encoder
    // delay may put after 0; the last block ends where the audio ends.
    const double lengthUs = double(run.endUs - run.blocks.front().timeUs);
    EXPECT_NEAR(lengthUs, double(handed / 4) * 1e6 / tone.rate, 1e6 / tone.rate + 1);
    // A 44100 Hz source needs no intermediate file.
    EXPECT_EQ(QFileInfo::exists(intermediate), tone.rate != 44100);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AudioDecodeToneTest,
    ::testing::Values(ToneCase{"s44.wav", 44100, 2, {"-c:a", "pcm_s16le"}},
                      ToneCase{"m48.wav", 48000, 1, {"-c:a", "pcm_s16le"}},
                      ToneCase{"m22.wav", 22050, 1, {"-c:a", "pcm_s16le"}},
                      ToneCase{"s48.flac", 48000, 2, {"-c:a", "flac"}},
                      ToneCase{"m44.flac", 44100, 1, {"-c:a", "flac"}},
                      ToneCase{"m44.m4a", 44100, 1, {"-c:a", "aac", "-b:a", "192k"}, 1024},
                      ToneCase{"s48.aac", 48000, 2, {"-c:a", "aac", "-b:a", "192k", "-f", "adts"}, 2048},
                      ToneCase{"s44.mp3", 44100, 2, {"-c:a", "libmp3lame", "-b:a", "256k"}},
                      ToneCase{"s48.ogg", 48000, 2, {"-c:a", "libvorbis", "-q:a", "8"}}),
    [](const ::testing::TestParamInfo<ToneCase>& info) {
        return QString::fromLatin1(info.param.name).replace('.', '_').toStdString();
    });

// Files with no audio to decode fail without calling the handler and
// without leaving PCM behind.
TEST_F(AudioDecodeTest, FilesWithoutDecodableAudioFail)
{
    const QString tone = path("tone.wav");
    ASSERT_TRUE(makeTone(tone, 2, 44100, 2, 440, {"-c:a", "pcm_s16le"}).ok);

    const QString videoOnly = path("video.mp4");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x64:rate=10:duration=1", "-c:v", "mpeg4", videoOnly}).ok);

    // An MP4 keeps its index at the end: the first half alone cannot be opened.
    const QString whole = path("whole.m4a");
    ASSERT_TRUE(makeTone(whole, 3, 44100, 2, 440, {"-c:a", "aac"}).ok);
    const QByteArray wholeBytes = readAllOf(whole);
    const QString truncated = path("truncated.m4a");
    {
        QFile file(truncated);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(wholeBytes.left(wholeBytes.size() / 2));
    }

    const QString garbage = path("garbage.mp3");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x5a'));
    }
    const QString empty = path("empty.wav");
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    for (const QString& source : {videoOnly, truncated, garbage, empty, path("missing.wav")}) {
        SCOPED_TRACE(source.toStdString());
        const QString output = path("out.pcm");
        const QString intermediate = path("intermediate.pcm");
        QFile::remove(output);
        QFile::remove(intermediate);
        const DecodeRun run = decodeWithBlocks(source, intermediate, output);
        EXPECT_EQ(run.result, -1);
        EXPECT_TRUE(run.blocks.empty());
        EXPECT_EQ(run.endUs, -1);
        EXPECT_LE(fileSize(output), 0);
    }
}

// A WAV cut in the middle of its samples keeps what is there.
TEST_F(AudioDecodeTest, WavCutInTheMiddleKeepsTheSamplesBeforeTheCut)
{
    const QString whole = path("whole.wav");
    ASSERT_TRUE(makeTone(whole, 2, 44100, 2, 440, {"-c:a", "pcm_s16le", "-bitexact"}).ok);
    const QByteArray bytes = readAllOf(whole);
    ASSERT_GT(bytes.size(), 44 + 176400);
    const QString cut = path("cut.wav");
    {
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(44 + 176400 / 2 + 2)); // half a second and half a frame
    }
    const DecodeRun run = decodeWithBlocks(cut, path("i.pcm"), path("out.pcm"));
    ASSERT_EQ(run.result, 0);
    const QByteArray ours = readAllOf(path("out.pcm"));
    EXPECT_EQ(ours.size(), 176400 / 2);
    EXPECT_EQ(ours, bytes.mid(44, 176400 / 2));
    // The cut is told apart from a whole file.
    EXPECT_TRUE(run.damaged);
    EXPECT_FALSE(decodeWithBlocks(whole, path("i.pcm"), path("out.pcm")).damaged);
}

// Audio containers that name other files or URLs are not followed: a
// playlist or concat list could make a draft's audio read any local file.
TEST_F(AudioDecodeTest, PlaylistsAndListsNamingOtherFilesAreRefused)
{
    const QString tone = path("tone.wav");
    ASSERT_TRUE(makeTone(tone, 2, 44100, 2, 440, {"-c:a", "pcm_s16le"}).ok);
    // ffmpeg itself follows these lists, so they are valid.
    const QString playlist = path("list.m3u8");
    {
        QFile file(playlist);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + tone.toUtf8() + "\n#EXT-X-ENDLIST\n");
    }
    const QString concat = path("list.mp3");
    {
        QFile file(concat);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ffconcat version 1.0\nfile '" + tone.toUtf8() + "'\n");
    }
    for (const QString& source : {playlist, concat}) {
        SCOPED_TRACE(source.toStdString());
        const DecodeRun run = decodeWithBlocks(source, path("i.pcm"), path("out.pcm"));
        EXPECT_EQ(run.result, -1);
        EXPECT_TRUE(run.blocks.empty());
    }
}

// A mono 16-bit WAV that declares rate Hz, of dataBytes bytes of a tone.
QByteArray wavDeclaring(quint32 rate, int dataBytes)
{
    QByteArray out;
    const auto put32 = [&out](quint32 v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    };
    const auto put16 = [&out](quint16 v) {
        out.append(char(v & 0xFF));
        out.append(char(v >> 8));
    };
    out.append("RIFF");
    put32(quint32(36 + dataBytes));
    out.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate <= 0x7FFFFFFFu ? rate * 2 : 0xFFFFFFFEu);
    put16(2);
    put16(16);
    out.append("data");
    put32(quint32(dataBytes));
    for (int i = 0; i < dataBytes; ++i)
        out.append(char((i * 37) & 0xFF));
    return out;
}

// What a file makes the decoder spend is bounded: absurd rates are refused
// as unreadable before any resampling, a file whose container says
// it lasts three hours is refused before a block is decoded, and a file
// that holds more than its container declares is decoded only a little
// past the declared length, or refused at the limit.
TEST_F(AudioDecodeTest, HostileFilesAreRefusedOrBoundedBeforeTheyCostMuch)
{
    const QString fast = path("fast.wav");
    const QString slow = path("slow.wav");
    for (const auto& [file, bytes] : {std::pair{fast, wavDeclaring(2147483646u, 105)},
                                      std::pair{slow, wavDeclaring(1u, 290)}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ASSERT_EQ(QFileInfo(fast).size(), 149);
    ASSERT_EQ(QFileInfo(slow).size(), 334);
    const QString hours = path("hours.flac");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "10800", "-c:a", "flac", hours}).ok);
    // Ten seconds, then one more in a second chained stream: the container
    // declares only the last stream's second.
    const QString ten = path("ten.ogg");
    const QString one = path("one.ogg");
    ASSERT_TRUE(makeTone(ten, 10, 44100, 2, 440, {"-c:a", "libvorbis"}).ok);
    ASSERT_TRUE(makeTone(one, 1, 44100, 2, 440, {"-c:a", "libvorbis"}).ok);
    const QString chained = path("chained.ogg");
    {
        QFile out(chained);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(readAllOf(ten) + readAllOf(one));
    }

    struct Case {
        const char* name;
        QString source;
        double maxSeconds;
        int result;
        double decodedSeconds; // -1: no block at all
        double refusedSeconds; // the length told with kTooLong
    };
    const Case cases[] = {
        {"two billion hertz", fast, 1215, -1, -1, 0},
        {"one hertz", slow, 1215, -1, -1, 0},
        {"three hours said by the container", hours, 1215, AudioPlayer::kTooLong, -1, 10800},
        {"more than declared, no limit", chained, 0, 0, 3, 0},
        {"more than declared, past the limit", chained, 2, AudioPlayer::kTooLong, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString output = path("out.pcm");
        QFile::remove(output);
        AudioPlayer player;
        player.maxSeconds = c.maxSeconds;
        qint64 blocks = 0;
        player.onBlock = [&blocks](unsigned char*, int, qint64) { ++blocks; };
        EXPECT_EQ(player.decodeToPcm(c.source, path("i.pcm"), output), c.result);
        if (c.decodedSeconds < 0) {
            EXPECT_EQ(blocks, 0);
            EXPECT_LE(fileSize(output), 0);
        } else {
            const double decoded = double(player.decodedEndUs()) / 1e6;
            EXPECT_GE(decoded, c.decodedSeconds - 0.1);
            EXPECT_LE(decoded, c.decodedSeconds + 0.3);
        }
        if (c.result == AudioPlayer::kTooLong)
            EXPECT_NEAR(double(player.sourceLengthUs()) / 1e6, c.refusedSeconds, 0.3);
        if (c.result == 0)
            EXPECT_LE(fileSize(output), qint64((c.decodedSeconds + 0.3) * kPcmBytesPerSecond));
    }
}

// A colon in a file name is part of the name, not a protocol.
TEST_F(AudioDecodeTest, NameWithColonIsALocalFile)
{
    const QString source = path("take:1.wav");
    ASSERT_TRUE(makeTone(source, 1, 44100, 2, 440, {"-c:a", "pcm_s16le"}).ok);
    const DecodeRun run = decodeWithBlocks(source, path("i.pcm"), path("out.pcm"));
    EXPECT_EQ(run.result, 0);
    EXPECT_NEAR(double(fileSize(path("out.pcm"))), double(kPcmBytesPerSecond), 4.0);
}

// Block times stay exact past the 32-bit microsecond range (about 35.8
// minutes): a stream starting at 2200 s reports times from there on.
TEST_F(AudioDecodeTest, BlockTimesBeyond32BitMicroseconds)
{
    const QString source = path("late.mka");
    ASSERT_TRUE(makeTone(source, 2, 44100, 2, 440, {"-c:a", "pcm_s16le", "-output_ts_offset", "2200"}).ok);
    const DecodeRun run = decodeWithBlocks(source, path("i.pcm"), path("out.pcm"));
    ASSERT_EQ(run.result, 0);
    ASSERT_FALSE(run.blocks.empty());
    EXPECT_NEAR(double(run.blocks.front().timeUs), 2200e6, 1000.0);
    EXPECT_GT(run.blocks.back().timeUs, qint64(INT32_MAX));
    EXPECT_NEAR(double(run.endUs), 2202e6, 1000.0);
    EXPECT_NEAR(double(fileSize(path("out.pcm"))), 2.0 * kPcmBytesPerSecond, 4.0);
}

TEST_F(AudioDecodeTest, ResamplePcmFileConvertsRateAndChannels)
{
    // One second of mono 48 kHz ramp, the same in both formats.
    QByteArray mono;
    for (int i = 0; i < 48000; ++i) {
        const int16_t value = int16_t(10000 * std::sin(2 * M_PI * 440 * i / 48000.0));
        mono.append(reinterpret_cast<const char*>(&value), 2);
    }
    const QString in = path("in.pcm");
    {
        QFile file(in);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(mono);
    }
    AVChannelLayout monoLayout{};
    AVChannelLayout stereoLayout{};
    av_channel_layout_default(&monoLayout, 1);
    av_channel_layout_default(&stereoLayout, 2);
    const QString out = path("out.pcm");
    ASSERT_EQ(AudioPlayer::resamplePcmFile(in, 48000, AV_SAMPLE_FMT_S16, monoLayout, out, 44100, AV_SAMPLE_FMT_S16,
                                           stereoLayout),
              0);
    const QByteArray stereo = readAllOf(out);
    EXPECT_NEAR(double(stereo.size()), double(kPcmBytesPerSecond), 8.0);
    // Both channels carry the tone.
    int leftPeak = 0;
    int rightPeak = 0;
    for (qsizetype i = 0; i + 1 < stereo.size() / 2; i += 2) {
        leftPeak = std::max(leftPeak, std::abs(int(sampleAt(stereo, i))));
        rightPeak = std::max(rightPeak, std::abs(int(sampleAt(stereo, i + 1))));
    }
    EXPECT_GT(leftPeak, 5000);
    EXPECT_EQ(leftPeak, rightPeak);

    // A planar output format still gives interleaved samples in the file.
    const QString planar = path("planar.pcm");
    ASSERT_EQ(AudioPlayer::resamplePcmFile(in, 48000, AV_SAMPLE_FMT_S16, monoLayout, planar, 44100,
                                           AV_SAMPLE_FMT_S16P, stereoLayout),
              0);
    EXPECT_EQ(readAllOf(planar), stereo);

    EXPECT_EQ(AudioPlayer::resamplePcmFile(path("missing.pcm"), 48000, AV_SAMPLE_FMT_S16, monoLayout, out, 44100,
                                           AV_SAMPLE_FMT_S16, stereoLayout),
              -1);
    EXPECT_EQ(AudioPlayer::resamplePcmFile(in, 48000, AV_SAMPLE_FMT_S16, monoLayout, path("no/such/dir/out.pcm"),
                                           44100, AV_SAMPLE_FMT_S16, stereoLayout),
              -1);
}

} // namespace

namespace {

// Mutants of short sounds of each container an animator imports, made by
// ffmpeg: each decodes to PCM no longer than the sound could be, or fails.
TEST_F(AudioDecodeTest, MutantsOfShortSoundsDecodeOrFail)
{
    namespace mutation = orv::test::mutation;
    std::vector<QByteArray> seeds;
    const struct {
        const char* name;
        int rate;
        QStringList codec;
    } kinds[] = {{"seed.wav", 8000, {"-c:a", "pcm_s16le"}}, {"seed.mp3", 22050, {"-c:a", "libmp3lame", "-b:a", "32k"}},
                 {"seed.m4a", 22050, {"-c:a", "aac", "-b:a", "32k"}}};
    for (const auto& kind : kinds) {
        const QString file = path(QLatin1String(kind.name));
        ASSERT_TRUE(makeTone(file, 0.3, kind.rate, 1, 440, kind.codec).ok) << kind.name;
        seeds.push_back(readAllOf(file));
    }
    // Ten seconds of PCM is far more than any of these could hold.
    constexpr qint64 kMostPcmBytes = 10 * kPcmBytesPerSecond;
    mutation::Limits limits;
    limits.mutantsPerSeed = 150;
    int index = 0;
    mutation::run("audio", seeds, [&](const QByteArray& bytes) {
        const QString source = path(QStringLiteral("mutant-%1").arg(index++ % 2));
        const QString output = path("mutant.pcm");
        const QString intermediate = path("mutant-intermediate.pcm");
        QFile::remove(output);
        QFile::remove(intermediate);
        if (!mutation::writeInput(source, bytes))
            return mutation::Answer::unclear(QStringLiteral("cannot write the input"));
        const DecodeRun run = decodeWithBlocks(source, intermediate, output);
        const qint64 produced = fileSize(output);
        if (run.result != 0)
            return produced > 0 ? mutation::Answer::unclear(QStringLiteral("failed but left %1 bytes").arg(produced))
                                : mutation::Answer::refuse(QStringLiteral("decode failed"));
        if (produced > kMostPcmBytes)
            return mutation::Answer::unclear(QStringLiteral("%1 bytes of PCM from %2 bytes").arg(produced).arg(bytes.size()));
        return mutation::Answer::accept();
    }, limits);
}

} // namespace
