#include "EngineServices.h"

#include "EngineLogging.h"

Q_LOGGING_CATEGORY(lcOrvEngine, "orv.engine")

EngineServices& engineServices()
{
    static EngineServices services;
    return services;
}

BrushLibrary::~BrushLibrary() { forgetScratchWrappersOf(this); }

BrushLibrary* brushLibrary()
{
    const auto& provider = engineServices().brushLibrary;
    return provider ? provider() : nullptr;
}
