#pragma once

#include "CorePaintContext.h"
#include "GLCapabilities.h"

#include <QOpenGLContext>

namespace orv::bench {

// Textures made as the program's view makes them: storage a driver hands
// out zeroed is not cleared again, and so never becomes a render target
// until something draws into it.
inline void makeTexturesAsTheProgram(CorePaintContext& context)
{
    probeGLCapabilities(QOpenGLContext::currentContext()->extraFunctions());
    context.newTexturesZeroed = glCapabilities().newTexturesZeroed;
}

// A paint context whose render thread is the benchmark thread.
class BenchPaintContext : public CorePaintContext {
public:
    BenchPaintContext() { makeTexturesAsTheProgram(*this); }
    bool isGLThread() const override { return true; }
    LayerOrGroupItem* getActiveItem() override { return nullptr; }
    void activateAncestor(LayerOrGroupItem*) override {}
};

} // namespace orv::bench
