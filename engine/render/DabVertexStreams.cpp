#include "DabVertexStreams.h"

void DabVertexStreams::clear()
{
    for (auto* v : {&positions, &corners, &corners2, &textureAngle, &halfSize, &centres, &centres2, &normCentres,
                    &mixRamp, &opacity, &colourJitter, &pressureDepth, &roundness, &tilt})
        v->clear();
}

DabVertexStreams& dabVertexStreams()
{
    // Per thread: two render threads (one per window) may stamp at once.
    thread_local DabVertexStreams streams;
    return streams;
}
