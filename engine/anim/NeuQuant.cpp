#include "NeuQuant.h"

#include "AnimatedGifEncoder.h"
#include "GifColourSearch.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <climits>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kNqNetBiasShift = 4;
constexpr int kNqIntBias = 1 << 16;
constexpr int kNqBeta = kNqIntBias >> 10;
constexpr int kNqBetaGamma = kNqIntBias << (10 - 10);
constexpr int kNqInitRadius = (NeuQuant::kNetSize >> 3) << 6;
constexpr int kNqRadiusDec = 30;
constexpr int kNqInitAlpha = 1 << 10;
constexpr int kNqAlphaRadBias = 1 << 18;
constexpr int kNqLearningCycles = 450;

inline int nqByteAt(const QByteArray* data, qint64 pos)
{
    // A buffer shorter than expected reads as zeros past its end.
    if (!data || pos < 0 || pos >= data->size())
        return 0;
    return static_cast<unsigned char>(data->constData()[pos]);
}

// The first of the neurons' values that equals value, which one of them does.
inline int nqFirstEqual(const int* values, int value)
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(value);
    for (int i = 0; i < NeuQuant::kNetSize; i += 4) {
        const __m128i four = _mm_load_si128(reinterpret_cast<const __m128i*>(values + i));
        const int equal = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, wanted)));
        if (equal != 0)
            return i + __builtin_ctz(unsigned(equal));
    }
    return 0;
#else
    int i = 0;
    while (i + 1 < NeuQuant::kNetSize && values[i] != value)
        ++i;
    return i;
#endif
}

void nqFillRadPower(int* radpower, int rad, int alpha)
{
    const int rad2 = rad * rad;
    for (int i = 0; i < rad; ++i)
        radpower[i] = alpha * (((rad2 - i * i) * 256) / rad2);
}

// Where the samples are taken: pixel after pixel in a tiny input, at
// random places of the frame otherwise (the same places on every run).
class NqSamplePlaces {
public:
    explicit NqSamplePlaces(qint64 frameBytes)
        : m_pixels(quint64(std::max<qint64>(1, frameBytes / 3)))
        , m_inOrder(frameBytes < NeuQuant::kMinPictureBytes)
        , m_wrap(std::max<qint64>(1, frameBytes))
    {
    }
    qint64 next()
    {
        if (m_inOrder) {
            const qint64 pos = m_pos;
            m_pos += 3;
            if (m_pos >= m_wrap)
                m_pos -= m_wrap;
            return pos;
        }
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return 3 * qint64(((m_state >> 32) * m_pixels) >> 32);
    }

private:
    quint64 m_pixels;
    bool m_inOrder;
    qint64 m_wrap;
    qint64 m_pos = 0;
    quint64 m_state = 0x9E3779B97F4A7C15ull;
};

} // namespace

qint64 NeuQuant::samplePixelsOf(qint64 framePixels, int samplefac)
{
    if (framePixels * 3 < kMinPictureBytes)
        return framePixels;
    const int factor = std::max(1, samplefac);
    const qint64 most = std::max(kMinSamplePixels, kFullSamplePixels / factor);
    const qint64 least = std::min(framePixels, kMinSamplePixels);
    return std::clamp(framePixels / factor, least, most);
}

void NeuQuant::reset()
{
    for (int i = 0; i < kNetSize; ++i) {
        const int v = (i << (kNqNetBiasShift + 8)) / kNetSize;
        m_nb[i] = m_ng[i] = m_nr[i] = v;
        m_network[i][0] = m_network[i][1] = m_network[i][2] = v >> kNqNetBiasShift;
        m_network[i][3] = i;
        m_freq[i] = kNqIntBias / kNetSize;
        m_bias[i] = 0;
    }
    std::fill(std::begin(m_netindex), std::end(m_netindex), 0);
    m_stats = {};
}

void NeuQuant::bindPixels(QByteArray* pixels, qint64 lengthcount, int samplefac)
{
    m_pixels = pixels;
    m_encoder = nullptr;
    m_lengthcount = std::max<qint64>(0, lengthcount);
    m_samplefac = std::max(1, samplefac);
    reset();
}

void NeuQuant::bindEncoder(AnimatedGifEncoder* encoder, qint64 lengthcount, int samplefac)
{
    // The last frame buffer bound may be gone by now: only the encoder
    // feeds this pass.
    m_encoder = encoder;
    m_pixels = nullptr;
    m_lengthcount = std::max<qint64>(0, lengthcount);
    m_samplefac = std::max(1, samplefac);
    reset();
}

