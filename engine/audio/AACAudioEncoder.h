#pragma once

#include <QtGlobal>

// Raw 44100 Hz stereo signed 16-bit PCM into AAC in an ADTS stream.
class AACAudioEncoder {
public:
    AACAudioEncoder() = default;

    // With invertOutput, outPath receives every byte of the stream inverted
    // (through outPath + "_tmp"). True on success.
    bool encodeToFile(const char* pcmPath, const char* outPath, bool invertOutput);
    // Presentation time of the last frame sent to the encoder.
    double encodedSeconds() const { return encodedUs / 1000000.0; }
    // The samples the encoder puts before the sound (its priming), which
    // the ADTS stream does not record: a container must skip them.
    int primingSamples() const { return priming; }

private:
    qint64 encodedUs = 0;
    int priming = 0;
};
