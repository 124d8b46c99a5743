// Services of the engine's parts that the core reaches only through
// EngineServices. The shared library installs them as it is loaded, before
// the host can call into the engine; the parts themselves sit above the core
// and cannot be named by it.
#include "AnimServices.h"
#include "BrushLibraryService.h"
#include "BrushPreloadManager.h"
#include "Database.h"
#include "EngineServices.h"
#include "OrvGLView.h"
#include "PaletteExtraction.h"

namespace {

struct ModuleServices {
    ModuleServices()
    {
        installEngineDatabase();
        installBrushServices();
        installAnimServices();
        installBrushPreloadServices(OrvGLView::shaderPreload.prepare, OrvGLView::shaderPreload.compile);
        engineServices().extractImageColors = [](const QString& path, int count) {
            return extractPalette(path, count);
        };
    }
};

const ModuleServices installed;

} // namespace
