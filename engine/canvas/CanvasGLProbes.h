#pragma once

#include "GLCapabilities.h"

class QOpenGLExtraFunctions;

// Whether the Qt function table of a functions object has resolved the
// barrier entry point; false before the object has a table.
bool supportMemoryBarrier(QOpenGLExtraFunctions* functions);
bool supportMemoryBarrierByRegion(QOpenGLExtraFunctions* functions);

// The engine's draw-sync rule over the probed driver flags and the
// barriers this functions object resolved.
bool probeDrawCallUseGlFinish(QOpenGLExtraFunctions* functions);
