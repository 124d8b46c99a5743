#pragma once

#include <cstdint>

// What installing a display surface profile did.
struct OrvSurfaceProfileUpdateResult {
    int32_t status = 0;
    int64_t revision = 0;
    bool changed = false;
    bool wideGamut = false;
};
