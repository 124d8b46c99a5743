#include "CanvasGLProbes.h"

#include "GLCapabilities.h"

#include <QOpenGLExtraFunctions>

namespace {
// The table pointer is protected in Qt's base class; a member pointer taken
// through a derived class reads it from any functions object.
struct FunctionTable : QOpenGLExtraFunctions {
    static QOpenGLExtraFunctionsPrivate* of(QOpenGLExtraFunctions* functions)
    {
        if (!functions)
            return nullptr;
        return static_cast<QOpenGLExtraFunctionsPrivate*>(functions->*(&FunctionTable::d_ptr));
    }
};
} // namespace

bool supportMemoryBarrier(QOpenGLExtraFunctions* functions)
{
    const QOpenGLExtraFunctionsPrivate* table = FunctionTable::of(functions);
    return table && table->f.MemoryBarrier != nullptr;
}

bool supportMemoryBarrierByRegion(QOpenGLExtraFunctions* functions)
{
    const QOpenGLExtraFunctionsPrivate* table = FunctionTable::of(functions);
    return table && table->f.MemoryBarrierByRegion != nullptr;
}

bool probeDrawCallUseGlFinish(QOpenGLExtraFunctions* functions)
{
    DrawSyncFacts facts = drawSyncFactsOf(glCapabilities());
    facts.memoryBarrier = supportMemoryBarrier(functions);
    facts.memoryBarrierByRegion = supportMemoryBarrierByRegion(functions);
    return decideDrawCallUseGlFinish(facts);
}
