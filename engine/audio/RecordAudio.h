#pragma once

#include "IOrvAudioWave.h"

#include <QList>

class PaintContext;

// The sound recorder's types; the recorder itself joins this class.
class RecordAudio {
public:
    // One waveform segment: peak magnitudes 0..1 between two times of the
    // audio file. Made by the decoder and the recorder.
    class Wave : public IOrvAudioWave {
    public:
        Wave() = default;
        Wave(double start, double end, QList<float> peaks);

        // A wave adopted by owner's slice registry, which frees it with the
        // slices; slices and the view's wave cache only borrow it. A null
        // owner leaves the wave to the caller.
        static Wave* create(PaintContext* owner, double start, double end, QList<float> peaks);

        double getStartSec() override { return startSec; }
        double getEndSec() override { return endSec; }
        float* getWaveData() override { return data.data(); } // data() detaches
        int getDataLen() override { return int(data.size()); }

        double startSec = 0;
        double endSec = 0;
        QList<float> data;
    };
};

// Hands wave to owner's slice registry: it is freed by releaseAudioSlices.
// Adopting a wave twice keeps one entry. A null owner or wave does nothing.
void adoptAudioWave(PaintContext* owner, IOrvAudioWave* wave);
