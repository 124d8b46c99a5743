#include "GifColourSearch.h"

#include <algorithm>
#include <climits>
#include <numeric>

void GifColourSearch::build(const uchar* bgr, int count, bool excludeSet, quint32 excludeRgb)
{
    const int eb = int(excludeRgb & 0xFF);
    const int eg = int((excludeRgb >> 8) & 0xFF);
    const int er = int((excludeRgb >> 16) & 0xFF);
    std::vector<int> order;
    order.reserve(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        const uchar* c = bgr + 3 * i;
        if (excludeSet && c[0] == eb && c[1] == eg && c[2] == er)
            continue;
        order.push_back(i);
    }
    // Equal greens keep the palette order, so equal distances answer the
    // lower index whatever the sort does.
    std::stable_sort(order.begin(), order.end(), [bgr](int a, int b) { return bgr[3 * a + 1] < bgr[3 * b + 1]; });
    const size_t n = order.size();
    m_b.resize(n), m_g.resize(n), m_r.resize(n), m_index.resize(n);
    m_byIndex.assign(size_t(std::max(0, count)) * 3, -1);
    for (int i : order)
        for (int c = 0; c < 3; ++c)
            m_byIndex[size_t(3 * i + c)] = bgr[3 * i + c];
    for (size_t k = 0; k < n; ++k) {
        const uchar* c = bgr + 3 * order[k];
        m_b[k] = c[0], m_g[k] = c[1], m_r[k] = c[2], m_index[k] = order[k];
    }
    size_t k = 0;
    for (int g = 0; g <= 256; ++g) {
        while (k < n && m_g[k] < g)
            ++k;
        m_start[g] = int(k);
    }
}

int GifColourSearch::nearest(int b, int g, int r, int hint, int* distance) const
{
    const int n = int(m_g.size());
    int best = INT_MAX;
    int bestIndex = -1;
    // Every entry at the hint's distance or nearer is still looked at, so
    // the answer does not depend on the hint.
    if (hint >= 0 && size_t(3 * hint + 2) < m_byIndex.size() && m_byIndex[size_t(3 * hint)] >= 0) {
        const int db = m_byIndex[size_t(3 * hint)] - b;
        const int dg = m_byIndex[size_t(3 * hint + 1)] - g;
        const int dr = m_byIndex[size_t(3 * hint + 2)] - r;
        best = db * db + dg * dg + dr * dr;
        bestIndex = hint;
    }
    // Upwards from the first entry of this green, downwards from the one
    // before it, one step on each side in turn.
    int up = m_start[std::clamp(g, 0, 255)];
    int down = up - 1;
    auto consider = [&](int k) {
        const int db = m_b[k] - b;
        const int dg = m_g[k] - g;
        const int dr = m_r[k] - r;
        const int d = db * db + dg * dg + dr * dr;
        if (d < best || (d == best && m_index[k] < bestIndex)) {
            best = d;
            bestIndex = m_index[k];
        }
    };
    while (up < n || down >= 0) {
        if (up < n) {
            const int dg = m_g[up] - g;
            if (dg * dg > best)
                up = n;
            else
                consider(up++);
        }
        if (down >= 0) {
            const int dg = g - m_g[down];
            if (dg * dg > best)
                down = -1;
            else
                consider(down--);
        }
    }
    if (distance)
        *distance = best;
    return bestIndex;
}

GifColourCache::GifColourCache(const GifColourSearch& search, int bits)
    : m_search(search)
    , m_shift(32 - bits)
    , m_keys(size_t(1) << bits, 0xFFFFFFFFu)
    , m_values(size_t(1) << bits, 0)
{
}
