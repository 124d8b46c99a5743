#pragma once

// The tests' fake brush library with the plain-brush rule: only smudge
// strokes take the smudge pass.

#include "DrawModel.pb.h"
#include "fake_services.h"

namespace orv::bench {

class BenchBrushLibrary : public FakeBrushLibrary {
public:
    bool needSmearRender(int brushType, const Brush*, bool, bool) override { return brushType == DrawLine::BRU_SMEAR; }
};

} // namespace orv::bench
