#pragma once

#include <QtGlobal>

#include <cstdint>
#include <vector>

// The palette entry nearest to a colour by squared distance in RGB, which
// is what a picture's error (and its PSNR) counts. Exact: the entries are
// sorted by green and the search stops on each side once the green
// difference alone is as far as the best entry found. Colours are b, g, r
// byte triples, as in the encoder's pixel buffers.
class GifColourSearch {
public:
    // count entries of b, g, r. With excludeSet, entries equal to the
    // colour excludeRgb (0x00RRGGBB) are never answered: a visible colour
    // must not take the palette slot of the transparent colour.
    void build(const uchar* bgr, int count, bool excludeSet = false, quint32 excludeRgb = 0);
    // Palette index of the nearest entry; -1 when no entry is admissible.
    // Of entries equally near, the lowest index.
    int nearest(int b, int g, int r) const { return nearest(b, g, r, -1, nullptr); }
    // The same, with the squared distance to it in distance. hint, an index
    // likely to be near (the answer for the neighbouring pixel), only makes
    // the search shorter.
    int nearest(int b, int g, int r, int hint, int* distance) const;

private:
    std::vector<int> m_b, m_g, m_r, m_index;
    int m_start[257] = {};
    // b, g, r by palette index, -1 for entries that are not answered.
    std::vector<int> m_byIndex;
};

// A small table of recent answers in front of a search: pixels repeat the
// colours of their neighbours, so most of a frame is answered here. One
// per thread.
class GifColourCache {
public:
    explicit GifColourCache(const GifColourSearch& search, int bits = 15);
    int indexOf(quint32 key, int b, int g, int r, int hint)
    {
        const quint32 slot = (key * 2654435761u) >> m_shift;
        if (m_keys[slot] == key)
            return m_values[slot];
        const int index = m_search.nearest(b, g, r, hint, nullptr);
        m_keys[slot] = key;
        m_values[slot] = uchar(index < 0 ? 0 : index);
        return m_values[slot];
    }

private:
    const GifColourSearch& m_search;
    int m_shift;
    std::vector<quint32> m_keys;
    std::vector<uchar> m_values;
};