QByteArray* NeuQuant::buildPalette()
{
    if (m_pixels) {
        learn();
    } else if (m_encoder) {
        if (!learnGbl())
            return nullptr;
    } else {
        return nullptr;
    }
    unbias();
    refine();
    sortAndIndex();
    auto* palette = new QByteArray(3 * kNetSize, '\0');
    char* out = palette->data();
    for (int i = 0; i < kNetSize; ++i) {
        const int k = m_network[i][3];
        out[3 * k] = char(m_network[i][0]);
        out[3 * k + 1] = char(m_network[i][1]);
        out[3 * k + 2] = char(m_network[i][2]);
    }
    return palette;
}

void NeuQuant::learn()
{
    qDebug().noquote() << "learn start" << QDateTime::currentMSecsSinceEpoch();
    bool failed = false;
    trainSamples(samplePixelsOf(m_lengthcount / 3, m_samplefac), m_lengthcount, false, failed);
    qDebug().noquote() << "learn end" << QDateTime::currentMSecsSinceEpoch();
}

bool NeuQuant::learnGbl()
{
    const qint64 frameBytes = m_encoder->frameByteCount();
    const qint64 frames = std::max(0, m_encoder->frameCountForPalette());
    bool failed = false;
    trainSamples(frames * samplePixelsOf(frameBytes / 3, m_samplefac), frameBytes, true, failed);
    return !failed;
}

void NeuQuant::trainSamples(qint64 samplepixels, qint64 frameBytes, bool fromEncoder, bool& failed)
{
    if (m_lengthcount < kMinPictureBytes)
        m_samplefac = 1;
    m_alphadec = 30 + (m_samplefac - 1) / 3;
    qint64 delta = samplepixels / kNqLearningCycles;
    if (delta == 0)
        delta = 1;
    int alpha = kNqInitAlpha;
    int radius = kNqInitRadius;
    int rad = radius >> 6;
    nqFillRadPower(m_radpower, rad, alpha);

    m_stats.samplePixels = samplepixels;
    m_stats.delta = delta;
    m_stats.sampleFactor = m_samplefac;
    const qint64 keepEvery = std::max<qint64>(1, samplepixels / kRefineSamples);
    m_kept.clear();
    m_kept.reserve(size_t(3 * std::min(samplepixels, 2 * kRefineSamples)));

    const QByteArray* buffer = m_pixels;
    int frames = 1;
    qint64 perVisit = 0;
    if (fromEncoder) {
        frames = m_encoder->frameCountForPalette();
        if (frames <= 0 || samplepixels <= 0) {
            failed = true;
            return;
        }
        buffer = m_encoder->getNextImagePixels(false);
        m_stats.fetches = 1;
        if (!buffer) {
            failed = true;
            return;
        }
        // At least one sample per visit, or the walk would never move on.
        perVisit = std::max<qint64>(1, samplepixels / (2 * qint64(frames)));
        m_stats.perVisit = perVisit;
    }

    // The places are known ahead of the pixels: asking for the pixels a few
    // samples early hides the wait for memory that random places cost.
    NqSamplePlaces places(frameBytes);
    constexpr int kAhead = 16;
    qint64 ahead[kAhead];
    auto prefetch = [&buffer](qint64 pos) {
        if (buffer && pos < buffer->size())
            __builtin_prefetch(buffer->constData() + pos);
    };
    for (qint64& pos : ahead) {
        pos = places.next();
        prefetch(pos);
    }
    int slot = 0;
    qint64 untilKeep = 0;
    qint64 untilPhase = delta;
    qint64 sinceFetch = 0;
    int laterFetches = 0;
    bool backwards = false;
    for (qint64 i = 0; i < samplepixels;) {
        const qint64 pos = ahead[slot];
        ahead[slot] = places.next();
        prefetch(ahead[slot]);
        slot = (slot + 1) % kAhead;
        const int b0 = nqByteAt(buffer, pos);
        const int g0 = nqByteAt(buffer, pos + 1);
        const int r0 = nqByteAt(buffer, pos + 2);
        if (untilKeep-- == 0) {
            untilKeep = keepEvery - 1;
            m_kept.push_back(uchar(b0));
            m_kept.push_back(uchar(g0));
            m_kept.push_back(uchar(r0));
        }
        const int b = b0 << kNqNetBiasShift;
        const int g = g0 << kNqNetBiasShift;
        const int r = r0 << kNqNetBiasShift;
        const int j = contest(b, g, r);
        alterSingle(alpha, j, b, g, r);
        if (rad > 0)
            alterNeigh(rad, j, b, g, r);

        ++i;
        if (--untilPhase == 0) {
            untilPhase = delta;
            alpha -= alpha / m_alphadec;
            radius -= radius / kNqRadiusDec;
            rad = radius >> 6;
            if (rad <= 1)
                rad = 0;
            nqFillRadPower(m_radpower, rad, alpha);
        }
        if (fromEncoder && ++sinceFetch == perVisit && i < samplepixels) {
            sinceFetch = 0;
            ++laterFetches;
            if (laterFetches % frames == 0)
                backwards = !backwards;
            buffer = m_encoder->getNextImagePixels(backwards);
            ++m_stats.fetches;
            if (!buffer) {
                failed = true;
                return;
            }
        }
    }
    m_stats.keptSamples = qint64(m_kept.size() / 3);
}

