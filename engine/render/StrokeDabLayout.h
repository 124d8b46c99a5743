#pragma once

// The CPU half of the current stroke renderer: walks the path's pending
// points, places dabs at the brush spacing with their size, flow, opacity,
// roundness, rotation and jitter, and lays them (with their mirror copies)
// into the dab vertex streams. Every random draw comes from the path's
// generator of the selected brush state in a fixed order, so a replay gives
// the same dabs.

#include "DabVertexStreams.h"
#include "StrokeRenderState.h"

struct DabBatchResult {
    int dabsPlaced = 0; // dabs times mirror copies
    OrvRect rect;       // the dabs themselves, mirror copies left out
};

// Lays out points from the path's first unrendered index up to batchEnd
// (exclusive) and advances the index. canvasWidth and canvasHeight are
// those of the receiving canvas.
DabBatchResult layoutStrokeBatch(StrokeRenderState& state, int batchEnd, int canvasWidth, int canvasHeight,
                                 DabVertexStreams& streams);

// The direction angle of point k of the path as the stroke's rotation mode
// gives it (radians); stores the start angle the way dab placement does.
double strokeDirectionAngle(StrokeRenderState& state, int k, float pressure01);

// The first-generation renderer (line versions below 8): the values it reads
// of the brush, over what beginStrokeRenderState filled.
void beginLegacyStrokeState(StrokeRenderState& state);

// Its dab placement: linear pressure, square dabs, no taper, tilt, flips,
// ribbons or shape aspect. largestExtent grows to the largest dab size.
DabBatchResult layoutLegacyStrokeBatch(StrokeRenderState& state, int batchEnd, int canvasWidth, int canvasHeight,
                                       DabVertexStreams& streams, double& largestExtent);
