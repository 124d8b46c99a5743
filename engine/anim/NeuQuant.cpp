#include "NeuQuant.h"

#include "AnimatedGifEncoder.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

constexpr int kNetBiasShift = 4;
constexpr int kIntBias = 1 << 16;
constexpr int kBeta = kIntBias >> 10;
constexpr int kBetaGamma = kIntBias << (10 - 10);
constexpr int kInitRadius = (NeuQuant::kNetSize >> 3) << 6;
constexpr int kRadiusDec = 30;
constexpr int kInitAlpha = 1 << 10;
constexpr int kAlphaRadBias = 1 << 18;
constexpr int kLearningCycles = 450;
constexpr int kPrime1 = 499;
constexpr int kPrime2 = 491;
constexpr int kPrime3 = 487;
constexpr int kPrime4 = 503;

inline int byteAt(const QByteArray* data, qint64 pos)
{
    // A buffer shorter than expected reads as zeros past its end.
    if (!data || pos < 0 || pos >= data->size())
        return 0;
    return static_cast<unsigned char>(data->constData()[pos]);
}

void fillRadPower(int* radpower, int rad, int alpha)
{
    const int rad2 = rad * rad;
    for (int i = 0; i < rad; ++i)
        radpower[i] = alpha * (((rad2 - i * i) * 256) / rad2);
}

} // namespace

int NeuQuant::samplingStep(qint64 bytes)
{
    if (bytes < kMinPictureBytes)
        return 3;
    if (bytes % kPrime1 != 0)
        return 3 * kPrime1;
    if (bytes % kPrime2 != 0)
        return 3 * kPrime2;
    if (bytes % kPrime3 != 0)
        return 3 * kPrime3;
    return 3 * kPrime4;
}

void NeuQuant::reset()
{
    for (int i = 0; i < kNetSize; ++i) {
        const int v = (i << (kNetBiasShift + 8)) / kNetSize;
        m_network[i][0] = m_network[i][1] = m_network[i][2] = v;
        m_network[i][3] = 0;
        m_freq[i] = kIntBias / kNetSize;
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
    unbiasAndSort();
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
    const int step = m_lengthcount < kMinPictureBytes ? 3 : samplingStep(m_lengthcount);
    trainSamples(m_lengthcount, m_lengthcount, step, false, failed);
    qDebug().noquote() << "learn end" << QDateTime::currentMSecsSinceEpoch();
}

bool NeuQuant::learnGbl()
{
    const qint64 frameBytes = m_encoder->frameByteCount();
    const int step = m_lengthcount < kMinPictureBytes ? 3 : samplingStep(frameBytes);
    bool failed = false;
    trainSamples(m_lengthcount, frameBytes, step, true, failed);
    return !failed;
}

void NeuQuant::trainSamples(qint64 lengthcount, qint64 wrapBytes, int step, bool fromEncoder, bool& failed)
{
    if (lengthcount < kMinPictureBytes)
        m_samplefac = 1;
    m_alphadec = 30 + (m_samplefac - 1) / 3;
    const qint64 samplepixels = lengthcount / (3 * qint64(m_samplefac));
    qint64 delta = samplepixels / kLearningCycles;
    if (delta == 0)
        delta = 1;
    int alpha = kInitAlpha;
    int radius = kInitRadius;
    int rad = radius >> 6;
    fillRadPower(m_radpower, rad, alpha);

    m_stats.samplePixels = samplepixels;
    m_stats.delta = delta;
    m_stats.step = step;
    m_stats.sampleFactor = m_samplefac;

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
    if (wrapBytes <= 0)
        wrapBytes = 1;

    qint64 pos = 0;
    qint64 sinceFetch = 0;
    int laterFetches = 0;
    bool backwards = false;
    for (qint64 i = 0; i < samplepixels;) {
        const int b = byteAt(buffer, pos) << kNetBiasShift;
        const int g = byteAt(buffer, pos + 1) << kNetBiasShift;
        const int r = byteAt(buffer, pos + 2) << kNetBiasShift;
        const int j = contest(b, g, r);
        alterSingle(alpha, j, b, g, r);
        if (rad > 0)
            alterNeigh(rad, j, b, g, r);

        pos += step;
        if (pos >= wrapBytes)
            pos %= wrapBytes;
        ++i;
        if (i % delta == 0) {
            alpha -= alpha / m_alphadec;
            radius -= radius / kRadiusDec;
            rad = radius >> 6;
            if (rad <= 1)
                rad = 0;
            fillRadPower(m_radpower, rad, alpha);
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
}

int NeuQuant::contest(int b, int g, int r)
{
    int bestd = INT_MAX;
    int bestbiasd = INT_MAX;
    int bestpos = -1;
    int bestbiaspos = -1;
    for (int i = 0; i < kNetSize; ++i) {
        const int* n = m_network[i];
        const int dist = std::abs(n[0] - b) + std::abs(n[1] - g) + std::abs(n[2] - r);
        if (dist < bestd) {
            bestd = dist;
            bestpos = i;
        }
        const int biasdist = dist - (m_bias[i] >> (16 - kNetBiasShift));
        if (biasdist < bestbiasd) {
            bestbiasd = biasdist;
            bestbiaspos = i;
        }
        const int betafreq = m_freq[i] >> 10;
        m_freq[i] -= betafreq;
        m_bias[i] += betafreq << 10;
    }
    m_freq[bestpos] += kBeta;
    m_bias[bestpos] -= kBetaGamma;
    return bestbiaspos;
}

void NeuQuant::alterSingle(int alpha, int i, int b, int g, int r)
{
    int* n = m_network[i];
    n[0] -= (alpha * (n[0] - b)) / kInitAlpha;
    n[1] -= (alpha * (n[1] - g)) / kInitAlpha;
    n[2] -= (alpha * (n[2] - r)) / kInitAlpha;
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
            int* n = m_network[j++];
            n[0] -= (a * (n[0] - b)) / kAlphaRadBias;
            n[1] -= (a * (n[1] - g)) / kAlphaRadBias;
            n[2] -= (a * (n[2] - r)) / kAlphaRadBias;
        }
        if (k > lo) {
            int* n = m_network[k--];
            n[0] -= (a * (n[0] - b)) / kAlphaRadBias;
            n[1] -= (a * (n[1] - g)) / kAlphaRadBias;
            n[2] -= (a * (n[2] - r)) / kAlphaRadBias;
        }
    }
}

void NeuQuant::unbiasAndSort()
{
    for (int i = 0; i < kNetSize; ++i) {
        m_network[i][0] >>= kNetBiasShift;
        m_network[i][1] >>= kNetBiasShift;
        m_network[i][2] >>= kNetBiasShift;
        m_network[i][3] = i;
    }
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
