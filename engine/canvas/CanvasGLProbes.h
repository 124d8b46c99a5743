#pragma once

class QOpenGLExtraFunctions;

// Whether the Qt function table of a functions object has resolved the
// barrier entry point; false before the object has a table.
bool supportMemoryBarrier(QOpenGLExtraFunctions* functions);
bool supportMemoryBarrierByRegion(QOpenGLExtraFunctions* functions);

// What the dab stamping must do after each draw on this device.
struct DrawSyncFacts {
    bool extFetch = false;
    bool armFetch = false;
    bool loadStore = false;
    bool interlock = false;
    bool preferRegionBarrier = true;
    bool memoryBarrier = false;
    bool memoryBarrierByRegion = false;
};

// True when no framebuffer fetch, interlock or preferred barrier can order
// overlapping dabs, so each draw has to be finished before the next.
bool decideDrawCallUseGlFinish(const DrawSyncFacts& facts);

// The rule above over the probed driver flags and the functions' barriers.
bool probeDrawCallUseGlFinish(QOpenGLExtraFunctions* functions);
