// AAC encoding of raw 44100 Hz stereo PCM, read back by ffprobe and ffmpeg.
#include "AACAudioEncoder.h"
#include "AudioEncoders.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
QString encTestDir()
{
    const QString dir = orv::test::workDir() + QStringLiteral("/encoder");
    QDir().mkpath(dir);
    return dir;
}

// Stereo 16-bit frames: a 1 kHz sine at amplitude, then silence.
QByteArray encPcm(int toneFrames, double amplitude, int silentFrames = 0)
{
    QByteArray data((toneFrames + silentFrames) * 4, '\0');
    auto* out = reinterpret_cast<qint16*>(data.data());
    for (int i = 0; i < toneFrames; ++i) {
        const auto value = qint16(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * 1000.0 * i / 44100.0)));
        out[2 * i] = value;
        out[2 * i + 1] = value;
    }
    return data;
}

QString encWrite(const QString& name, const QByteArray& bytes)
{
    const QString path = encTestDir() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

QByteArray encRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool encTool(const QString& program, const QStringList& args, QByteArray* out)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return false;
    *out = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QByteArray encProbe(const QString& path)
{
    QByteArray out;
    encTool(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_name,sample_rate,channels:format=format_name"), QStringLiteral("-of"),
             QStringLiteral("default=noprint_wrappers=1"), path},
            &out);
    return out;
}

// ffmpeg's own decode of the file, as 44100 Hz stereo s16.
QByteArray encDecode(const QString& path)
{
    QByteArray out;
    encTool(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-f"),
             QStringLiteral("s16le"), QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-ar"),
             QStringLiteral("44100"), QStringLiteral("-")},
            &out);
    return out;
}

float encPeak(const QByteArray& pcm, qsizetype fromFrame, qsizetype toFrame)
{
    const auto* values = reinterpret_cast<const qint16*>(pcm.constData());
    const qsizetype frames = pcm.size() / 4;
    int largest = 0;
    for (qsizetype f = std::max<qsizetype>(0, fromFrame); f < std::min(frames, toFrame); ++f)
        largest = std::max({largest, std::abs(int(values[2 * f])), std::abs(int(values[2 * f + 1]))});
    return float(largest) / 32768.0f;
}

TEST(AacEncoder, TheNativeEncoderIsNamedInOnePlace)
{
    EXPECT_STREQ(orv::media::aacEncoderName(), "aac");
}

