// Sound files as an audio import decodes them: the container's header
// (rate, channels, declared length) checked before anything is decoded,
// the bounded decode and the resampling to 44100 Hz stereo. The demuxers
// and decoders are FFmpeg's, built without the fuzzer's coverage: what
// steers the fuzzer is the program's own side of the decode. The seeds are
// short sounds sox and ffmpeg write (scripts/fuzz.sh).
#include "AudioMixer.h"
#include "AudioPlayer.h"
#include "fuzz_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    static const QString intermediate = folder.filePath(QStringLiteral("intermediate.pcm"));
    static const QString output = folder.filePath(QStringLiteral("output.pcm"));
    AudioPlayer player;
    // As the mixer decodes an imported sound.
    player.maxSeconds = AudioMixer::kLongestSoundSeconds + AudioMixer::kDecodeSlackSeconds;
    // Every byte of a block is read, as the waveform reads it: a block
    // longer than its buffer is a finding.
    unsigned char peak = 0;
    player.onBlock = [&peak](unsigned char* block, int length, qint64) {
        for (int i = 0; i < length; ++i)
            peak = std::max(peak, block[i]);
    };
    player.decodeToPcm(orv::fuzz::inputFile(data, size), intermediate, output);
    QFile::remove(intermediate);
    QFile::remove(output);
    return 0;
}
