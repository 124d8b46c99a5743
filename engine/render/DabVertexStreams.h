#pragma once

#include <vector>

// The vertex attributes of a batch of dabs, six vertices (two triangles) a
// dab and mirror copy. Emptied at the start of every batch and refilled, so
// their storage is reused. One set per thread: a renderer must only use the
// set of the thread it runs on.
struct DabVertexStreams {
    std::vector<float> positions;    // x, y (canvas pixels, y down), flow
    std::vector<float> corners;      // 0..1 across the dab
    std::vector<float> corners2;     // shape texture coordinates within its content rect
    std::vector<float> textureAngle; // texture offset or rotation
    std::vector<float> halfSize;
    std::vector<float> centres;      // the dab's centre
    std::vector<float> centres2;     // where a smudge dab picks colour up
    std::vector<float> normCentres;  // x / width, 1 - y / height
    std::vector<float> mixRamp;
    std::vector<float> opacity;      // opacity times flow
    std::vector<float> colourJitter; // four a vertex
    std::vector<float> pressureDepth;
    std::vector<float> roundness;
    std::vector<float> tilt;         // lean angle and gradient

    void clear();
    int vertexCount() const { return int(positions.size() / 3); }
};

// The calling thread's streams.
DabVertexStreams& dabVertexStreams();
