#pragma once

#include "OrvEngineGlobal.h"

// The brush library as the host sees it. Its operations come first, in
// their fixed order, before the accessor.
class ORV_ENGINE_EXPORT IOrvBrushManager {
public:
    // The engine's brush manager, created and initialised on first use; the
    // same object for the life of the process. GUI thread.
    static IOrvBrushManager* getBrushManager();

protected:
    ~IOrvBrushManager() = default; // the engine owns the manager for the process
};
