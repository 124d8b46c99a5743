// Brush programs built ahead of the first stroke of the process.
#include "OrvGLView.h"

#include "EngineServices.h"
#include "GLCapabilities.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"

namespace {
const QString kShaderPreInitKey = QStringLiteral("shader_pre_init");

std::atomic<bool> g_shaderPreInitStarted{false};

// "pre" marks a start-up that has not finished building its programs.
void markShaderPreInit(const QString& value)
{
    const auto& store = engineServices().keyValueStore;
    if (KeyValueStore* kv = store ? store() : nullptr)
        kv->setKeyValue(kShaderPreInitKey, value);
}
} // namespace

// Constructed ahead of the library's other statics: the library's load
// installs the brush library's preload hooks into it (EngineModules.cpp), and
// a construction after that would empty them again.
OrvGLView::ShaderPreload OrvGLView::shaderPreload __attribute__((init_priority(200)));

void OrvGLView::preInitShader()
{
    if (g_shaderPreInitStarted.exchange(true))
        return;
    PaintParams* params = context ? context->params : nullptr;
    if (!params || !context->draft)
        return;
    qCInfo(lcOrvView) << "preInitShader begin";
    const bool pixelCanvas = params->pixelCanvas;
    const int lineVer = lineVersion;
    const GLCapabilities& caps = glCapabilities();
    const bool oldDraft = params->createVer >= 1 && params->createVer <= 31;
    int imageFormat = 0;
    if (caps.loadStore && !caps.extFetch && !caps.armFetch)
        imageFormat = params->wigglyDraft || oldDraft ? 2 : 1;
    markShaderPreInit(QStringLiteral("pre"));

    const ShaderPreload preload = shaderPreload;
    const int prepared = preload.prepare ? preload.prepare() : 0;
    if (prepared <= 0 || !preload.compile) {
        markShaderPreInit(QStringLiteral("over"));
        qCInfo(lcOrvView) << "preInitShader skipped: no previous brush usage";
        return;
    }
    queueEvent([preload, lineVer, pixelCanvas, imageFormat, prepared] {
        preload.compile(lineVer, pixelCanvas, imageFormat);
        markShaderPreInit(QStringLiteral("over"));
        qCInfo(lcOrvView) << "preInitShader over" << prepared;
    }, QStringLiteral("preInitShader-gl"), true);
}