int NeuQuant::contest(int b, int g, int r)
{
    // Passes over the neurons' components, each simple enough for the
    // compiler to vectorise; the same result as one pass that updates as it
    // goes, since a neuron's update only touches its own fields.
    alignas(32) int dist[kNetSize];
    alignas(32) int biasdist[kNetSize];
    int bestd = INT_MAX;
    int bestbiasd = INT_MAX;
    for (int i = 0; i < kNetSize; ++i) {
        dist[i] = std::abs(m_nb[i] - b) + std::abs(m_ng[i] - g) + std::abs(m_nr[i] - r);
        biasdist[i] = dist[i] - (m_bias[i] >> (16 - kNqNetBiasShift));
        bestd = std::min(bestd, dist[i]);
        bestbiasd = std::min(bestbiasd, biasdist[i]);
    }
    for (int i = 0; i < kNetSize; ++i) {
        const int betafreq = m_freq[i] >> 10;
        m_freq[i] -= betafreq;
        m_bias[i] += betafreq << 10;
    }
    // Ties keep the first neuron.
    const int bestpos = nqFirstEqual(dist, bestd);
    const int bestbiaspos = nqFirstEqual(biasdist, bestbiasd);
    m_freq[bestpos] += kNqBeta;
    m_bias[bestpos] -= kNqBetaGamma;
    return bestbiaspos;
}

void NeuQuant::alterSingle(int alpha, int i, int b, int g, int r)
{
    m_nb[i] -= (alpha * (m_nb[i] - b)) / kNqInitAlpha;
    m_ng[i] -= (alpha * (m_ng[i] - g)) / kNqInitAlpha;
    m_nr[i] -= (alpha * (m_nr[i] - r)) / kNqInitAlpha;
}

void NeuQuant::alterNeigh(int rad, int i, int b, int g, int r)
{
    const int lo = std::max(i - rad, -1);
    const int hi = std::min(i + rad, kNetSize);
    int j = i + 1;
    int k = i - 1;
    int m = 1;
    while (j < hi || k > lo) {
        const int a = m_radpower[m++];
        if (j < hi) {
            m_nb[j] -= (a * (m_nb[j] - b)) / kNqAlphaRadBias;
            m_ng[j] -= (a * (m_ng[j] - g)) / kNqAlphaRadBias;
            m_nr[j] -= (a * (m_nr[j] - r)) / kNqAlphaRadBias;
            ++j;
        }
        if (k > lo) {
            m_nb[k] -= (a * (m_nb[k] - b)) / kNqAlphaRadBias;
            m_ng[k] -= (a * (m_ng[k] - g)) / kNqAlphaRadBias;
            m_nr[k] -= (a * (m_nr[k] - r)) / kNqAlphaRadBias;
            --k;
        }
    }
}

void NeuQuant::unbias()
{
    for (int i = 0; i < kNetSize; ++i) {
        m_network[i][0] = m_nb[i] >> kNqNetBiasShift;
        m_network[i][1] = m_ng[i] >> kNqNetBiasShift;
        m_network[i][2] = m_nr[i] >> kNqNetBiasShift;
        m_network[i][3] = i;
    }
}

