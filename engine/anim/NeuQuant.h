#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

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
//
// The map learns from pixels taken at random places of the frame, so that
// every phase of the learning sees the whole picture: a fixed step through
// the rows would show each phase one band of it, and the map would end up
// spending its colours on the last bands it saw (banding in smooth skies).
// How many pixels it looks at follows the frame's size: the sampling factor
// holds up to frames of kFullSamplePixels, larger frames get that many
// samples divided by the factor. The learned colours are then moved to the
// centres of the pixels they stand for, and colours no pixel chose are
// moved to where the error is largest (a few rounds of Lloyd's method over
// a part of the samples), which never makes the samples' error larger.
class NeuQuant {
public:
    static constexpr int kNetSize = 256;
    static constexpr int kMinPictureBytes = 3 * 503;
    // Frames up to this many pixels learn from pixels / factor samples.
    static constexpr qint64 kFullSamplePixels = 640 * 512;
    // The fewest samples a frame of more pixels learns from.
    static constexpr qint64 kMinSamplePixels = 16384;
    // Samples kept for the refinement of the learned colours.
    static constexpr qint64 kRefineSamples = 65536;
    static constexpr int kRefinePasses = 3;

    using Transparent = NeuQuantTransparent;

    // What the last learning pass did; for diagnostics and tests.
    struct LearnStats {
        qint64 samplePixels = 0;
        qint64 delta = 0;
        qint64 perVisit = 0;
        int sampleFactor = 0;
        int fetches = 0; // frames taken from the encoder, the first included
        qint64 keptSamples = 0; // for the refinement
        int refinePasses = 0;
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
    // How many pixels a frame of that many pixels learns from.
    static qint64 samplePixelsOf(qint64 framePixels, int samplefac);

private:
    void reset();
    void learn();
    bool learnGbl();
    void trainSamples(qint64 samplepixels, qint64 frameBytes, bool fromEncoder, bool& failed);
    int contest(int b, int g, int r);
    void alterSingle(int alpha, int i, int b, int g, int r);
    void alterNeigh(int rad, int i, int b, int g, int r);
    void unbias();
    void refine();
    void sortAndIndex();

    AnimatedGifEncoder* m_encoder = nullptr;
    QByteArray* m_pixels = nullptr;
    qint64 m_lengthcount = 0;
    int m_samplefac = 1;
    int m_alphadec = 30;
    // While learning: the components at x16, one array each. After it:
    // b, g, r and the starting index per neuron, sorted by g.
    alignas(32) int m_nb[kNetSize] = {};
    alignas(32) int m_ng[kNetSize] = {};
    alignas(32) int m_nr[kNetSize] = {};
    int m_network[kNetSize][4] = {};
    int m_netindex[256] = {};
    int m_bias[kNetSize] = {};
    int m_freq[kNetSize] = {};
    int m_radpower[32] = {};
    std::vector<uchar> m_kept; // b, g, r of every kept sample
    LearnStats m_stats;
};
