#pragma once

#include "BrushShader2.h"
#include "LegacyBrushShaders.h"

#include <vector>

// One brush dab in canvas pixels.
struct BrushDab {
    float x = 0;
    float y = 0;
    float radius = 1;
    float angle = 0; // radians, counter-clockwise in canvas pixels
    float opacity = 1;
    float pressure = 1;
    // Smudge dabs: where the dab picks the canvas up (the centre otherwise).
    bool hasOrigin = false;
    float originX = 0;
    float originY = 0;
};

// The vertex streams of a batch of dabs as BrushShader2 takes them: a quad
// of six vertices (two triangles) a dab, rotated by the dab's angle.
class BrushDabBatch {
public:
    void clear();
    void add(const BrushDab& dab);
    int vertexCount() const { return int(m_positions.size() / 3); }

    // Streams positions, stamp coordinates, radius, centres, opacity and
    // pressure into the program, which must be bound.
    void upload(BrushShader2& shader) const;
    // The same streams for the programs of earlier stroke formats, which
    // take no pressure.
    void upload(LegacyBrushShader& shader) const;

private:
    std::vector<float> m_positions, m_texcoords, m_radius, m_centres, m_origins, m_opacity, m_pressure;
};