void NeuQuant::refine()
{
    const qint64 samples = qint64(m_kept.size() / 3);
    m_stats.refinePasses = 0;
    if (samples == 0)
        return;
    uchar colours[3 * kNetSize];
    for (int i = 0; i < kNetSize; ++i)
        for (int c = 0; c < 3; ++c)
            colours[3 * i + c] = uchar(std::clamp(m_network[i][c], 0, 255));
    GifColourSearch search;
    // Each sample's colour of the last pass: most keep it.
    std::vector<uchar> chosen(size_t(samples), 0);
    for (int pass = 0; pass < kRefinePasses; ++pass) {
        search.build(colours, kNetSize);
        qint64 sum[kNetSize][3] = {};
        qint64 count[kNetSize] = {};
        qint64 error[kNetSize] = {};
        int farthest[kNetSize];
        int farthestDistance[kNetSize];
        std::fill(std::begin(farthest), std::end(farthest), -1);
        std::fill(std::begin(farthestDistance), std::end(farthestDistance), -1);
        const uchar* p = m_kept.data();
        for (qint64 k = 0; k < samples; ++k, p += 3) {
            int d = 0;
            const int j = search.nearest(p[0], p[1], p[2], pass > 0 ? chosen[size_t(k)] : -1, &d);
            chosen[size_t(k)] = uchar(j);
            sum[j][0] += p[0], sum[j][1] += p[1], sum[j][2] += p[2];
            ++count[j];
            error[j] += d;
            if (d > farthestDistance[j])
                farthestDistance[j] = d, farthest[j] = int(k);
        }
        // Each colour to the centre of its samples.
        for (int j = 0; j < kNetSize; ++j) {
            if (count[j] == 0)
                continue;
            for (int c = 0; c < 3; ++c)
                colours[3 * j + c] = uchar((sum[j][c] + count[j] / 2) / count[j]);
        }
        // A colour that no sample chose goes to the sample farthest from
        // its colour in the group with the largest error, one per group.
        for (int j = 0; j < kNetSize; ++j) {
            if (count[j] != 0)
                continue;
            const int worst = int(std::max_element(std::begin(error), std::end(error)) - std::begin(error));
            if (error[worst] <= 0 || farthest[worst] < 0)
                break;
            const uchar* far = m_kept.data() + 3 * qint64(farthest[worst]);
            for (int c = 0; c < 3; ++c)
                colours[3 * j + c] = far[c];
            error[worst] = 0;
        }
        ++m_stats.refinePasses;
    }
    for (int i = 0; i < kNetSize; ++i)
        for (int c = 0; c < 3; ++c)
            m_network[i][c] = colours[3 * i + c];
}

void NeuQuant::sortAndIndex()
{
    int previouscol = 0;
    int startpos = 0;
    for (int i = 0; i < kNetSize; ++i) {
        int smallpos = i;
        int smallval = m_network[i][1];
        for (int j = i + 1; j < kNetSize; ++j) {
            if (m_network[j][1] < smallval) {
                smallpos = j;
                smallval = m_network[j][1];
            }
        }
        if (smallpos != i)
            std::swap(m_network[i], m_network[smallpos]);
        if (smallval != previouscol) {
            m_netindex[previouscol] = (startpos + i) >> 1;
            for (int j = previouscol + 1; j < smallval; ++j)
                m_netindex[j] = i;
            previouscol = smallval;
            startpos = i;
        }
    }
    m_netindex[previouscol] = (startpos + kNetSize - 1) >> 1;
    for (int j = previouscol + 1; j < 256; ++j)
        m_netindex[j] = kNetSize - 1;
}

int NeuQuant::lookup(int b, int g, int r, Transparent transparent) const
{
    const int tb = int(transparent.rgb & 0xFF);
    const int tg = int((transparent.rgb >> 8) & 0xFF);
    const int tr = int((transparent.rgb >> 16) & 0xFF);
    const bool exclude = transparent.set && (b != tb || g != tg || r != tr);
    auto admissible = [&](const int* n) { return !(exclude && n[0] == tb && n[1] == tg && n[2] == tr); };

    int bestd = 1000;
    int best = -1;
    int i = m_netindex[std::clamp(g, 0, 255)];
    int j = i - 1;
    while (i < kNetSize || j >= 0) {
        if (i < kNetSize) {
            const int* n = m_network[i];
            int dist = n[1] - g;
            if (dist >= bestd) {
                i = kNetSize;
            } else {
                ++i;
                dist = std::abs(dist) + std::abs(n[0] - b);
                if (dist < bestd) {
                    dist += std::abs(n[2] - r);
                    if (dist < bestd && admissible(n)) {
                        bestd = dist;
                        best = n[3];
                    }
                }
            }
        }
        if (j >= 0) {
            const int* n = m_network[j];
            int dist = g - n[1];
            if (dist >= bestd) {
                j = -1;
            } else {
                --j;
                dist = std::abs(dist) + std::abs(n[0] - b);
                if (dist < bestd) {
                    dist += std::abs(n[2] - r);
                    if (dist < bestd && admissible(n)) {
                        bestd = dist;
                        best = n[3];
                    }
                }
            }
        }
    }
    return best;
}

void NeuQuant::setNeuronColor(int index, int b, int g, int r)
{
    for (auto& n : m_network) {
        if (n[3] == index) {
            n[0] = b;
            n[1] = g;
            n[2] = r;
            return;
        }
    }
}
