#pragma once

#include <QString>

#include <functional>

class IOrvAudioWave;

// The host's callbacks of a recording; the host owns the record. Empty
// members are not called.
struct OrvAudioRecordCallback {
    std::function<void()> onFail;     // ended without a usable file
    std::function<void()> onEncoding; // long enough; encoding starts
    std::function<void(double seconds, QString aacPath)> onFinish;
    std::function<void()> reserved;   // never called
    // One kept chunk's wave segment; the wave belongs to the engine's
    // paint context, the receiver only reads it.
    std::function<void(IOrvAudioWave* wave, float maxPeak, float seconds)> onWave;
};

// The host's callbacks of an audio import; the host owns the record.
struct OrvAudioImportCallback {
    std::function<void()> onDecodeAacStart;
    std::function<void()> onDecodeAacEnd;
    std::function<void()> onAudioSliceAdded;
    std::function<void()> onAddSliceFailed;
};
