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

bool decideDrawCallUseGlFinish(const DrawSyncFacts& facts)
{
    if (facts.extFetch || facts.armFetch)
        return false;
    if (!facts.loadStore)
        return true;
    if (facts.interlock)
        return false;
    return facts.preferRegionBarrier ? !facts.memoryBarrierByRegion : !facts.memoryBarrier;
}

bool probeDrawCallUseGlFinish(QOpenGLExtraFunctions* functions)
{
    const GLCapabilities& caps = glCapabilities();
    DrawSyncFacts facts;
    facts.extFetch = caps.extFetch;
    facts.armFetch = caps.armFetch;
    facts.loadStore = caps.loadStore;
    facts.interlock = caps.can_use_interlock_ext;
    facts.memoryBarrier = supportMemoryBarrier(functions);
    facts.memoryBarrierByRegion = supportMemoryBarrierByRegion(functions);
    return decideDrawCallUseGlFinish(facts);
}
