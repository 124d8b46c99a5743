#pragma once

// One waveform segment of an audio file as the main program reads it. Both
// sides are built from this header, so the slot order below is fixed. The
// engine frees waves (the paint context that adopted them); the main program
// never deletes one.
class IOrvAudioWave {
public:
    virtual ~IOrvAudioWave() = default;   // 0
    virtual double getStartSec() = 0;     // 1
    virtual double getEndSec() = 0;       // 2
    // The first peak; the list behind it is made unshared first.
    virtual float* getWaveData() = 0;     // 3
    virtual int getDataLen() = 0;         // 4
};
