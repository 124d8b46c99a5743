#pragma once

#include <QByteArray>
#include <QtGlobal>

class AnimatedGifEncoder;

// The transparent colour (0x00RRGGBB) a lookup keeps visible colours away
// from, when set.
struct NeuQuantTransparent {
    bool set = false;
    quint32 rgb = 0;
};

// A 256-colour palette learned by a one-dimensional self-organising map
// (Dekker's NeuQuant), with a green-sorted index for nearest-colour lookup.
// Colours travel as byte triples in the order blue, green, red. The source
// is either one pixel buffer or the frames of a whole animation pulled from
// an encoder (one palette for all frames).
class NeuQuant {
public:
    static constexpr int kNetSize = 256;
    static constexpr int kMinPictureBytes = 3 * 503;

    using Transparent = NeuQuantTransparent;

    // What the last learning pass did; for diagnostics and tests.
    struct LearnStats {
        qint64 samplePixels = 0;
        qint64 delta = 0;
        qint64 perVisit = 0;
        int step = 0;
        int sampleFactor = 0;
        int fetches = 0; // frames taken from the encoder, the first included
    };

    NeuQuant() = default;

    void bindPixels(QByteArray* pixels, qint64 lengthcount, int samplefac);
    // lengthcount is the byte size of all frames together; it easily passes
    // 2^31 for long exports, hence 64 bits.
    void bindEncoder(AnimatedGifEncoder* encoder, qint64 lengthcount, int samplefac);

    // A new 768-byte b, g, r table owned by the caller; null when nothing is
    // bound or the encoder failed to deliver a frame.
    QByteArray* buildPalette();
    int lookup(int b, int g, int r, Transparent transparent = {}) const;
    void setNeuronColor(int index, int b, int g, int r);

    const LearnStats& lastLearnStats() const { return m_stats; }
    // The byte step through an input of that many bytes: a multiple of 3
    // that does not divide it, so samples do not follow the rows.
    static int samplingStep(qint64 bytes);

private:
    void reset();
    void learn();
    bool learnGbl();
    void trainSamples(qint64 lengthcount, qint64 wrapBytes, int step, bool fromEncoder, bool& failed);
    int contest(int b, int g, int r);
    void alterSingle(int alpha, int i, int b, int g, int r);
    void alterNeigh(int rad, int i, int b, int g, int r);
    void unbiasAndSort();

    AnimatedGifEncoder* m_encoder = nullptr;
    QByteArray* m_pixels = nullptr;
    qint64 m_lengthcount = 0;
    int m_samplefac = 1;
    int m_alphadec = 30;
    int m_network[kNetSize][4] = {};
    int m_netindex[256] = {};
    int m_bias[kNetSize] = {};
    int m_freq[kNetSize] = {};
    int m_radpower[32] = {};
    LearnStats m_stats;
};
