#pragma once

#include "CorePaintContext.h"

namespace orv::bench {

// A paint context whose render thread is the benchmark thread.
class BenchPaintContext : public CorePaintContext {
public:
    bool isGLThread() const override { return true; }
    LayerOrGroupItem* getActiveItem() override { return nullptr; }
    void activateAncestor(LayerOrGroupItem*) override {}
};

} // namespace orv::bench