TEST(AacEncoder, FfprobeReadsAac44100StereoOfTheInputsLength)
{
    struct Case {
        const char* name;
        int frames;
    };
    // Whole frames, a partial last frame, an odd byte count, under one frame.
    const Case cases[] = {{"one-second", 44100}, {"two-and-a-half", 110250}, {"whole-frames", 4096},
                          {"short", 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray pcm = encPcm(c.frames, 0.5);
        const QString in = encWrite(QString::fromLatin1(c.name) + QStringLiteral(".pcm"), pcm);
        const QString out = encTestDir() + QLatin1Char('/') + QString::fromLatin1(c.name) + QStringLiteral(".aac");
        AACAudioEncoder encoder;
        ASSERT_TRUE(encoder.encodeToFile(QFile::encodeName(in).constData(), QFile::encodeName(out).constData(), false));
        const QByteArray probe = encProbe(out);
        EXPECT_TRUE(probe.contains("codec_name=aac")) << probe.toStdString();
        EXPECT_TRUE(probe.contains("sample_rate=44100")) << probe.toStdString();
        EXPECT_TRUE(probe.contains("channels=2")) << probe.toStdString();
        EXPECT_TRUE(probe.contains("format_name=aac")) << probe.toStdString(); // ADTS

        // ADTS keeps the encoder's priming frame; the last frame is padded.
        const QByteArray decoded = encDecode(out);
        const qsizetype frames = decoded.size() / 4;
        const qsizetype whole = (c.frames + 1023) / 1024 * 1024;
        EXPECT_GE(frames, whole);
        EXPECT_LE(frames, whole + 2048);
        // The tone survives, at about its level.
        EXPECT_GT(encPeak(decoded, 0, frames), 0.35f);
        EXPECT_LT(encPeak(decoded, 0, frames), 0.7f);
        // The last frame sent starts at the last whole frame of the input.
        EXPECT_EQ(encoder.encodedSeconds(), double((whole - 1024) * 1000000 / 44100) / 1e6);
    }
}

TEST(AacEncoder, TwoFramesEndAtTheSecondFramesTime)
{
    const QString in = encWrite(QStringLiteral("two-frames.pcm"), encPcm(2048, 0.25));
    const QString out = encTestDir() + QStringLiteral("/two-frames.aac");
    AACAudioEncoder encoder;
    ASSERT_TRUE(encoder.encodeToFile(QFile::encodeName(in).constData(), QFile::encodeName(out).constData(), false));
    EXPECT_DOUBLE_EQ(encoder.encodedSeconds(), 0.023219);
}

TEST(AacEncoder, EveryEncodingStartsAgainAtZero)
{
    const QString longIn = encWrite(QStringLiteral("long.pcm"), encPcm(44100 * 3, 0.25));
    const QString shortIn = encWrite(QStringLiteral("short2.pcm"), encPcm(2048, 0.25));
    const QString out = encTestDir() + QStringLiteral("/again.aac");
    AACAudioEncoder reused;
    ASSERT_TRUE(reused.encodeToFile(QFile::encodeName(longIn).constData(), QFile::encodeName(out).constData(), false));
    EXPECT_GT(reused.encodedSeconds(), 2.9);
    ASSERT_TRUE(reused.encodeToFile(QFile::encodeName(shortIn).constData(), QFile::encodeName(out).constData(), false));
    EXPECT_DOUBLE_EQ(reused.encodedSeconds(), 0.023219);
    const QByteArray second = encRead(out);

    AACAudioEncoder fresh;
    const QString freshOut = encTestDir() + QStringLiteral("/again-fresh.aac");
    ASSERT_TRUE(fresh.encodeToFile(QFile::encodeName(shortIn).constData(), QFile::encodeName(freshOut).constData(), false));
    EXPECT_EQ(encRead(freshOut), second) << "the reused encoder wrote the same stream as a fresh one";
}

TEST(AacEncoder, LastPartialFrameIsPaddedWithSilence)
{
    // Two loud frames, then a short read of silence: the padding of that
    // last frame must not repeat the loud frame before it.
    const QString in = encWrite(QStringLiteral("tail.pcm"), encPcm(2048, 0.8, 100));
    const QString out = encTestDir() + QStringLiteral("/tail.aac");
    AACAudioEncoder encoder;
    ASSERT_TRUE(encoder.encodeToFile(QFile::encodeName(in).constData(), QFile::encodeName(out).constData(), false));
    const QByteArray decoded = encDecode(out);
    ASSERT_GE(decoded.size() / 4, 1024 + 3072);
    EXPECT_GT(encPeak(decoded, 1024, 1024 + 2048), 0.5f);
    // Past the priming frame, the tone and the codec's ring-out.
    EXPECT_LT(encPeak(decoded, 1024 + 2048 + 600, decoded.size() / 4), 0.05f);
}

TEST(AacEncoder, InvertedOutputIsTheStreamWithEveryByteInverted)
{
    const QString in = encWrite(QStringLiteral("invert.pcm"), encPcm(44100, 0.5));
    const QString plain = encTestDir() + QStringLiteral("/invert-plain.aac");
    const QString inverted = encTestDir() + QStringLiteral("/invert.aac");
    AACAudioEncoder encoder;
    ASSERT_TRUE(encoder.encodeToFile(QFile::encodeName(in).constData(), QFile::encodeName(plain).constData(), false));
    ASSERT_TRUE(encoder.encodeToFile(QFile::encodeName(in).constData(), QFile::encodeName(inverted).constData(), true));
    EXPECT_FALSE(QFileInfo::exists(inverted + QStringLiteral("_tmp")));

    const QByteArray a = encRead(plain);
    QByteArray b = encRead(inverted);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_EQ(a.size(), b.size());
    for (char& byte : b)
        byte = char(~byte);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(encProbe(inverted).isEmpty() || !encProbe(inverted).contains("codec_name=aac"));
    const QString undone = encWrite(QStringLiteral("invert-undone.aac"), b);
    EXPECT_TRUE(encProbe(undone).contains("codec_name=aac"));
}

TEST(AacEncoder, FailuresReturnFalseAndWriteNothing)
{
    const QString in = encWrite(QStringLiteral("fail.pcm"), encPcm(4096, 0.5));
    struct Case {
        const char* name;
        QString pcm;
        QString out;
        bool invert;
    };
    const QString dir = encTestDir();
    const Case cases[] = {
        {"missing pcm", dir + QStringLiteral("/no-such.pcm"), dir + QStringLiteral("/missing.aac"), false},
        {"missing pcm, inverted", dir + QStringLiteral("/no-such.pcm"), dir + QStringLiteral("/missing-inv.aac"), true},
        {"output folder missing", in, dir + QStringLiteral("/no-folder/out.aac"), false},
        {"output folder missing, inverted", in, dir + QStringLiteral("/no-folder/out-inv.aac"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AACAudioEncoder encoder;
        EXPECT_FALSE(encoder.encodeToFile(QFile::encodeName(c.pcm).constData(), QFile::encodeName(c.out).constData(),
                                          c.invert));
        EXPECT_FALSE(QFileInfo::exists(c.out));
        EXPECT_FALSE(QFileInfo::exists(c.out + QStringLiteral("_tmp")));
        EXPECT_EQ(encoder.encodedSeconds(), 0.0);
    }
    AACAudioEncoder encoder;
    EXPECT_FALSE(encoder.encodeToFile(nullptr, QFile::encodeName(dir + QStringLiteral("/null.aac")).constData(), false));
}

TEST(AacEncoder, PathsThatLookLikeProtocolsStayLocalFiles)
{
    // A relative name with a colon would be read as a protocol.
    const QString in = encWrite(QStringLiteral("proto.pcm"), encPcm(4096, 0.5));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(encTestDir()));
    AACAudioEncoder encoder;
    const bool ok = encoder.encodeToFile(QFile::encodeName(in).constData(), "tcp:out.aac", false);
    QDir::setCurrent(previous);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(encProbe(encTestDir() + QStringLiteral("/tcp:out.aac")).contains("codec_name=aac"));
}
} // namespace
